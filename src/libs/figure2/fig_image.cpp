#include "fig_image.h"

#include "LineSegment2d.h"
#include "MathStream.h"
#include "Rect.h"
#include "fig_block_tools.h"
#include "fig_connector.h"
#include "fig_figure.h"
#include "fig_image_data.h"
#include "fig_import_hook.h"
#include "fig_label.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"
#include "fig_tools.h"
#include "fig_translation_interface.h"
#include "image.h"
#include "imagecolor.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "leg_handler.h"
#include "leg_tolerance.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 10;
constexpr std::uint32_t BLOCK_SIZE = 9;
constexpr std::uint32_t TEXT_VERSION = 2;
constexpr std::uint32_t IMAGE_TEXT_VERSION = 0;
// Old token blocks name the variable type; separator when they do not.
constexpr std::uint32_t SEPARATOR_VARIABLE = 10;
const std::vector<QString> OVERLAY_MODE_WORDS = {"both", "image", "overlay"};

const ElementRegistration s_imageCreator(Element::IMAGE, []() -> Element* { return new Image(); });

void readStrings(IO::InStream& stream, QStringList* list)
{
  unsigned int count = 0;
  stream.readUInt(&count);
  checkRecordsFit(stream, 0, count, 4);
  for (unsigned int i = 0; i < count; ++i)
  {
    QString text;
    stream.readString(&text);
    list->append(text);
  }
}

// Borrows the image behind a token for the lifetime of the object.
class BorrowedImage
{
public:
  BorrowedImage(const FigureTokenInterface* tokens, const QString& token)
      : m_tokens(tokens),
        m_token(token),
        m_data(tokens && !token.isEmpty() ? tokens->getImage(token) : nullptr)
  {}
  ~BorrowedImage()
  {
    if (m_data)
      m_tokens->releaseImage(m_token);
  }
  BorrowedImage(const BorrowedImage&) = delete;
  BorrowedImage& operator=(const BorrowedImage&) = delete;

  const ImageData* get() const { return m_data; }

private:
  const FigureTokenInterface* m_tokens;
  QString m_token;
  const ImageData* m_data;
};
} // namespace

const char* const ImageBase::PARAM_TOKEN = "token";
const char* const ImageBase::PARAM_IMAGE_CONVERSION = "image_conversion";
const char* const ImageBase::PARAM_OVERLAY_MODE = "overlay_mode";
const char* const ImageBase::PARAM_IMAGE_COORD_SYSTEM = "image_cs";
const char* const ImageBase::PARAM_VISUALISATIONS = "visualisations";
const char* const ImageBase::PARAM_IMAGE_BACKGROUND_COLOR = "image_background_color";
const char* const ImageBase::PARAM_USE_IMAGE_BACKGROUND_COLOR = "use_image_background_color";
const char* const ImageBase::TOKEN_IMAGE_NAME = "IMAGE_NAME";
const char* const ImageBase::TOKEN_IMAGE_VECTOR_MODE = "IMAGE_VECTOR_MODE";
const char* const ImageBase::TOKEN_IMAGE_VECTOR_COMBINED = "IMAGE_VECTOR_COMBINED";
const char* const ImageBase::TOKEN_IMAGE_VECTOR_FILTER = "IMAGE_VECTOR_FILTER";

ImageBase::ImageBase(Type_t type) : AlignedElement(type)
{
  setBorder(LineStyle::null);
  m_coordinateSystem.setVisible(false);
}

ImageBase::ImageBase(const ImageBase& other)
    : AlignedElement(other),
      m_token(other.m_token),
      m_coordinateSystem(other.m_coordinateSystem),
      m_imageConversion(other.m_imageConversion),
      m_overlayMode(other.m_overlayMode),
      m_visualisations(other.m_visualisations),
      m_dataModifiedCounter(other.m_dataModifiedCounter),
      m_dataAvailable(other.m_dataAvailable),
      m_computedLegend(other.m_computedLegend),
      m_computedLegendData(other.m_computedLegendData),
      m_imageSize(other.m_imageSize),
      m_backgroundColor(other.m_backgroundColor),
      m_useBackgroundColor(other.m_useBackgroundColor)
{}

ImageBase::~ImageBase() = default;

void ImageBase::setToken(const QString& token)
{
  m_token = token;
  invalidate();
}

void ImageBase::setCoordinateSystem(const CoordinateSystem& system)
{
  m_coordinateSystem = system;
  invalidate();
}

void ImageBase::setImageConversion(const ImageConversion& conversion)
{
  m_imageConversion = conversion;
  invalidate();
}

void ImageBase::setOverlayMode(OverlayMode mode)
{
  m_overlayMode = mode;
  invalidate();
}

void ImageBase::setImageBackgroundColor(const Kyb::Color& color)
{
  m_backgroundColor = color;
  invalidate();
}

void ImageBase::setUseImageBackgroundColor(bool use)
{
  m_useBackgroundColor = use;
  invalidate();
}

QString ImageBase::getOverlayModeParameter(std::uint32_t mode)
{
  return mode < OVERLAY_MODE_WORDS.size() ? OVERLAY_MODE_WORDS[mode] : QString();
}

ImageDataVisualisation ImageBase::getVisualisation(const QString& id) const
{
  auto found = m_visualisations.find(id);
  if (found == m_visualisations.end())
    found = m_visualisations.find(QString());
  return found == m_visualisations.end() ? ImageDataVisualisation(false) : found->second;
}

void ImageBase::setVisualisation(const QString& id, const ImageDataVisualisation& visualisation)
{
  m_visualisations.insert_or_assign(id, visualisation);
  invalidate();
}

bool ImageBase::getImageLabelConfiguration(ImageLabel* label) const
{
  const auto found = m_labelConfigurations.find(label->getLabelType());
  if (found == m_labelConfigurations.end())
    return false;
  std::istringstream in(found->second.toUtf8().toStdString());
  label->loadFromStream(in);
  return true;
}

void ImageBase::setImageLabelConfiguration(const ImageLabel* label)
{
  std::ostringstream out;
  label->saveToStream(out);
  m_labelConfigurations[label->getLabelType()] = QString::fromUtf8(out.str());
}

Kyb::BaVec2d<double> ImageBase::getInnerElementSize() const
{
  return m_imageSize * getScaling();
}

Kyb::BaVec2d<double> ImageBase::computeImageDrawingOrigin() const
{
  return computeInnerDrawingOrigin(getInnerElementSize());
}

Kyb::BaVec2d<double> ImageBase::computeImageDrawingSize() const
{
  return computeInnerDrawingSize(getInnerElementSize());
}

Kyb::BaVec2d<double> ImageBase::getFigurePoint(const Kyb::BaVec2d<double>& imagePoint) const
{
  return imagePoint * getScaling() - getInnerOrigin() + computeImageDrawingOrigin();
}

Kyb::BaVec2d<double> ImageBase::getImagePoint(const Kyb::BaVec2d<double>& figurePoint) const
{
  return (figurePoint - computeImageDrawingOrigin() + getInnerOrigin()) * (1.0 / getScaling());
}

std::pair<Kyb::BaVec2d<double>, Kyb::BaVec2d<double>> ImageBase::getInnerOriginBounds() const
{
  const Kyb::BaVec2d<double> slack = getInnerElementSize() - getDrawingSize();
  return {{0.0, std::max(0.0, slack.x)}, {0.0, std::max(0.0, slack.y)}};
}

void ImageBase::computeScaling()
{
  if (!getAutoScale() || m_imageSize.x <= 0.0 || m_imageSize.y <= 0.0)
    return;
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const double scaling = std::min(drawing.x / m_imageSize.x, drawing.y / m_imageSize.y);
  setScaling(scaling < 0.0 ? 0.0 : scaling);
  setInnerOrigin({0.0, 0.0});
}

unsigned int ImageBase::getEstimatedObjectSize() const
{
  unsigned int size = AlignedElement::getEstimatedObjectSize() + sizeof(ImageBase) - sizeof(AlignedElement);
  for (const auto& [id, visualisation] : m_visualisations)
    size += sizeof(std::pair<const QString, ImageDataVisualisation>) + 2 * id.size();
  for (const auto& [type, text] : m_labelConfigurations)
    size += sizeof(std::pair<const ImageLabelCreator::Type_t, QString>) + 2 * text.size();
  for (const QString& name : m_importedMeasurements + m_importedVectorFields)
    size += 2 * name.size();
  return size;
}

void ImageBase::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  AlignedElement::computeDynamicData(stage, tokens);
  const Kyb::Polygon2d inner = computeCoveredPolygon(false);
  const Kyb::Polygon2d outer = computeCoveredPolygon(true);
  m_imageSize = {0.0, 0.0};
  m_dataAvailable = false;

  const BorrowedImage image(tokens, m_token);
  if (image.get())
  {
    m_dataModifiedCounter = static_cast<int>(tokens->getModifiedCounter(m_token));
    m_dataAvailable = true;
  }
  if (image.get() && image.get()->getImage())
  {
    m_imageSize = {double(image.get()->getImage()->getWidth()), double(image.get()->getImage()->getHeight())};
    computeScaling();
  }
  else if (getAutoScale())
    setScaling(1.0);

  const Kyb::BaVec2d<double> content = getInnerElementSize();
  if (content.x > 0.0 && content.y > 0.0)
  {
    const Kyb::BaVec2d<double> drawing = getDrawingSize();
    Kyb::BaVec2d<double> origin = getInnerOrigin();
    origin.x = content.x <= drawing.x ? 0.0 : std::min(origin.x, content.x - drawing.x);
    origin.y = content.y <= drawing.y ? 0.0 : std::min(origin.y, content.y - drawing.y);
    setInnerOrigin(origin);
  }

  if (!image.get() || !image.get()->getLegendData(&m_computedLegend, &m_computedLegendData))
  {
    m_computedLegend = Legend2::Legend();
    m_computedLegendData = Legend2::Data();
  }
  m_dragPolygon = inner;
  m_coveredPolygon = inner;
  m_updatePolygon = outer.getConvexHull();
}

bool ImageBase::isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const
{
  const bool valid = AlignedElement::isDataValid(stage, tokens);
  if (m_token.isEmpty())
    return m_dataAvailable ? false : valid;
  bool result = valid;
  {
    const BorrowedImage image(tokens, m_token);
    if (image.get())
      result = valid && static_cast<int>(tokens->getModifiedCounter(m_token)) == m_dataModifiedCounter;
    else if (m_dataAvailable)
      result = false;
  }
  // An invalid label drawn into the image makes the image recompute too.
  std::vector<ImageLabel*> labels;
  if (result)
    collectImageLabels(&labels);
  for (const ImageLabel* label : labels)
    if (label->getVisible() && !label->isValid())
      return false;
  return result;
}

bool ImageBase::getLegendData(const FigureTokenInterface* tokens, Legend2::Legend* legend, Legend2::Data* data,
                              bool* toleranceMode, Legend2::ToleranceParams* tolerances,
                              Legend2::HistogramData* histogram, bool* mergeable) const
{
  if (mergeable)
    *mergeable = false;
  const BorrowedImage image(tokens, m_token);
  if (!image.get())
    return false;
  const bool ok = image.get()->getLegendData(legend, data, histogram);
  if (mergeable)
    *mergeable = image.get()->getCanDrawLegendColors();
  *toleranceMode = false;
  *tolerances = Legend2::ToleranceParams();
  return ok;
}

bool ImageBase::dragPointMove(unsigned int index, const Kyb::BaVec2d<double>& position)
{
  const Kyb::BaVec2d<double> delta =
      index < m_dragPolygon.getNumberOfPoints() ? position - m_dragPolygon.getPoint(index) : position;
  if (!AlignedElement::dragPointMove(index, position))
    return false;
  const double angle = -getAngle();
  const double x = delta.x * std::cos(angle) + delta.y * std::sin(angle);
  const double y = delta.y * std::cos(angle) - delta.x * std::sin(angle);
  static const Kyb::BaVec2d<double> SHIFT_SIGNS[] = {{-1.0, -1.0}, {-1.0, 0.0}, {0.0, 0.0}, {0.0, -1.0}};
  const Kyb::BaVec2d<double> sign = index < 4 ? SHIFT_SIGNS[index] : Kyb::BaVec2d<double>(1.0, 1.0);
  const Kyb::BaVec2d<double> shift(sign.x * x, sign.y * y);
  computeScaling();
  // One unit below the largest inner origin; the lower bound wins.
  const Kyb::BaVec2d<double> limit = getInnerElementSize() - getDrawingSize() - Kyb::BaVec2d<double>(1.0, 1.0);
  Kyb::BaVec2d<double> origin = getInnerOrigin() - shift;
  origin.x = std::max(0.0, std::min(origin.x, limit.x));
  origin.y = std::max(0.0, std::min(origin.y, limit.y));
  setInnerOrigin(origin);
  return true;
}

void ImageBase::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  AlignedElement::save(stream, arg1, arg2);
  stream.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  stream.writeUInt(m_overlayMode);
  stream.writeColor(m_backgroundColor);
  stream.writeBool(m_useBackgroundColor);
  stream.endBlock();

  Tools::saveToken(stream, m_token);
  m_coordinateSystem.save(&stream);
  m_imageConversion.save(stream);

  std::uint64_t idsSize = 4;
  for (const auto& entry : m_visualisations)
    idsSize += Kyb::IO::Stream::sizeOf(entry.first);
  stream.beginBlock(Kyb::IO::Stream::blockSize(idsSize), 1);
  stream.writeUInt(static_cast<unsigned int>(m_visualisations.size()));
  for (const auto& entry : m_visualisations)
    stream.writeString(entry.first);
  stream.endBlock();
  for (const auto& entry : m_visualisations)
    entry.second.save(&stream);

  std::uint64_t configurationsSize = 4;
  for (const auto& entry : m_labelConfigurations)
    configurationsSize += 4 + Kyb::IO::Stream::sizeOf(entry.second);
  stream.beginBlock(Kyb::IO::Stream::blockSize(configurationsSize), 1);
  stream.writeUInt(static_cast<unsigned int>(m_labelConfigurations.size()));
  for (const auto& [type, text] : m_labelConfigurations)
  {
    stream.writeUInt(type);
    stream.writeString(text);
  }
  stream.endBlock();
}

void ImageBase::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  AlignedElement::load(stream, arg1, arg2);
  std::uint32_t version = 0;
  StreamSupport::wrapStreamErrors("Figure_Image_err", "cannot load figure image: %1",
                                  [&] { version = loadFirstBlock(stream); });

  std::uint32_t variableType = SEPARATOR_VARIABLE;
  m_token = Tools::loadToken(stream, &variableType);
  if (variableType == 3 || variableType == 5 || variableType == 8 || variableType == 9)
  {
    auto* info = new ImageImportInfo;
    info->setTokenType(variableType <= 5 ? ImageImportInfo::IMAGE_TOKEN : ImageImportInfo::SNAPSHOT_TOKEN);
    setImportInfo(info);
  }
  m_coordinateSystem.load(&stream);
  m_imageConversion.load(stream);

  m_visualisations.clear();
  if (version >= 5)
  {
    openBlockUpTo(stream, 1);
    QStringList ids;
    readStrings(stream, &ids);
    stream.closeBlock();
    for (const QString& id : ids)
    {
      ImageDataVisualisation visualisation(false);
      visualisation.load(&stream);
      m_visualisations.emplace(id, visualisation);
    }
  }
  else
  {
    ImageDataVisualisation visualisation(false);
    visualisation.load(&stream);
    m_visualisations.emplace(QString(), visualisation);
  }

  m_labelConfigurations.clear();
  if (version >= 8)
  {
    openBlockUpTo(stream, 1);
    unsigned int count = 0;
    stream.readUInt(&count);
    checkRecordsFit(stream, 4, count, 8);
    for (unsigned int i = 0; i < count; ++i)
    {
      unsigned int type = 0;
      QString text;
      stream.readUInt(&type);
      stream.readString(&text);
      m_labelConfigurations.emplace(static_cast<ImageLabelCreator::Type_t>(type), text);
    }
    stream.closeBlock();
  }
}

std::uint32_t ImageBase::loadFirstBlock(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, BLOCK_VERSION);
  if (version < 9)
  {
    bool autoScale = true;
    bool dropped = false;
    double scaling = 1.0;
    unsigned int alignX = 0;
    unsigned int alignY = 0;
    Kyb::BaVec2d<double> innerOrigin;
    stream.readBool(&autoScale);
    stream.readBool(&dropped);
    stream.readDouble(&scaling);
    stream.readUInt(&alignX);
    stream.readUInt(&alignY);
    Kyb::IO::readVec2d(stream, &innerOrigin);
    if (!Tools::isAlignment(alignX) || !Tools::isAlignment(alignY))
      StreamSupport::throwInvalidValue();
    setAutoScale(autoScale);
    setScaling(scaling);
    setAlignmentX(static_cast<Kyb::Alignment_t>(alignX));
    setAlignmentY(static_cast<Kyb::Alignment_t>(alignY));
    setInnerOrigin(innerOrigin);
  }
  unsigned int overlayMode = OVERLAY_BOTH;
  if (version >= 4)
    stream.readUInt(&overlayMode);
  m_overlayMode = static_cast<OverlayMode>(overlayMode);
  m_backgroundColor = Kyb::Color(255, 255, 255);
  m_useBackgroundColor = false;
  if (version >= 10)
  {
    stream.readColor(&m_backgroundColor);
    stream.readBool(&m_useBackgroundColor);
  }
  m_importedMeasurements.clear();
  m_importedVectorFields.clear();
  if (version >= 2 && version < 6)
    readStrings(stream, &m_importedMeasurements);
  if (version >= 3 && version < 6)
    readStrings(stream, &m_importedVectorFields);
  stream.closeBlock();
  if (version < 7)
  {
    setAlignmentX(getPivotAlignmentX());
    setAlignmentY(getPivotAlignmentY());
  }
  return version;
}

std::ostream& ImageBase::saveToStream(std::ostream& out) const
{
  out << TEXT_VERSION << ' ' << m_overlayMode << ' ' << m_coordinateSystem << ' ' << m_imageConversion << ' '
      << m_visualisations.size() << ' ';
  for (const auto& [id, visualisation] : m_visualisations)
  {
    StreamSupport::writeToken(out, id);
    out << ' ' << visualisation << ' ';
  }
  out << m_backgroundColor << ' ' << m_useBackgroundColor << ' ';
  return AlignedElement::saveToStream(out);
}

std::istream& ImageBase::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  std::uint32_t overlayMode = 0;
  std::size_t count = 0;
  if (!(in >> version))
    return in;
  if (version > TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  in >> overlayMode >> m_coordinateSystem >> m_imageConversion >> count;
  m_overlayMode = static_cast<OverlayMode>(overlayMode);
  m_visualisations.clear();
  for (std::size_t i = 0; i < count && in; ++i)
  {
    QString id;
    ImageDataVisualisation visualisation(false);
    if (StreamSupport::readToken(in, &id) && in >> visualisation)
      m_visualisations.emplace(id, visualisation);
  }
  if (version >= 2)
    in >> m_backgroundColor >> m_useBackgroundColor;
  return AlignedElement::loadFromStream(in);
}

QString ImageBase::getParameterString() const
{
  std::vector<QString> visualisations;
  for (const auto& [id, visualisation] : m_visualisations)
    visualisations.push_back(Parse::createString("id", id) +
                             Parse::createString("visualisation", visualisation.getParameterString(QString())));
  return AlignedElement::getParameterString() + Parse::createString(PARAM_TOKEN, m_token) +
         m_imageConversion.getParameterString(PARAM_IMAGE_CONVERSION) +
         Parse::createList(PARAM_OVERLAY_MODE, m_overlayMode, OVERLAY_MODE_WORDS) +
         m_coordinateSystem.getParameterString(PARAM_IMAGE_COORD_SYSTEM) +
         Parse::createStringVector(PARAM_VISUALISATIONS, visualisations) +
         Parse::createColor(PARAM_IMAGE_BACKGROUND_COLOR, m_backgroundColor) +
         Parse::createBool(PARAM_USE_IMAGE_BACKGROUND_COLOR, m_useBackgroundColor);
}

void ImageBase::createFromParameterString(QString& parameters)
{
  AlignedElement::createFromParameterString(parameters);
  const auto has = [&](const char* key) { return Parse::parameterExists(parameters, key); };
  if (has(PARAM_OVERLAY_MODE))
    m_overlayMode = static_cast<OverlayMode>(Parse::getList(parameters, PARAM_OVERLAY_MODE, OVERLAY_MODE_WORDS));
  if (has(PARAM_TOKEN))
    m_token = Parse::getString(parameters, PARAM_TOKEN);
  m_imageConversion.createFromParameterString(parameters, PARAM_IMAGE_CONVERSION);
  m_coordinateSystem.createFromParameterString(parameters, PARAM_IMAGE_COORD_SYSTEM);
  if (has(PARAM_VISUALISATIONS))
  {
    const std::vector<QString> items =
        Parse::getStringVector(parameters, PARAM_VISUALISATIONS, 0, std::numeric_limits<unsigned int>::max());
    std::map<QString, ImageDataVisualisation> visualisations;
    for (QString item : items)
    {
      const QString id = Parse::getString(item, "id");
      QString text = Parse::getString(item, "visualisation");
      ImageDataVisualisation visualisation = getVisualisation(id);
      visualisation.createFromParameterString(text, QString());
      visualisations.emplace(id, visualisation);
    }
    m_visualisations = std::move(visualisations);
  }
  if (has(PARAM_IMAGE_BACKGROUND_COLOR))
    m_backgroundColor = Parse::getColor(parameters, PARAM_IMAGE_BACKGROUND_COLOR);
  if (has(PARAM_USE_IMAGE_BACKGROUND_COLOR))
    m_useBackgroundColor = Parse::getBool(parameters, PARAM_USE_IMAGE_BACKGROUND_COLOR);
  invalidate();
}

// --- drawing -------------------------------------------------------------------

void ImageBase::collectImageLabels(std::vector<ImageLabel*>* labels) const
{
  for (auto it = getConnectorBegin(); it != getConnectorEnd(); ++it)
  {
    Element* source = (*it)->getSource();
    if (source && source != this && source->getType() == IMAGE_LABEL)
      labels->push_back(static_cast<ImageLabel*>(source));
  }
}

void ImageBase::collectLabelsWithConnectors(const Figure* figure, std::vector<const Label*>* labels)
{
  for (auto it = figure->getElementBegin(); it != figure->getElementEnd(); ++it)
  {
    if ((*it)->getType() != LABEL)
      continue;
    const auto* label = static_cast<const Label*>(*it);
    const Kyb::BaVec2d<double>& point = label->getConnectorPoint();
    if (point.x != LabelBase::INVALID_POINT.x && point.y != LabelBase::INVALID_POINT.y)
      labels->push_back(label);
  }
}

bool ImageBase::drawLabelConnectors(Painter& painter, const ImageBase* image, const std::vector<const Label*>& labels)
{
  constexpr double TOLERANCE = 1e-50;
  const Kyb::BaVec2d<double> low = image->getOrigin() - image->getSize() * 0.5;
  const Kyb::BaVec2d<double> high = image->getOrigin() + image->getSize() * 0.5;
  const Kyb::BaVec2d<double> corners[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  bool drawn = false;
  for (const Label* label : labels)
  {
    const Kyb::BaVec2d<double> anchor = Rotation(label).applyTo(label->getOrigin());
    const Kyb::LineSegment2d connector(anchor, label->getConnectorPoint());
    bool touches = anchor.x >= low.x - TOLERANCE && anchor.x <= high.x + TOLERANCE && anchor.y >= low.y - TOLERANCE &&
                   anchor.y <= high.y + TOLERANCE;
    for (int edge = 0; edge < 4 && !touches; ++edge)
      touches = connector.overlap(Kyb::LineSegment2d(corners[edge], corners[(edge + 1) % 4]));
    if (touches)
    {
      label->drawConnectorLine(painter);
      drawn = true;
    }
  }
  return drawn;
}

bool ImageBase::draw(const FigureTokenInterface* tokens, Painter& painter, int pass) const
{
  if (m_token.isEmpty())
  {
    drawErrorMessage(translate("Figure_Image_err", "image token not set"), painter);
    return true;
  }
  const BorrowedImage image(tokens, m_token);
  if (image.get())
    return drawImage(tokens, image.get(), painter, pass);
  const TranslationInterface* translation = TranslationInterface::getInterface();
  const QString source = translation ? translation->getSourceDescription(m_token) : QString();
  drawErrorMessage(translate("Figure_Image_err", "placeholder for image from source: %1").arg(source), painter);
  return true;
}

void ImageBase::drawErrorMessage(const QString& text, Painter& painter) const
{
  const Rotation rotation(this);
  painter.drawRect(getDrawingOrigin(), getDrawingSize(), getBorder(), FillStyle(ERROR_BACKGROUND_COLOR), rotation);
  painter.setClipping(getDrawingOrigin(), getDrawingSize(), rotation);
  painter.drawText(getDrawingOrigin() + Kyb::BaVec2d<double>(1.0, 1.0), getFont(), text, getBorder().getColor(),
                   rotation);
  painter.resetClipping();
}

void ImageBase::drawUnavailable(const QString& text, Painter& painter) const
{
  const Rotation rotation(this);
  painter.drawRect(getDrawingOrigin(), getDrawingSize(), LineStyle(0.1, LineStyle::FULL, getBorder().getColor()),
                   FillStyle::null, rotation);
  painter.setClipping(getDrawingOrigin(), getDrawingSize(), rotation);
  painter.drawText(getDrawingOrigin() + Kyb::BaVec2d<double>(1.0, 1.0), getFont(), text, getBorder().getColor(),
                   rotation);
  painter.resetClipping();
}

void ImageBase::drawImageBackground(Painter& painter, const Kyb::BaVec2d<double>& origin,
                                    const Kyb::BaVec2d<double>& size) const
{
  if (m_useBackgroundColor)
    painter.drawRect(origin, size, LineStyle(1.0, LineStyle::NONE, Kyb::Color(0, 0, 0)), FillStyle(m_backgroundColor),
                     Rotation(this));
}

bool ImageBase::drawImage(const FigureTokenInterface* tokens, const ImageData* data, Painter& painter, int pass) const
{
  const Rotation rotation(this);
  const Kyb::BaVec2d<double> origin = computeImageDrawingOrigin();
  const Kyb::BaVec2d<double> size = computeImageDrawingSize();
  const Kyb::Image* picture = data->getImage();
  const Kyb::ImageColor* overlay = data->getOverlay();
  ImageConversion conversion = m_imageConversion;
  if (m_overlayMode == OVERLAY_IMAGE)
    overlay = nullptr;
  else if (m_overlayMode == OVERLAY_ONLY && overlay)
  {
    picture = overlay;
    overlay = nullptr;
    conversion = ImageConversion();
  }

  bool result = false;
  if (!picture)
  {
    drawUnavailable(translate("Figure_Image_err", "image not available"), painter);
    result = true;
  }
  else if (pass == 0)
  {
    drawBackground(painter);
    drawBorder(painter);
    const QString cacheId = QString("%2/%3/%1/%4")
                                .arg(tokens->getModifiedCounter(m_token))
                                .arg(m_token, painter.getStackedCacheId(), getOverlayModeParameter(m_overlayMode));
    drawImageBackground(painter, origin, size);
    painter.setClipping(origin, size, rotation);
    painter.drawImage(origin, size, picture, overlay, getInnerOrigin() * (1.0 / getScaling()), getScaling(), cacheId,
                      conversion, rotation);
    painter.resetClipping();
    result = data->getObjectBegin() == data->getObjectEnd();
  }

  if (painter.getMode() == Painter::MODE_PRINT)
  {
    for (auto entry = data->getObjectBegin(); entry != data->getObjectEnd(); ++entry)
      for (unsigned int step = 0; step < entry->second->getNumberOfDrawSteps(); ++step)
        drawImageDataObject(painter, entry->second.get(), data->getTransformation(), step);
    result = true;
  }
  else if (pass >= 1)
  {
    // Pass p draws the step with running index p - 1 over all objects.
    unsigned int wanted = static_cast<unsigned int>(pass - 1);
    result = true;
    for (auto entry = data->getObjectBegin(); entry != data->getObjectEnd() && result; ++entry)
    {
      const unsigned int steps = entry->second->getNumberOfDrawSteps();
      if (wanted < steps)
      {
        drawImageDataObject(painter, entry->second.get(), data->getTransformation(), wanted);
        result = false;
      }
      else
        wanted -= steps;
    }
  }

  if (picture && result)
  {
    painter.setClipping(origin, size, rotation);
    if (data->getHasCoordinateSystem())
      m_coordinateSystem.draw(&painter, origin - getInnerOrigin(), getScaling(), Kyb::Rect(origin, origin + size),
                              data->getTransformation(), rotation);
    painter.resetClipping();
  }
  return result;
}

void ImageBase::drawImageDataObject(Painter& painter, const ImageDataObject* object,
                                    const Transformation* transformation, unsigned int step) const
{
  const Kyb::BaVec2d<double> origin = computeImageDrawingOrigin();
  const Kyb::BaVec2d<double> size = computeImageDrawingSize();
  const Legend2::LegendHandler handler(&m_computedLegend, &m_computedLegendData);
  const ImageDataVisualisation visualisation = object->getVisualisation() == ImageDataVisualisation::NONE
                                                   ? getVisualisation(object->getId())
                                                   : object->getVisualisation();
  const Kyb::Rect clip(origin, origin + size);
  ImageDrawContext context;
  context.painter = &painter;
  context.offset = origin - getInnerOrigin();
  context.scale = getScaling();
  context.clip = &clip;
  context.legendHandler = &handler;
  context.rotation = Rotation(this);
  context.visualisation = &visualisation;
  context.transformation = transformation;
  context.step = step;
  painter.setClipping(origin, size, context.rotation);
  object->draw(context);
  painter.resetClipping();
}

// --- Image -----------------------------------------------------------------------

Image::Image() : ImageBase(IMAGE) {}

Image::Image(const Image& other) : ImageBase(other) {}

Image::~Image() = default;

std::ostream& Image::saveToStream(std::ostream& out) const
{
  out << IMAGE_TEXT_VERSION << ' ';
  return ImageBase::saveToStream(out);
}

std::istream& Image::loadFromStream(std::istream& in)
{
  std::uint32_t version = 0;
  if (!(in >> version))
    return in;
  if (version != IMAGE_TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  return ImageBase::loadFromStream(in);
}

} // namespace Kyb::Fig2
