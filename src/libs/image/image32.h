#pragma once

#include "image_pixels.h"

namespace Kyb
{

// 32-bit grey image; getBpp() tells how many bits the values use.
class KYBIMAGE_EXPORT Image32 : public ImageNS::DeepImage<unsigned int>
{
public:
  Image32();
  Image32(std::uint32_t width, std::uint32_t height, const QString& fileName = QString());
  Image32(std::uint32_t width, std::uint32_t height, bool mapped, const QString& fileName);
  explicit Image32(const StorageMatrix<unsigned int>& matrix);
  Image32(const Image32& other, bool copyData);
  // Images are copied only through copy().
  Image32(const Image32&) = delete;
  Image32& operator=(const Image32&) = delete;
  ~Image32() override;

  const char* getMagicKey() const override;
  // By content; images are always saved as TIFF.
  bool load(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  bool save(const QString& fileName, ErrorLog* log, int param1, int param2) override;
  Image32* copy(bool copyData) const override;
  void writeJPEGToBuffer(StructVector<unsigned char>* buffer, int quality) const override;

protected:
  // Readers and writers of the file formats, on an open file descriptor.
  bool loadTiff(int fileDescriptor, ErrorLog* log);
  bool loadTiffHeader(int fileDescriptor, ErrorLog* log);
  bool saveTiff(int fileDescriptor, ErrorLog* log) const;

private:
  bool readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly);
};

} // namespace Kyb
