#pragma once

#include "image_pixels.h"

namespace Kyb
{

// Colour image; bytes 0 to 2 of a pixel are the colour, byte 3 the alpha.
class KYBIMAGE_EXPORT ImageColor : public ImageNS::PixelImage<Color>
{
public:
  ImageColor();
  ImageColor(std::uint32_t width, std::uint32_t height, const QString& fileName = QString());
  ImageColor(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName);
  explicit ImageColor(const StorageMatrix<Color>& matrix);
  ImageColor(const ImageColor& other, bool copyData);
  // Images are copied only through copy().
  ImageColor(const ImageColor&) = delete;
  ImageColor& operator=(const ImageColor&) = delete;
  ~ImageColor() override;

  const char* getMagicKey() const override;
  // By content; images are always saved as TIFF.
  bool load(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool save(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  std::uint32_t getBpp() const override { return 32; }
  ImageColor* copy(bool copyData) const override;
  using Image::setHasAlphaChannel;

  void writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const override;
  bool saveJPEG(const QString& fileName, int quality, ErrorLog* log) const;
  bool readJPEGFromBuffer(const StructVector<unsigned char>& buffer);
  bool savePNGStream(std::ostream* stream, ErrorLog* log, int compressionLevel) const;
  bool savePNG(const QString& fileName, ErrorLog* log, int compressionLevel) const;

protected:
  // Readers and writers of the file formats, on an open file descriptor.
  // RGB files are read by scanline, every other colour model completely.
  bool loadTiffScanline(int fileDescriptor, ErrorLog* log);
  bool loadTiffComplete(int fileDescriptor, ErrorLog* log);
  bool loadTiffHeader(int fileDescriptor, ErrorLog* log);
  bool saveTiff(int fileDescriptor, ErrorLog* log) const;
  bool loadJPEG(int fileDescriptor, ErrorLog* log);
  bool loadJPEGHeader(int fileDescriptor, ErrorLog* log);
  bool loadPNGStream(std::istream* stream, ErrorLog* log, bool headerOnly);

private:
  bool readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly);
};

} // namespace Kyb
