#include "fig_image_data.h"

#include "KybCalibration.h"
#include "MathStream.h"
#include "fig_block_tools.h"
#include "fig_stream_support.h"
#include "fig_transformation.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "math_transformation.h"
#include "token_container.h"

#include <algorithm>
#include <set>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t OBJECT_VERSION = 9;
constexpr std::uint32_t HEADER_VERSION = 6;
// The smallest stored text: its length word.
constexpr std::uint64_t MIN_TEXT_SIZE = 4;

[[noreturn]] void rethrowAs(const char* message, const Exception& e)
{
  throw IO::StreamException(translate("Figure_ImageData_err", message).arg(e.getText()));
}
} // namespace

// --- ImageDataObject ---------------------------------------------------------

ImageDataObject::ImageDataObject(const QString& id) : m_id(id) {}

ImageDataObject::ImageDataObject(const ImageDataObject& other)
    : m_id(other.m_id),
      m_connectorPoint(other.m_connectorPoint),
      m_tokenInterface(other.m_tokenInterface),
      m_displayText(other.m_displayText),
      m_filtered(other.m_filtered),
      m_canBeConnectorTarget(other.m_canBeConnectorTarget),
      m_visualisation(other.m_visualisation),
      m_labelTemplateType(other.m_labelTemplateType)
{
  for (const auto& element : other.m_elements)
    m_elements.emplace_back(element->copy());
  if (other.m_tokenContainer)
  {
    m_tokenContainer = std::make_unique<TokenContainer>(*other.m_tokenContainer);
    if (other.m_tokenInterface == other.m_tokenContainer.get())
      m_tokenInterface = m_tokenContainer.get();
  }
}

ImageDataObject::~ImageDataObject() = default;

void ImageDataObject::setTokenContainer(TokenContainer* container)
{
  if (m_tokenInterface == m_tokenContainer.get())
    m_tokenInterface = nullptr;
  m_tokenContainer.reset(container);
}

void ImageDataObject::addElement(ImageDataElement* element)
{
  m_elements.emplace_back(element);
}

void ImageDataObject::removeElement(ImageDataElement* element)
{
  const auto found =
      std::find_if(m_elements.begin(), m_elements.end(), [&](const auto& held) { return held.get() == element; });
  if (found == m_elements.end())
    ProgError("Kyb::Fig2::ImageDataObject::removeElement", "fig_image_data", __LINE__, "Element not registered");
  found->release();
  m_elements.erase(found);
}

void ImageDataObject::clearElements()
{
  m_elements.clear();
}

void ImageDataObject::clear()
{
  m_filtered = false;
  m_canBeConnectorTarget = true;
  m_visualisation = ImageDataVisualisation::NONE;
  m_labelTemplateType = -1;
  clearElements();
}

unsigned int ImageDataObject::getNumberOfDrawSteps() const
{
  unsigned int steps = 0;
  for (const auto& element : m_elements)
    steps = std::max(steps, element->getNumberOfDrawSteps());
  return steps;
}

void ImageDataObject::draw(const ImageDrawContext& context) const
{
  for (const auto& element : m_elements)
    element->draw(context);
}

bool ImageDataObject::hasArrows() const
{
  return std::any_of(m_elements.begin(), m_elements.end(), [](const auto& element) { return element->hasArrows(); });
}

void ImageDataObject::scale(double factor)
{
  for (const auto& element : m_elements)
    element->scale(factor);
}

void ImageDataObject::save(IO::OutStream* stream) const
{
  const std::uint64_t size = 28 + std::uint64_t(IO::Stream::sizeOf(m_id)) + IO::Stream::sizeOf(m_displayText) +
                             4 * std::uint64_t(m_elements.size());
  stream->beginBlock(IO::Stream::blockSize(size), OBJECT_VERSION);
  stream->writeString(m_id);
  IO::writeVec2d(*stream, m_connectorPoint);
  stream->writeUInt(static_cast<unsigned int>(m_elements.size()));
  for (const auto& element : m_elements)
    stream->writeUInt(element->getType());
  stream->writeString(m_displayText);
  stream->writeUInt(static_cast<unsigned int>(m_labelTemplateType));
  stream->writeBool(m_filtered);
  stream->writeBool(m_canBeConnectorTarget);
  stream->writeBool(m_tokenContainer != nullptr);
  stream->writeBool(m_tokenContainer && m_tokenInterface == m_tokenContainer.get());
  stream->endBlock();
  for (const auto& element : m_elements)
    element->save(stream);
  m_visualisation.save(stream);
  if (m_tokenContainer)
    m_tokenContainer->save(stream);
}

void ImageDataObject::load(IO::InStream* stream)
{
  try
  {
    loadRecord(stream);
  }
  catch (const Exception& e)
  {
    rethrowAs("cannot load figure image data object: %1", e);
  }
}

void ImageDataObject::loadRecord(IO::InStream* stream)
{
  clear();
  m_tokenInterface = nullptr;
  m_tokenContainer.reset();

  const std::uint32_t version = openBlockUpTo(*stream, OBJECT_VERSION);
  stream->readString(&m_id);
  IO::readVec2d(*stream, &m_connectorPoint);
  unsigned int count = 0;
  stream->readUInt(&count);
  checkRecordsFit(*stream, IO::Stream::sizeOf(m_id) + IO::SIZE_OF_VEC2D + 4, count, 4);
  std::vector<std::uint32_t> types(count);
  for (std::uint32_t& type : types)
    stream->readUInt(&type);
  m_displayText.clear();
  if (version >= 2)
    stream->readString(&m_displayText);
  if (version >= 3)
    stream->readInt(&m_labelTemplateType);
  if (version >= 4)
    stream->readBool(&m_filtered);
  if (version >= 5)
    stream->readBool(&m_canBeConnectorTarget);
  bool hasContainer = false;
  bool interfaceIsContainer = false;
  if (version >= 9)
  {
    stream->readBool(&hasContainer);
    stream->readBool(&interfaceIsContainer);
  }
  stream->closeBlock();

  for (std::uint32_t type : types)
  {
    std::unique_ptr<ImageDataElement> element(ImageDataElement::create(type));
    if (!element)
      throw IO::StreamException(translate("Figure_ImageData_err", "unknown image data element type: %1").arg(type));
    element->load(stream);
    m_elements.push_back(std::move(element));
  }
  if (version >= 8)
    m_visualisation.load(stream);
  else
    m_visualisation = ImageDataVisualisation(false);
  if (hasContainer)
  {
    auto container = std::make_unique<TokenContainer>();
    container->load(stream);
    m_tokenContainer = std::move(container);
  }
  if (interfaceIsContainer)
    m_tokenInterface = m_tokenContainer.get();
  if (version <= 6)
    throw IO::StreamException(translate("Figure_ImageData_err", "token data of this version cannot be read"));
}

// --- ImageData ---------------------------------------------------------------

ImageData::ImageData() = default;

ImageData::ImageData(const Cal::Camera& camera, const Kyb::Transformation& orientation)
    : m_transformation(std::make_unique<CameraTransformation>(camera, orientation))
{}

ImageData::ImageData(const ImageData& other)
    : m_transformation(other.m_transformation ? other.m_transformation->copy() : nullptr),
      m_pointMasks(other.m_pointMasks),
      m_hasCoordinateSystem(other.m_hasCoordinateSystem),
      m_canDrawLegendColors(other.m_canDrawLegendColors),
      m_legendDataValid(other.m_legendDataValid),
      m_legend(other.m_legend),
      m_legendData(other.m_legendData),
      m_histogram(other.m_histogram)
{
  // Copied under the source's keys: an object's own id may differ from its key.
  for (const auto& [id, object] : other.m_objects)
    m_objects.emplace(id, std::make_unique<ImageDataObject>(*object));
}

ImageData::~ImageData() = default;

void ImageData::setTransformation(Transformation* transformation)
{
  m_transformation.reset(transformation);
}

void ImageData::setLegendData(const Legend2::Legend& legend, const Legend2::Data& data)
{
  m_legend = legend;
  m_legendData = data;
  m_histogram.clear();
  m_legendDataValid = true;
}

void ImageData::setLegendData(const Legend2::Legend& legend, const Legend2::Data& data,
                              const Legend2::HistogramData& histogram)
{
  setLegendData(legend, data);
  m_histogram = histogram;
}

bool ImageData::getLegendData(Legend2::Legend* legend, Legend2::Data* data, Legend2::HistogramData* histogram) const
{
  if (m_legendDataValid)
  {
    *legend = m_legend;
    *data = m_legendData;
    if (histogram)
      *histogram = m_histogram;
  }
  return m_legendDataValid;
}

void ImageData::addObject(ImageDataObject* object)
{
  if (objectExists(object->getId()))
    ProgError("Kyb::Fig2::ImageData::addObject", "fig_image_data", __LINE__, "Duplicate ImageDataObject id");
  m_objects.emplace(object->getId(), object);
}

ImageDataObject* ImageData::removeObject(const QString& id)
{
  const auto found = m_objects.find(id);
  if (found == m_objects.end())
    ProgError("Kyb::Fig2::ImageData::removeObject", "fig_image_data", __LINE__, "Object with that ID does not exist");
  ImageDataObject* object = found->second.release();
  m_objects.erase(found);
  return object;
}

const ImageDataObject* ImageData::getObject(const QString& id) const
{
  const auto found = m_objects.find(id);
  return found == m_objects.end() ? nullptr : found->second.get();
}

ImageDataObject* ImageData::getObject(const QString& id)
{
  const auto found = m_objects.find(id);
  return found == m_objects.end() ? nullptr : found->second.get();
}

void ImageData::scale(double factor)
{
  for (const auto& entry : m_objects)
    entry.second->scale(factor);
  for (const auto& entry : m_objects)
    entry.second->setConnectorPoint(entry.second->getConnectorPoint() * factor);
  if (m_transformation)
    m_transformation = std::make_unique<ScaledImageTransformation>(m_transformation.get(), factor);
}

void ImageData::clear()
{
  m_objects.clear();
  m_image = nullptr;
  m_overlay = nullptr;
  m_pointMasks.clear();
  m_legendDataValid = false;
}

void ImageData::save(IO::OutStream* stream) const
{
  std::uint64_t headerSize = 4;
  for (const auto& entry : m_objects)
    headerSize += IO::Stream::sizeOf(entry.first);
  stream->beginBlock(IO::Stream::blockSize(headerSize), HEADER_VERSION);
  stream->writeUInt(static_cast<unsigned int>(m_objects.size()));
  for (const auto& entry : m_objects)
    stream->writeString(entry.first);
  stream->endBlock();
  for (const auto& entry : m_objects)
    entry.second->save(stream);

  stream->beginBlock(3, 1);
  stream->writeBool(m_transformation != nullptr);
  stream->writeBool(m_hasCoordinateSystem);
  stream->writeBool(m_canDrawLegendColors);
  stream->endBlock();
  if (m_transformation)
    Transformation::saveStream(stream, m_transformation.get());

  stream->beginBlock(4, 1);
  stream->writeUInt(static_cast<unsigned int>(m_pointMasks.size()));
  stream->endBlock();
  for (const PointMask& mask : m_pointMasks)
    mask.save(stream);

  stream->beginBlock(2, 2);
  stream->writeBool(m_legendDataValid);
  stream->writeBool(m_legend.getV602CompatibilityMode());
  stream->endBlock();
  m_legend.save(stream);
  m_legendData.save(stream);
  m_histogram.save(stream);
}

void ImageData::load(IO::InStream* stream)
{
  try
  {
    loadRecord(stream);
  }
  catch (const Exception& e)
  {
    rethrowAs("cannot load figure image data: %1", e);
  }
}

void ImageData::loadRecord(IO::InStream* stream)
{
  clear();
  m_transformation.reset();

  const std::uint32_t version = openBlockUpTo(*stream, HEADER_VERSION);
  unsigned int count = 0;
  stream->readUInt(&count);
  checkRecordsFit(*stream, 4, count, MIN_TEXT_SIZE);
  std::vector<QString> ids(count);
  for (QString& id : ids)
    stream->readString(&id);
  stream->closeBlock();
  // One object per id: a repeated id would make the file ambiguous.
  if (std::set<QString>(ids.begin(), ids.end()).size() != ids.size())
    throw IO::StreamException(translate("Figure_ImageData_err", "repeated image data object id"));
  for (const QString& id : ids)
  {
    auto object = std::make_unique<ImageDataObject>(QString());
    object->load(stream);
    m_objects.emplace(id, std::move(object));
  }

  if (version < 5)
    loadCameraPart(stream, version);
  else
  {
    openBlockUpTo(*stream, 1);
    bool hasTransformation = false;
    stream->readBool(&hasTransformation);
    stream->readBool(&m_hasCoordinateSystem);
    stream->readBool(&m_canDrawLegendColors);
    stream->closeBlock();
    if (hasTransformation)
      m_transformation.reset(Transformation::loadStream(stream));
  }

  if (version >= 2)
  {
    openBlockUpTo(*stream, 1);
    unsigned int masks = 0;
    stream->readUInt(&masks);
    stream->closeBlock();
    for (unsigned int i = 0; i < masks; ++i)
    {
      PointMask mask;
      mask.load(stream);
      m_pointMasks.push_back(mask);
    }
  }
  if (version >= 4)
  {
    // The stored compatibility flag never takes effect, see below.
    openBlockUpTo(*stream, 2);
    stream->readBool(&m_legendDataValid);
    stream->closeBlock();
  }
  m_histogram.clear();
  if (version >= 3)
  {
    m_legend.load(stream);
    m_legendData.load(stream);
  }
  if (version >= 6)
    m_histogram.load(stream);
  // Data of header versions 3 to 5 were made in compatibility mode, all others not.
  m_legend.setV602CompatibilityMode(version >= 3 && version <= 5);
}

void ImageData::loadCameraPart(IO::InStream* stream, std::uint32_t headerVersion)
{
  Cal::InternalOrientation orientation;
  orientation.load(stream);
  std::uint32_t blockVersion = 0;
  if (headerVersion == 4)
    blockVersion = openBlockUpTo(*stream, 3);
  double r0 = 0.0;
  int hpx = 0;
  int hpy = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  stream->readDouble(&r0);
  stream->readInt(&hpx);
  stream->readInt(&hpy);
  stream->readUInt(&width);
  stream->readUInt(&height);
  m_hasCoordinateSystem = true;
  m_canDrawLegendColors = true;
  if (blockVersion >= 2)
    stream->readBool(&m_hasCoordinateSystem);
  if (blockVersion >= 3)
    stream->readBool(&m_canDrawLegendColors);
  BaVec3d<double> translation;
  BaVec3d<double> angles;
  IO::readVec3d(*stream, &translation);
  IO::readVec3d(*stream, &angles);
  if (headerVersion == 4)
    stream->closeBlock();

  Cal::Camera camera(nullptr);
  camera.setOrientation(orientation);
  camera.setR0(r0);
  camera.setHPOffset(hpx, hpy);
  camera.setImageSize(width, height);
  m_transformation = std::make_unique<CameraTransformation>(camera, Kyb::Transformation(translation, angles, 1.0));
}

} // namespace Kyb::Fig2
