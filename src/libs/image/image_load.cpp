// Per-class load, loadHeader and save: the detector names the file kind, and
// each class runs its reader for the kinds it holds. Images are always saved
// as TIFF.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "image_detect.h"
#include "image_tiff.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_os.h"

#include <fstream>
#include <memory>

namespace Kyb
{
namespace
{
using namespace ImageNS;

// The descriptor that the TIFF, raw and JPEG readers get.
class Descriptor
{
public:
  Descriptor(const QString& fileName, OS::OpenMode mode) : m_descriptor(OS::openFile(fileName, mode)) {}
  ~Descriptor()
  {
    if (m_descriptor >= 0)
      OS::closeFile(m_descriptor);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool isOpen() const { return m_descriptor >= 0; }
  int get() const { return m_descriptor; }

private:
  int m_descriptor;
};

// Steps shared by every class: open the file, take its name, detect its kind
// and run the class's reader on the descriptor.
template <class Reader>
bool loadKind(Image& image, const QString& fileName, ErrorLog* log, const char* openError, Reader reader)
{
  const Descriptor descriptor(fileName, OS::READ_BINARY);
  if (!descriptor.isOpen())
  {
    logImageError(log, openError);
    return false;
  }
  image.setFileName(fileName);
  return reader(detectFileKind(fileName, log), descriptor.get());
}

// Own stream files and PNG are read through a binary input file stream.
template <class Read>
bool readFileStream(const QString& fileName, Read read)
{
  std::ifstream stream;
  OS::openStdStream(stream, fileName, OS::READ_BINARY);
  return read(&stream);
}

template <class Writer>
bool saveTiffFile(Image& image, const QString& fileName, ErrorLog* log, bool nameFirst, Writer writer)
{
  if (nameFirst)
    image.setFileName(fileName);
  const Descriptor descriptor(fileName, OS::WRITE_BINARY);
  if (!descriptor.isOpen())
  {
    logImageError(log, "cant open file for writing");
    return false;
  }
  image.setFileName(fileName);
  return writer(descriptor.get());
}

} // namespace

Image* Image::loadImage(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return openImage(fileName, log, param1, param2, false);
}

Image* Image::loadImageHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return openImage(fileName, log, param1, param2, true);
}

Image* Image::openImage(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly)
{
  const FileKind_t kind = detectFileKind(fileName, log);
  if (kind == KIND_UNKNOWN)
    return nullptr;
  std::unique_ptr<Image> image;
  switch (classOfKind(kind))
  {
  case TYPE_IMAGE8:
    image = std::make_unique<Image8>();
    break;
  case TYPE_IMAGE16:
    image = std::make_unique<Image16>();
    break;
  case TYPE_IMAGE32:
    image = std::make_unique<Image32>();
    break;
  case TYPE_IMAGE_COLOR:
    image = std::make_unique<ImageColor>();
    break;
  }
  const bool loaded =
      headerOnly ? image->loadHeader(fileName, log, param1, param2) : image->load(fileName, log, param1, param2);
  return loaded ? image.release() : nullptr;
}

bool Image8::load(const QString& fileName, ErrorLog* log, int, int)
{
  return readKind(fileName, log, false);
}

bool Image8::loadHeader(const QString& fileName, ErrorLog* log, int, int)
{
  return readKind(fileName, log, true);
}

bool Image8::readKind(const QString& fileName, ErrorLog* log, bool headerOnly)
{
  const bool loaded = loadKind(*this, fileName, log, "cant open file", [&](FileKind_t kind, int descriptor) {
    switch (kind)
    {
    case KIND_TIFF_GRAY8:
    case KIND_DCS420:
    case KIND_DCS460:
      return headerOnly ? loadTiffHeader(descriptor, log) : loadTiff(descriptor, log);
    case KIND_JPEG_GRAY:
      return headerOnly ? loadJPEGHeader(descriptor, log) : loadJPEG(descriptor, log);
    case KIND_STREAM_8:
      return readFileStream(fileName, [&](std::istream* stream) {
        return headerOnly ? loadStreamHeader(stream, log, -1, -1) : loadStream(stream, log, -1, -1);
      });
    case KIND_PNG_GRAY:
      return readFileStream(fileName, [&](std::istream* stream) { return loadPNGStream(stream, log, headerOnly); });
    default:
      return false;
    }
  });
  setHasAlphaChannel(false);
  return loaded;
}

bool Image8::save(const QString& fileName, ErrorLog* log, int, int)
{
  return saveTiffFile(*this, fileName, log, false, [&](int descriptor) { return saveTiff(descriptor, log); });
}

bool Image16::load(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, false);
}

bool Image16::loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, true);
}

bool Image16::readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly)
{
  const bool loaded = loadKind(*this, fileName, log, "error loading image", [&](FileKind_t kind, int descriptor) {
    switch (kind)
    {
    case KIND_TIFF_GRAY16:
      return headerOnly ? loadTiffHeader(descriptor, log) : loadTiff(descriptor, log);
    case KIND_DCS660:
      return headerOnly ? loadDCS660Header(descriptor, log) : loadDCS660(descriptor, log);
    case KIND_DCS760_DCR:
      return headerOnly ? loadDCS760DCRHeader(descriptor, log) : loadDCS760DCR(descriptor, log);
    case KIND_STREAM_16:
      return readFileStream(fileName, [&](std::istream* stream) {
        return headerOnly ? loadStreamHeader(stream, log, param1, param2) : loadStream(stream, log, param1, param2);
      });
    default:
      logImageError(log, "unknown file type");
      return false;
    }
  });
  setHasAlphaChannel(false);
  return loaded;
}

bool Image16::save(const QString& fileName, ErrorLog* log, int, int)
{
  return saveTiffFile(*this, fileName, log, true, [&](int descriptor) { return saveTiff(descriptor, log); });
}

bool Image32::load(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, false);
}

bool Image32::loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, true);
}

bool Image32::readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly)
{
  const bool loaded = loadKind(*this, fileName, log, "error loading image", [&](FileKind_t kind, int descriptor) {
    switch (kind)
    {
    case KIND_TIFF_GRAY32:
      return headerOnly ? loadTiffHeader(descriptor, log) : loadTiff(descriptor, log);
    case KIND_STREAM_32:
      return readFileStream(fileName, [&](std::istream* stream) {
        return headerOnly ? loadStreamHeader(stream, log, param1, param2) : loadStream(stream, log, param1, param2);
      });
    default:
      logImageError(log, "unknown file type");
      return false;
    }
  });
  setHasAlphaChannel(false);
  return loaded;
}

bool Image32::save(const QString& fileName, ErrorLog* log, int, int)
{
  return saveTiffFile(*this, fileName, log, true, [&](int descriptor) { return saveTiff(descriptor, log); });
}

bool ImageColor::load(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, false);
}

bool ImageColor::loadHeader(const QString& fileName, ErrorLog* log, int param1, int param2)
{
  return readKind(fileName, log, param1, param2, true);
}

bool ImageColor::readKind(const QString& fileName, ErrorLog* log, int param1, int param2, bool headerOnly)
{
  setHasAlphaChannel(false);
  return loadKind(*this, fileName, log, "cant open file", [&](FileKind_t kind, int descriptor) {
    switch (kind)
    {
    case KIND_TIFF_RGB:
      return headerOnly ? loadTiffHeader(descriptor, log) : loadTiffScanline(descriptor, log);
    case KIND_TIFF_COLOR:
    case KIND_NIKON_D1:
      return headerOnly ? loadTiffHeader(descriptor, log) : loadTiffComplete(descriptor, log);
    case KIND_JPEG_COLOR:
      return headerOnly ? loadJPEGHeader(descriptor, log) : loadJPEG(descriptor, log);
    case KIND_STREAM_COLOR:
      return readFileStream(fileName, [&](std::istream* stream) {
        return headerOnly ? loadStreamHeader(stream, log, param1, param2) : loadStream(stream, log, param1, param2);
      });
    case KIND_PNG_COLOR:
      return readFileStream(fileName, [&](std::istream* stream) { return loadPNGStream(stream, log, headerOnly); });
    default:
      return false;
    }
  });
}

bool ImageColor::save(const QString& fileName, ErrorLog* log, int, int)
{
  return saveTiffFile(*this, fileName, log, false, [&](int descriptor) { return saveTiff(descriptor, log); });
}

} // namespace Kyb
