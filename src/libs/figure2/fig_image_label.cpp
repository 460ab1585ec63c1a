#include "fig_image_label.h"

#include "LineSegment2d.h"
#include "fig_connector.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_image_interface.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "token_container.h"

#include <array>
#include <climits>
#include <cmath>
#include <istream>
#include <memory>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::array<const char*, 11> LABEL_TYPE_IDS{
    "unknown",    "point",       "line",           "angle",       "displacement_field", "imported_image_data",
    "info_label", "strain_grid", "strain_section", "stage_point", "dof_origin"};

[[noreturn]] void reportType(const char* message, std::uint32_t type)
{
  KYB_PROG_ERROR(QString::fromLatin1(message).arg(type).toUtf8().constData());
}
} // namespace

ImageLabelCreator::Registry ImageLabelCreator::_creators;

ImageLabelCreator::ImageLabelCreator(Type_t type) : m_type(type)
{
  if (_creators.count(type))
    reportType("Duplicate element creator registered for element type %1", type);
  _creators[type] = this;
}

ImageLabelCreator::~ImageLabelCreator()
{
  const auto found = _creators.find(m_type);
  if (found == _creators.end())
    reportType("Creator not registered for element type %1", m_type);
  _creators.erase(found);
}

ImageLabel* ImageLabelCreator::create(Type_t type)
{
  const auto found = _creators.find(type);
  if (found == _creators.end())
    reportType("No image label creator found for element type %1", type);
  return found->second->create();
}

void ImageLabelCreator::save(Kyb::IO::OutStream& stream, const ImageLabel* label)
{
  stream.beginBlock(4, 1);
  stream.writeUInt(label->getLabelType());
  stream.endBlock();
  label->save(stream, 0, 0);
}

ImageLabel* ImageLabelCreator::load(Kyb::IO::InStream& stream)
{
  stream.openBlock();
  if (stream.getBlockVersion() > 1)
    StreamSupport::throwWrongBlockVersion();
  std::uint32_t type = 0;
  stream.readUInt(&type);
  stream.closeBlock();
  // A label type without a creator comes from the file (a measurement label
  // whose library is not loaded, or damage), not from the code.
  if (!_creators.count(Type_t(type)))
    throw Kyb::IO::StreamException(Kyb::translate("Figure_ImageLabel_err", "unknown image label type %1").arg(type));
  std::unique_ptr<ImageLabel> label(create(Type_t(type)));
  label->load(stream, 0, 0);
  return label.release();
}

QString ImageLabelCreator::getLabelTypeId(Type_t type)
{
  return type < LABEL_TYPE_IDS.size() ? QString::fromLatin1(LABEL_TYPE_IDS[type]) : QString();
}

ImageLabelCreator::Type_t ImageLabelCreator::parseLabelTypeId(const QString& id)
{
  for (std::uint32_t type = 0; type < LABEL_TYPE_IDS.size(); ++type)
    if (id == QLatin1String(LABEL_TYPE_IDS[type]))
      return Type_t(type);
  throw Kyb::ParamError(Kyb::translate("Figure_ImageLabel_err", "unknown image label type '%1'").arg(id), -1);
}

void ImageLabelCreator::destroyCreators()
{
  while (!_creators.empty())
    delete _creators.begin()->second;
}

// ---- ImageLabel ---------------------------------------------------------------------------------

namespace
{
constexpr std::uint32_t BLOCK_VERSION = 2;
constexpr std::uint32_t TEXT_VERSION = 1;
} // namespace

const char* const ImageLabel::PARAM_LABEL_VISIBLE = "image_label_label_visible";
const char* const ImageLabel::PARAM_IMAGE_ELEMENT_ID = "image_label_element_id";
const Kyb::BaVec3d<double> ImageLabel::INVALID_POINT{DBL_MAX, DBL_MAX, DBL_MAX};
const Kyb::BaVec3d<double> ImageLabel::INVALID_CONNECTOR_POINT{DBL_MAX, DBL_MAX, 0.0};
const Kyb::Color ImageLabel::HIGHLIGHTED_COLOR{100, 100, 255};

ImageLabel::ImageLabel(ImageLabelCreator::Type_t type) : LabelBase(IMAGE_LABEL), m_labelType(type) {}

ImageLabel::ImageLabel(const ImageLabel& other)
    : LabelBase(other),
      m_labelType(other.m_labelType),
      m_labelVisible(other.m_labelVisible),
      m_imageElementId(other.m_imageElementId),
      m_tokenContainer(other.m_tokenContainer ? new Kyb::TokenContainer(*other.m_tokenContainer) : nullptr)
{}

ImageLabel::~ImageLabel() = default;

void ImageLabel::setTokenContainer(Kyb::TokenContainer* container)
{
  m_tokenContainer.reset(container);
}

void ImageLabel::setLabelVisible(bool visible)
{
  if (!hasLabel())
    Kyb::progError("Kyb::Fig2::ImageLabel::setLabelVisible", "fig_image_label", __LINE__,
                   "Element does not support labels");
  m_labelVisible = visible;
}

unsigned int ImageLabel::getEstimatedObjectSize() const
{
  const std::uint64_t size = std::uint64_t(LabelBase::getEstimatedObjectSize()) + sizeof(ImageLabel) -
                             sizeof(LabelBase) + 2 * std::uint64_t(m_imageElementId.size());
  return unsigned(std::min<std::uint64_t>(size, UINT_MAX));
}

void ImageLabel::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  LabelBase::save(stream, arg1, arg2);
  stream.beginBlock(6 + Kyb::IO::Stream::sizeOf(m_imageElementId), BLOCK_VERSION);
  stream.writeUInt(m_labelType);
  stream.writeBool(m_labelVisible);
  stream.writeBool(m_tokenContainer != nullptr);
  stream.writeString(m_imageElementId);
  stream.endBlock();
  if (m_tokenContainer)
    m_tokenContainer->save(&stream);
}

void ImageLabel::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  LabelBase::load(stream, arg1, arg2);
  m_tokenContainer.reset();
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > BLOCK_VERSION)
    StreamSupport::throwWrongBlockVersion();
  std::uint32_t type = 0;
  stream.readUInt(&type);
  m_labelType = ImageLabelCreator::Type_t(type);
  if (version < 2)
  {
    bool visible = true;
    stream.readBool(&visible);
    setVisible(visible);
  }
  bool hasContainer = false;
  stream.readBool(&m_labelVisible);
  stream.readBool(&hasContainer);
  stream.readString(&m_imageElementId);
  stream.closeBlock();
  if (hasContainer)
  {
    auto container = std::make_unique<Kyb::TokenContainer>();
    container->load(&stream);
    m_tokenContainer = std::move(container);
  }
}

std::ostream& ImageLabel::saveToStream(std::ostream& out) const
{
  out << TEXT_VERSION << ' ' << std::uint32_t(m_labelType) << ' ' << (m_labelVisible ? 1 : 0) << ' ';
  StreamSupport::writeToken(out, m_imageElementId);
  out << ' ';
  return LabelBase::saveToStream(out);
}

std::istream& ImageLabel::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  std::uint32_t type = 0;
  int visible = 1;
  QString id;
  if (!(in >> version))
    return in;
  if (version > TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  if (!(in >> type >> visible) || !StreamSupport::readToken(in, &id))
    return in;
  m_labelType = ImageLabelCreator::Type_t(type);
  m_labelVisible = visible != 0;
  m_imageElementId = id;
  return LabelBase::loadFromStream(in);
}

QString ImageLabel::getParameterString() const
{
  return LabelBase::getParameterString() + Kyb::Parse::createBool(PARAM_LABEL_VISIBLE, m_labelVisible) +
         Kyb::Parse::createString(PARAM_IMAGE_ELEMENT_ID, m_imageElementId);
}

void ImageLabel::createFromParameterString(QString& parameters)
{
  LabelBase::createFromParameterString(parameters);
  if (Kyb::Parse::parameterExists(parameters, PARAM_LABEL_VISIBLE))
    m_labelVisible = Kyb::Parse::getBool(parameters, PARAM_LABEL_VISIBLE);
  if (Kyb::Parse::parameterExists(parameters, PARAM_IMAGE_ELEMENT_ID))
    m_imageElementId = Kyb::Parse::getString(parameters, PARAM_IMAGE_ELEMENT_ID);
  invalidate();
}

void ImageLabel::getLegendData(Kyb::Legend2::Data*) const
{
  KYB_PROG_ERROR("Legend data not supported");
}

void ImageLabel::getHistogramData(double, double, Kyb::Legend2::HistogramData*) const
{
  KYB_PROG_ERROR("Histogram data not supported");
}

bool ImageLabel::draw(const FigureTokenInterface* tokens, Painter& painter, int pass) const
{
  if (!getVisible())
    return true;
  if (pass == 0)
  {
    m_elementDrawn = 0;
    m_elementDrawnPass = 0;
  }
  if (!m_elementDrawn && drawElement(tokens, painter, pass))
  {
    m_elementDrawn = 1;
    m_elementDrawnPass = pass;
  }
  if (!m_elementDrawn)
    return false;
  return isLabelDrawn(tokens) ? LabelBase::draw(tokens, painter, pass - m_elementDrawnPass) : true;
}

bool ImageLabel::drawLabel(const FigureTokenInterface* tokens, Painter& painter, int pass) const
{
  return isLabelDrawn(tokens) ? LabelBase::draw(tokens, painter, pass) : true;
}

bool ImageLabel::isLabelDrawn(const FigureTokenInterface* tokens) const
{
  if (!getVisible() || !hasLabel() || !m_labelVisible)
    return false;
  const Kyb::BaVec3d<double> point = getConnectorPoint();
  return isConnectorVisible(tokens) ||
         (point.x == INVALID_CONNECTOR_POINT.x && point.y == INVALID_CONNECTOR_POINT.y &&
          point.z == INVALID_CONNECTOR_POINT.z) ||
         getConnectorBegin() == getConnectorEnd();
}

const ImageBase* ImageLabel::getConnectedImage() const
{
  for (auto it = getConnectorBegin(); it != getConnectorEnd(); ++it)
    if ((*it)->getSource() == this)
      if (const auto* image = dynamic_cast<const ImageBase*>((*it)->getTarget()))
        return image;
  return nullptr;
}

template <typename Use>
bool ImageLabel::withImageTransformation(const FigureTokenInterface* tokens, bool fallback, Use&& use) const
{
  const ImageBase* image = getConnectedImage();
  if (!image || !getVisible() || !tokens)
    return fallback;
  const ImageData* data = tokens->getImage(image->getToken());
  if (!data)
    return fallback;
  bool result = fallback;
  if (const Transformation* inner = data->getTransformation())
  {
    const ImageLabelTransformation transformation(image, inner);
    result = use(*image, transformation);
  }
  tokens->releaseImage(image->getToken());
  return result;
}

bool ImageLabel::drawElement(const FigureTokenInterface* tokens, Painter& painter, int pass) const
{
  return withImageTransformation(tokens, true, [&](const ImageBase& image, const Transformation& transformation) {
    const Rotation rotation(&image);
    painter.setClipping(image.computeImageDrawingOrigin(), image.computeImageDrawingSize(), rotation);
    const bool done = drawImageElement(painter, &transformation, rotation, pass);
    painter.resetClipping();
    return done;
  });
}

bool ImageLabel::intersectsImageElement(const FigureTokenInterface* tokens, const Kyb::BaVec2d<double>& point) const
{
  return withImageTransformation(tokens, false, [&](const ImageBase& image, const Transformation& transformation) {
    return intersectsImageElement(point, &transformation, Rotation(&image));
  });
}

bool ImageLabel::computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                                        Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const
{
  const Element* target = connector->getTarget();
  if (!getVisible() || connector->getSource() != this || !target || target->getType() != IMAGE || !tokens)
    return false;
  const Kyb::BaVec3d<double> objectPoint = getConnectorPoint();
  if (!isValidPoint(objectPoint))
    return false;
  const auto* image = static_cast<const ImageBase*>(target);
  const ImageData* data = tokens->getImage(image->getToken());
  if (!data)
    return false;
  bool found = false;
  Kyb::BaVec2d<double> imagePoint;
  if (const Transformation* inner = data->getTransformation();
      inner && ImageLabelTransformation(image, inner).computeImagePoint(objectPoint, &imagePoint))
  {
    if (image->hasAngle() && std::abs(image->getAngle()) > 1e-50)
      imagePoint = Rotation(image).applyTo(imagePoint);
    const Kyb::LineSegment2d segment(Rotation(this).applyTo(getOrigin()), imagePoint);
    std::vector<Kyb::BaVec2d<double>> crossings;
    if (getDragPolygon().intersect(segment, &crossings) && !crossings.empty())
    {
      *start = crossings.front();
      *end = imagePoint;
      found = true;
    }
  }
  tokens->releaseImage(image->getToken());
  return found;
}

void ImageLabel::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  ImageInterface* images = ImageInterface::getInterface(this);
  if (images && canLinkTo3D() && getLinkTo3D())
    images->configureImageLabel(this);
  if (!getVisible())
    return;
  if (images)
    images->updateImageElement(this);
  LabelBase::computeDynamicData(stage, tokens);
  // A redraw of the label covers the image it draws into.
  if (const ImageBase* image = getConnectedImage())
  {
    const Rotation rotation(image);
    const Kyb::BaVec2d<double> half = image->getSize() * 0.5;
    const Kyb::BaVec2d<double> origin = image->getOrigin();
    for (const Kyb::BaVec2d<double>& corner :
         {origin - half, Kyb::BaVec2d<double>(origin.x + half.x, origin.y - half.y), origin + half,
          Kyb::BaVec2d<double>(origin.x - half.x, origin.y + half.y)})
      m_updatePolygon.addPoint(rotation.applyTo(corner));
    m_updatePolygon = m_updatePolygon.getConvexHull();
  }
}

const Kyb::TokenInterface* ImageLabel::getTokenSource() const
{
  if (m_tokenContainer)
    return m_tokenContainer.get();
  const ImageInterface* images = ImageInterface::getInterface(this);
  if (images && getConnectorBegin() != getConnectorEnd())
    return images->getTokenInterface(m_imageElementId);
  return nullptr;
}

std::uint32_t ImageLabel::getTokenModifiedCounter(const FigureTokenInterface* tokens, const QString& name) const
{
  const Kyb::TokenInterface* source = getTokenSource();
  return (tokens ? LabelBase::getTokenModifiedCounter(tokens, name) : 0) +
         (source ? source->getModifiedCounter(name) : 0);
}

bool ImageLabel::resolveToken(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens,
                              const QString& name, Kyb::Value* value)
{
  const auto resolveFrom = [&](const Kyb::TokenInterface* source, std::uint32_t counter) {
    *value = source->getValue(name, Kyb::IndexIdentifier::NO_INDEX, stage);
    if (value->getType() == Kyb::Value::VALUE_INVALID || value->getType() == Kyb::Value::VALUE_UNKNOWN)
      return false;
    recordTokenSource(name, name, counter);
    return true;
  };
  if (const Kyb::TokenInterface* source = getTokenSource();
      source && resolveFrom(source, getTokenModifiedCounter(tokens, name)))
    return true;
  if (const Kyb::TokenInterface* own = getTokenInterface(); own && resolveFrom(own, own->getModifiedCounter(name)))
    return true;
  return LabelBase::resolveToken(stage, tokens, name, value);
}

// ---- ImageLabelTransformation ---------------------------------------------------------------------

ImageLabelTransformation::ImageLabelTransformation(const ImageBase* image, const Transformation* inner)
    : Transformation(IMAGE_LABEL),
      m_image(image),
      m_inner(inner)
{}

ImageLabelTransformation::~ImageLabelTransformation() = default;

Transformation* ImageLabelTransformation::copy() const
{
  KYB_PROG_ERROR("Copy of ImageLabelTransformation object not supported");
}

Kyb::Transformation ImageLabelTransformation::getTransformation() const
{
  return m_inner->getTransformation();
}

bool ImageLabelTransformation::computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const
{
  BaVec2d<double> pixel;
  if (!m_inner->computeImagePoint(objectPoint, &pixel))
    return false;
  *imagePoint = m_image->getFigurePoint(pixel);
  return true;
}

bool ImageLabelTransformation::computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second,
                                                  BaVec2d<double>* firstImage, BaVec2d<double>* secondImage) const
{
  return computeImagePoint(first, firstImage) && computeImagePoint(second, secondImage);
}

// ---- ImageDataObjectLabel -------------------------------------------------------------------------

ImageDataObjectLabel::ImageDataObjectLabel()
    : ImageLabel(ImageLabelCreator::IMPORTED_IMAGE_DATA),
      m_object(std::make_unique<ImageDataObject>(QString()))
{}

ImageDataObjectLabel::ImageDataObjectLabel(const ImageDataObjectLabel& other)
    : ImageLabel(other),
      m_object(std::make_unique<ImageDataObject>(*other.m_object))
{}

ImageDataObjectLabel::~ImageDataObjectLabel() = default;

void ImageDataObjectLabel::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  ImageLabel::load(stream, arg1, arg2);
  m_object->load(&stream);
}

void ImageDataObjectLabel::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  ImageLabel::save(stream, arg1, arg2);
  m_object->save(&stream);
}

ImageDataObjectLabelCreator::ImageDataObjectLabelCreator() : ImageLabelCreator(IMPORTED_IMAGE_DATA) {}

ImageDataObjectLabelCreator::~ImageDataObjectLabelCreator() = default;

QString ImageDataObjectLabelCreator::getDescription() const
{
  return Kyb::translate("Fig_ImageDataObjectLabel", "imported image data");
}

} // namespace Kyb::Fig2
