#pragma once

#include "image_pixels.h"

namespace Kyb
{

// 8-bit grey image.
class KYBIMAGE_EXPORT Image8 : public ImageNS::PixelImage<unsigned char>
{
public:
  Image8();
  Image8(std::uint32_t width, std::uint32_t height, const QString& fileName = QString());
  Image8(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName);
  explicit Image8(const StorageMatrix<unsigned char>& matrix);
  Image8(const Image8& other, bool copyData);
  // Empty, showing outside memory through setReferencedMemory; the argument
  // is not used.
  explicit Image8(bool referenced);
  // Images are copied only through copy().
  Image8(const Image8&) = delete;
  Image8& operator=(const Image8&) = delete;
  ~Image8() override;

  const char* getMagicKey() const override;
  // By content; images are always saved as TIFF.
  bool load(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool save(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  std::uint32_t getBpp() const override { return 8; }
  Image8* copy(bool copyData) const override;

  bool hasReferencedMemory() const { return m_matrix.hasReferenceRawData(); }
  // Shows the pixels at memory without copying them; only for an image made
  // with Image8(bool).
  void setReferencedMemory(std::uint32_t width, std::uint32_t height, unsigned char* memory);

  void writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const override;
  bool saveJPEG(const QString& fileName, int quality, ErrorLog* log) const;
  bool readJPEGFromBuffer(const StructVector<unsigned char>& buffer);
  bool savePNGStream(std::ostream* stream, ErrorLog* log, int compressionLevel) const;
  bool savePNG(const QString& fileName, ErrorLog* log, int compressionLevel) const;

protected:
  // Readers and writers of the file formats, on an open file descriptor.
  bool loadTiff(int fileDescriptor, ErrorLog* log);
  bool loadTiffHeader(int fileDescriptor, ErrorLog* log);
  bool saveTiff(int fileDescriptor, ErrorLog* log) const;
  bool loadJPEG(int fileDescriptor, ErrorLog* log);
  bool loadJPEGHeader(int fileDescriptor, ErrorLog* log);
  bool loadPNGStream(std::istream* stream, ErrorLog* log, bool headerOnly);

private:
  bool readKind(const QString& fileName, ErrorLog* log, bool headerOnly);
};

} // namespace Kyb
