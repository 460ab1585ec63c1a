#pragma once

#include "image_global.h"

#include "kyb_object.h"
#include "kyb_time.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace Kyb
{
class ErrorLog;
class TString;
template <class T>
class StructVector;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// A raster image with the attributes that cameras and files attach to it.
// The pixels live in the subclasses (Image8, Image16, Image32, ImageColor);
// images are copied only through copy().
class KYBIMAGE_EXPORT Image : public Object
{
public:
  // Stored in image files; the numbers must not change.
  enum Type
  {
    TYPE_IMAGE8 = 0,
    TYPE_IMAGE16 = 1,
    TYPE_IMAGE32 = 2,
    TYPE_IMAGE_COLOR = 3
  };

  enum FileType
  {
    TIFF_FILE = 0,
    JPEG_FILE = 1,
    PNG_FILE = 2,
    OTHER_FILE = 3
  };

  static const QString FILETYPE_ZUV_IMAGE;
  static const QString FILETYPE_ZUV_COMPRESSED_IMAGE;

  // Installs the translation catalogue "KybImage".
  static void InitLibrary();

  // Opens any image file in the class its content asks for; null when the
  // file is no image or the reader failed (which logged why). The caller owns
  // the image.
  static Image* loadImage(const QString& fileName, ErrorLog* log, int param1, int param2);
  // As loadImage, but without pixels where the format allows.
  static Image* loadImageHeader(const QString& fileName, ErrorLog* log, int param1, int param2);
  static bool getFileType(const QString& fileName, FileType* fileType);
  static bool getFileType(const QString& fileName, Type* type);

  // Files of the wireless camera.
  static bool isEncryptedWLANImage(const QString& fileName, QString* decryptedName, ErrorLog* log);
  static bool renameDecryptedWLANImage(const QString& fileName, const QString& decryptedName, ErrorLog* log);
  static bool removeDecryptedWLANImage(const QString& decryptedName, ErrorLog* log);

  Image(const Image& other);
  Image& operator=(const Image& other);
  ~Image() override;

  std::uint32_t getWidth() const { return m_width; }
  std::uint32_t getHeight() const { return m_height; }
  const QString& getComment() const { return m_comment; }
  void setComment(const QString& comment) { m_comment = comment; }
  double getShutter() const { return m_shutter; }
  void setShutter(double shutter) { m_shutter = shutter; }
  double getAperture() const { return m_aperture; }
  void setAperture(double aperture) { m_aperture = aperture; }
  bool getCompressed() const { return m_compressed; }
  void setCompressed(bool compressed) { m_compressed = compressed; }
  const Time& getTime() const { return m_time; }
  void setTime(const Time& time) { m_time = time; }
  // The greatest pixel value that is not saturated.
  std::uint32_t getMaxValidGray() const { return m_maxValidGray; }
  void setMaxValidGray(std::uint32_t maxValidGray) { m_maxValidGray = maxValidGray; }
  bool getCorruptedData() const { return m_corruptedData; }
  void setCorruptedData(bool corruptedData) { m_corruptedData = corruptedData; }
  bool hasAlphaChannel() const { return m_alphaChannel; }

  bool sameSize(const Image& other) const { return m_width == other.m_width && m_height == other.m_height; }
  bool sameTypeAndBpp(const Image& other) const { return sameType(other) && getBpp() == other.getBpp(); }

  // ".tif": save() always writes TIFF.
  QString getFileNameExtension() const override;

  // Own image stream ("KYB-IMAGE"); loadStream also reads compressed image
  // files ("KYB-COMPRESSED-IMAGE"). The integer arguments are not used.
  bool loadStream(std::istream* stream, ErrorLog* log, int param1, int param2) override;
  bool saveStream(std::ostream* stream, ErrorLog* log, int param1, int param2) override;
  bool saveStreamConst(std::ostream* stream, ErrorLog* log, int param1, int param2) const;
  bool saveCompressed(const QString& fileName, ErrorLog* log) const;

  virtual Type getType() const = 0;
  // Sets the size; the pixels are kept only when it does not change. Out of
  // memory leaves a 0 x 0 image and throws std::bad_alloc.
  virtual void newsize(std::uint32_t width, std::uint32_t height);
  // Keeps the pixels of the rectangle both sizes share.
  virtual void resize(std::uint32_t width, std::uint32_t height);
  // width x height x pixel size; the pixels form one block of this size.
  virtual std::size_t getRawSize() const = 0;
  virtual const void* getRawData() const = 0;
  virtual void* getRawData() = 0;
  virtual std::uint32_t getBpp() const = 0;
  // True when other is of the same class.
  virtual bool sameType(const Image& other) const = 0;
  // The caller owns the copy; without data its pixels are unspecified.
  virtual Image* copy(bool copyData) const = 0;
  // The payload of a compressed image file.
  virtual void compressImage(StructVector<unsigned char>* out) const = 0;
  virtual bool uncompressImage(const StructVector<unsigned char>& in) = 0;
  // A JPEG buffer: the attribute header, then the JPEG stream at the given
  // quality. The vector is cleared first; it stays short when compression stops.
  virtual void writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const = 0;

protected:
  Image(std::uint32_t width, std::uint32_t height, const QString& fileName, const QString& comment);

  // File name, comment, time, compressed, shutter, maxValidGray and
  // corruptedData; not aperture and not the alpha flag.
  virtual void copyAttributes(Image* destination) const;
  void setHasAlphaChannel(bool alphaChannel) { m_alphaChannel = alphaChannel; }

  // The attribute comment of TIFF files ("ATTRIBUTES2: ...").
  TString createTiffComment() const;
  void parseTiffComment(const TString& description);

  // The info block of the image stream: type, size, time, compressed flag,
  // shutter and comment.
  virtual std::uint32_t getInfoSize() const;
  virtual void pushInfoToStream(IO::OutStream* stream) const;
  virtual void popInfoFromStream(IO::InStream* stream);

  std::uint32_t m_width;
  std::uint32_t m_height;

private:
  static Image* openImage(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly);
  void loadImageStream(IO::InStream& stream);
  bool loadCompressedStream(IO::InStream& stream);

  QString m_comment;
  bool m_compressed = false;
  double m_shutter = -1.0;
  Time m_time;
  std::uint32_t m_maxValidGray = 0;
  double m_aperture = -1.0;
  bool m_corruptedData = false;
  bool m_alphaChannel = false;
};

} // namespace Kyb
