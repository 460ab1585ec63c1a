#include "fig_logo.h"

#include "fig_painter.h"
#include "fig_stream_support.h"
#include "image.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_struct_vector.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <istream>
#include <memory>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
const ElementRegistration logoRegistration(Element::LOGO, []() -> Element* { return new Logo; });

// Colour pictures of older streams carried no alpha: they are opaque.
void makeOpaque(Kyb::Image* image)
{
  auto* colour = dynamic_cast<Kyb::ImageColor*>(image);
  if (!colour || colour->hasAlphaChannel())
    return;
  for (std::uint32_t y = 0; y < colour->getHeight(); ++y)
    for (std::uint32_t x = 0; x < colour->getWidth(); ++x)
    {
      Kyb::Color pixel = colour->getPixel(x, y);
      pixel.a = 255;
      colour->setPixel(x, y, pixel);
    }
}

// Builds the picture from its compressed bytes; null when that fails.
std::unique_ptr<Kyb::Image> buildImage(std::uint32_t type, const Kyb::StructVector<unsigned char>& bytes, bool alpha,
                                       std::uint32_t version)
{
  std::unique_ptr<Kyb::Image> image = StreamSupport::makeImage(type);
  if (!image || !image->uncompressImage(bytes))
    return nullptr;
  if (auto* colour = dynamic_cast<Kyb::ImageColor*>(image.get()))
    colour->setHasAlphaChannel(alpha);
  if (version < 3)
    makeOpaque(image.get());
  return image;
}
} // namespace

const char* const Logo::PARAM_FILE_NAME = "file_name";
const char* const Logo::PARAM_AUTO_COMPUTE = "auto_compute";
const char* const Logo::PARAM_SCALE = "scale";
unsigned int Logo::_unique_id_counter = 0;

Logo::Logo() : AlignedElement(LOGO), m_uniqueId(_unique_id_counter++)
{
  setBorder(LineStyle::null);
}

Logo::Logo(const Logo& other)
    : AlignedElement(other),
      m_image(other.m_image ? other.m_image->copy(true) : nullptr),
      m_fileName(other.m_fileName),
      m_uniqueId(_unique_id_counter++)
{}

Logo::~Logo()
{
  delete m_image;
}

void Logo::setFileName(const QString& fileName)
{
  m_fileName = fileName;
  invalidate();
}

void Logo::setImage(Kyb::Image* image)
{
  delete m_image;
  m_image = image;
  m_uniqueId = _unique_id_counter++;
  invalidate();
}

unsigned int Logo::getEstimatedObjectSize() const
{
  std::uint64_t size = sizeof(Logo);
  if (m_image)
  {
    if (m_image->getType() > Kyb::Image::TYPE_IMAGE_COLOR)
      KYB_PROG_ERROR("invalid image condition found");
    size += sizeof(Kyb::Image) + std::uint64_t(m_image->getBpp()) / 8 * m_image->getHeight() * m_image->getWidth();
  }
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

Kyb::BaVec2d<double> Logo::getInnerElementSize() const
{
  if (!m_image)
    return {};
  return {getScaling() * m_image->getWidth(), getScaling() * m_image->getHeight()};
}

std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> Logo::getInnerOriginBounds() const
{
  if (!m_image)
    return {};
  const Kyb::BaVec2d<double> inner = getInnerElementSize();
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  return {{0.0, std::max(0.0, inner.x - drawing.x)}, {0.0, std::max(0.0, inner.y - drawing.y)}};
}

void Logo::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  AreaBase::computeDynamicData(stage, tokens);
  if (getAutoScale() && m_image && m_image->getWidth() > 0 && m_image->getHeight() > 0)
  {
    const Kyb::BaVec2d<double> drawing = getDrawingSize();
    setScaling(std::min(drawing.x / m_image->getWidth(), drawing.y / m_image->getHeight()));
  }
}

bool Logo::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step != 0)
    return true;
  if (!m_image)
  {
    drawPlaceholder(painter);
    return true;
  }
  const Kyb::BaVec2d<double> content = getInnerElementSize();
  const Kyb::BaVec2d<double> origin = computeInnerDrawingOrigin(content);
  const Kyb::BaVec2d<double> size = computeInnerDrawingSize(content);
  const Rotation rotation(this);
  drawBackground(painter);
  painter.setClipping(origin, size, rotation);
  painter.drawImage(origin, size, m_image, nullptr, getInnerOrigin() / getScaling(), getScaling(),
                    QStringLiteral("%2_%1").arg(m_uniqueId).arg(m_fileName), ImageConversion::null, rotation);
  painter.resetClipping();
  drawBorder(painter);
  return true;
}

void Logo::drawPlaceholder(Painter& painter) const
{
  const Rotation rotation(this);
  const LineStyle frame(0.1, LineStyle::FULL, getBorder().getColor());
  painter.drawRect(getDrawingOrigin(), getDrawingSize(), frame, FillStyle::null, rotation);
  QString message = Kyb::translate("Figure_Logo_err", "no image set");
  if (!m_fileName.isEmpty())
    message += QStringLiteral("\n%1").arg(m_fileName);
  painter.setClipping(getDrawingOrigin(), getDrawingSize(), rotation);
  painter.drawText(getDrawingOrigin() + Kyb::BaVec2d<double>(1, 1), getFont(), message, getBorder().getColor(),
                   rotation);
  painter.resetClipping();
}

QString Logo::getParameterString() const
{
  return AlignedElement::getParameterString() + Kyb::Parse::createString(PARAM_FILE_NAME, m_fileName);
}

void Logo::createFromParameterString(QString& parameters)
{
  AlignedElement::createFromParameterString(parameters);
  bool fileChanged = false;
  if (Kyb::Parse::parameterExists(parameters, PARAM_FILE_NAME))
  {
    const QString fileName = Kyb::Parse::getString(parameters, PARAM_FILE_NAME);
    fileChanged = fileName != m_fileName;
    m_fileName = fileName;
  }
  if (Kyb::Parse::parameterExists(parameters, PARAM_AUTO_COMPUTE))
    setAutoScale(Kyb::Parse::getBool(parameters, PARAM_AUTO_COMPUTE));
  if (Kyb::Parse::parameterExists(parameters, PARAM_SCALE))
    setScaling(Kyb::Parse::getDouble(parameters, PARAM_SCALE, 0.0, DBL_MAX));
  if (!fileChanged)
    return;
  Kyb::ErrorLog log;
  Kyb::Image* image = Kyb::Image::loadImage(m_fileName, &log, -1, -1);
  if (!image)
    return;
  Kyb::Image::FileType fileType = Kyb::Image::OTHER_FILE;
  if (auto* colour = dynamic_cast<Kyb::ImageColor*>(image);
      colour && Kyb::Image::getFileType(m_fileName, &fileType) && fileType == Kyb::Image::PNG_FILE)
    colour->setHasAlphaChannel(true);
  setImage(image);
}

void Logo::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  AlignedElement::save(stream, arg1, arg2);
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_fileName)) + 1), 3);
  stream.writeString(m_fileName);
  stream.writeBool(m_image != nullptr);
  stream.endBlock();
  if (!m_image)
    return;
  Kyb::StructVector<unsigned char> bytes;
  m_image->compressImage(&bytes);
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(bytes.size()) + 9), 3);
  stream.writeUInt(m_image->getType());
  stream.writeUInt(bytes.size());
  stream.writeData(bytes.data(), bytes.size());
  stream.writeBool(m_image->hasAlphaChannel());
  stream.endBlock();
}

void Logo::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  AlignedElement::load(stream, arg1, arg2);
  bool hasImage = false;
  StreamSupport::wrapStreamErrors("Figure_Logo_err", "cannot load figure logo: %1", [&] {
    stream.openBlock();
    const std::uint32_t version = stream.getBlockVersion();
    if (version > 3)
      StreamSupport::throwWrongBlockVersion();
    QString fileName;
    stream.readString(&fileName);
    const bool oldBase = getBlockVersion() < 8;
    if (oldBase)
    {
      bool unused = false;
      stream.readBool(&unused);
    }
    stream.readBool(&hasImage);
    if (version == 2 && oldBase)
    {
      bool autoScale = true;
      double scaling = 1.0;
      stream.readBool(&autoScale);
      stream.readDouble(&scaling);
      setAutoScale(autoScale);
      setScaling(scaling);
    }
    stream.closeBlock();
    m_fileName = fileName;
  });
  delete m_image;
  m_image = nullptr;
  if (hasImage)
    readImageBlock(stream);
  invalidate();
}

void Logo::readImageBlock(Kyb::IO::InStream& stream)
{
  std::uint32_t type = 0;
  std::uint32_t version = 0;
  bool alpha = false;
  Kyb::StructVector<unsigned char> bytes;
  StreamSupport::wrapStreamErrors("Figure_Logo_err", "cannot load figure logo image data: %1", [&] {
    stream.openBlock();
    version = stream.getBlockVersion();
    if (version > 3)
      throw Kyb::IO::StreamException(Kyb::translate("Fig_BlockVersion_Error", "wrong block version for image"));
    std::uint32_t count = 0;
    stream.readUInt(&type);
    stream.readUInt(&count);
    // The byte count comes from the file: the block must hold that many bytes.
    if (std::uint64_t(count) + 8 > stream.getBlockSize())
      StreamSupport::throwInvalidValue();
    bytes.resize(count);
    stream.readData(bytes.data(), count);
    if (version > 1)
      stream.readBool(&alpha);
    stream.closeBlock();
  });
  std::unique_ptr<Kyb::Image> image = buildImage(type, bytes, alpha, version);
  if (!image)
    throw Kyb::IO::StreamException(Kyb::translate("Figure_Logo_err", "loading logo image from figure stream failed"));
  m_image = image.release();
}

std::ostream& Logo::saveToStream(std::ostream& out) const
{
  out << 3 << ' ';
  StreamSupport::writeToken(out, m_fileName);
  out << ' ' << (m_image ? 1 : 0);
  if (m_image)
  {
    Kyb::StructVector<unsigned char> bytes;
    m_image->compressImage(&bytes);
    out << ' ' << std::uint32_t(m_image->getType()) << ' ' << bytes.size();
    for (const unsigned char byte : bytes)
      out << ' ' << char(byte);
    out << ' ' << (m_image->hasAlphaChannel() ? 1 : 0);
  }
  return out;
}

std::istream& Logo::loadFromStream(std::istream& in)
{
  delete m_image;
  m_image = nullptr;
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version > 3)
    StreamSupport::throwWrongBlockVersion();
  QString fileName;
  bool hasImage = false;
  if (!StreamSupport::readToken(in, &fileName) || !(in >> hasImage))
    return in;
  m_fileName = fileName;
  if (!hasImage)
    return in;
  std::uint32_t type = 0;
  std::uint32_t count = 0;
  if (!(in >> type >> count))
    return in;
  // The count comes from the text: bytes are taken as they arrive.
  Kyb::StructVector<unsigned char> bytes;
  for (std::uint32_t i = 0; i < count; ++i)
  {
    char separator = 0;
    char byte = 0;
    if (!in.get(separator) || !in.get(byte))
      return in;
    bytes.push_back(static_cast<unsigned char>(byte));
  }
  bool alpha = false;
  if (version > 1 && !(in >> alpha))
    return in;
  // A picture that does not decompress is refused rather than shown damaged.
  std::unique_ptr<Kyb::Image> image = buildImage(type, bytes, alpha, version);
  if (!image && StreamSupport::makeImage(type))
    in.setstate(std::ios::failbit);
  m_image = image.release();
  invalidate();
  return in;
}

} // namespace Kyb::Fig2
