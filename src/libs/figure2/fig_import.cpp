#include "fig_import.h"

#include "fig_image_data.h"

#include "KybCALCamera.h"
#include "MathStream.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "kyb_error.h"
#include "kyb_struct_vector.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace Kyb::Fig2
{
namespace
{
[[noreturn]] void throwImportError(const char* text, std::uint32_t number)
{
  throw IO::StreamException(translate("Figure_Import_err", text).arg(number));
}

// Opens a block and refuses versions outside [first, last] with `text`.
std::uint32_t openVersionedBlock(IO::InStream& stream, std::uint32_t first, std::uint32_t last, const char* text)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version < first || version > last)
    throwImportError(text, version);
  return version;
}

// Blocks whose content the current figures no longer keep are checked and passed over.
void skipVersionedBlock(IO::InStream& stream, std::uint32_t first, std::uint32_t last, const char* text)
{
  openVersionedBlock(stream, first, last, text);
  stream.closeBlock();
}

std::unique_ptr<Image> createImage(int kind)
{
  switch (kind)
  {
  case Image::TYPE_IMAGE8:
    return std::make_unique<Image8>();
  case Image::TYPE_IMAGE16:
    return std::make_unique<Image16>();
  case Image::TYPE_IMAGE32:
    return std::make_unique<Image32>();
  case Image::TYPE_IMAGE_COLOR:
    return std::make_unique<ImageColor>();
  default:
    return nullptr;
  }
}
} // namespace

bool Import::canImportFile(const IO::InStream* stream)
{
  return stream->isOfType(QString::fromLatin1(FILE_TYPE));
}

bool Import::canImportFile(const std::vector<char>& bytes)
{
  return std::string_view(bytes.data(), bytes.size()).find(FILE_TYPE) != std::string_view::npos;
}

Import::OldImage Import::importImageVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "unknown image version: %1");
  int kind = 0;
  stream.readInt(&kind);
  int dataPresent = 0;
  if (version >= 2)
    stream.readInt(&dataPresent);
  StructVector<unsigned char> compressed;
  if (version == 3)
  {
    unsigned int byteCount = 0;
    stream.readUInt(&byteCount);
    if (byteCount > stream.getBytesLeft())
      throw IO::StreamException(translate("Figure_Import_err", "uncompressing image failed"));
    compressed.resize(byteCount);
    stream.readData(compressed.data(), byteCount);
  }
  stream.closeBlock();

  OldImage result;
  result.picture = createImage(kind);
  if (version == 3)
  {
    if (result.picture && !result.picture->uncompressImage(compressed))
      throw IO::StreamException(translate("Figure_Import_err", "uncompressing image failed"));
  }
  else
  {
    // The picture follows in the image's own stream form; without a known
    // kind there is nothing that could read it.
    if (!result.picture)
      throwImportError("unknown image kind: %1", static_cast<std::uint32_t>(kind));
    ErrorLog log;
    if (!result.picture->loadStream(stream.getStream(), &log, 0, 0))
      throw IO::StreamException(log.getLog());
  }
  if (dataPresent != 0)
    result.imageData = importImageData(stream);
  return result;
}

std::unique_ptr<ImageData> Import::importImageData(IO::InStream& stream)
{
  skipVersionedBlock(stream, 1, 2, "unhandled image data version: %1");

  openVersionedBlock(stream, 1, 1, "unhandled camera version: %1");
  Cal::Camera camera(nullptr);
  Cal::InternalOrientation orientation;
  orientation.load(&stream);
  camera.setOrientation(orientation);
  double r0 = 0.0;
  stream.readDouble(&r0);
  camera.setR0(r0);
  int offsetX = 0;
  int offsetY = 0;
  stream.readInt(&offsetX);
  stream.readInt(&offsetY);
  camera.setHPOffset(offsetX, offsetY);
  unsigned int width = 0;
  unsigned int height = 0;
  stream.readUInt(&width);
  stream.readUInt(&height);
  camera.setImageSize(width, height);
  BaVec3d<double> translation;
  BaVec3d<double> angles;
  IO::readVec3d(stream, &translation);
  IO::readVec3d(stream, &angles);
  stream.closeBlock();

  skipVersionedBlock(stream, 1, 2, "unhandled image point version: %1");
  skipVersionedBlock(stream, 1, 2, "unhandled image object version: %1");
  skipVersionedBlock(stream, 1, 2, "unhandled image mask version: %1");
  return std::make_unique<ImageData>(camera, Kyb::Transformation(translation, angles, 1.0));
}

std::pair<Legend2::Legend, Legend2::Data> Import::importLegendVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 3, 4, "unhandled legend data version: %1");
  stream.closeBlock();
  std::pair<Legend2::Legend, Legend2::Data> legend;
  legend.first.load(&stream);
  if (version == 4)
    legend.second.load(&stream);
  return legend;
}

QString Import::importChartVariable(IO::InStream& stream)
{
  const std::uint32_t version = openVersionedBlock(stream, 1, 3, "unhandled chart version: %1");
  int datasetCount = 0;
  stream.readInt(&datasetCount);
  QString name;
  if (version >= 2)
    stream.readString(&name);
  stream.closeBlock();
  // Each data set is a block of its own: a damaged count runs into the end
  // of the stream instead of into memory.
  for (int i = 0; i < datasetCount; ++i)
    skipChartDataset(stream);
  return name;
}

void Import::skipChartDataset(IO::InStream& stream)
{
  skipVersionedBlock(stream, 1, 5, "unhandled chart dataset version: %1");
}

QString Import::convertUnformattedLabelText(const QString& text)
{
  for (const char* markup : {"<html>", "<br>", "<p>", "<table>", "<ul>", "<ol>"})
    if (text.contains(QLatin1String(markup)))
      return text;
  QString result = text;
  return result.replace(QLatin1Char('\n'), QLatin1String("<br>\n"));
}

} // namespace Kyb::Fig2
