#pragma once

#include "image_pixels.h"

namespace Kyb
{
class Image8;

// 16-bit grey image; getBpp() tells how many bits the values use.
class KYBIMAGE_EXPORT Image16 : public ImageNS::DeepImage<unsigned short>
{
public:
  Image16();
  Image16(std::uint32_t width, std::uint32_t height, const QString& fileName = QString());
  Image16(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName);
  explicit Image16(const StorageMatrix<unsigned short>& matrix);
  Image16(const Image16& other, bool copyData);
  // The 8-bit values unchanged, bpp 8; shutter, time and maxValidGray of the source.
  explicit Image16(const Image8& source);
  // Images are copied only through copy().
  Image16(const Image16&) = delete;
  Image16& operator=(const Image16&) = delete;
  ~Image16() override;

  const char* getMagicKey() const override;
  // By content; images are always saved as TIFF.
  bool load(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool save(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  Image16* copy(bool copyData) const override;
  void writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const override;

protected:
  // Readers and writers of the file formats, on an open file descriptor.
  bool loadTiff(int fileDescriptor, ErrorLog* log);
  bool loadTiffHeader(int fileDescriptor, ErrorLog* log);
  bool saveTiff(int fileDescriptor, ErrorLog* log) const;
  bool loadDCS660(int fileDescriptor, ErrorLog* log);
  bool loadDCS660Header(int fileDescriptor, ErrorLog* log);
  bool loadDCS760DCR(int fileDescriptor, ErrorLog* log);
  bool loadDCS760DCRHeader(int fileDescriptor, ErrorLog* log);

private:
  bool readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly);
};

} // namespace Kyb
