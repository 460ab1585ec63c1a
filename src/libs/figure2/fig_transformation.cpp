#include "fig_transformation.h"

#include "KybCalibration.h"
#include "MathStream.h"
#include "fig_block_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_translator.h"

#include <algorithm>
#include <limits>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BASE_BLOCK_SIZE = 1;
constexpr std::uint32_t TYPE_BLOCK_SIZE = 4;
constexpr std::uint32_t CAMERA_BLOCK_SIZE = 72;
constexpr std::uint32_t CAMERA_BLOCK_VERSION = 4;
constexpr std::uint32_t SCALED_BLOCK_SIZE = 9;

// Unchecked projections are accepted up to ten image sizes from the origin.
constexpr double UNCHECKED_RADIUS_FACTOR = 10.0;

thread_local int t_loadDepth = 0;
} // namespace

Transformation::Transformation(Type_t type) : m_type(type) {}

Transformation::~Transformation() = default;

void Transformation::load(IO::InStream* stream)
{
  openBlockUpTo(*stream, 1);
  bool unused = false;
  stream->readBool(&unused);
  stream->closeBlock();
}

void Transformation::save(IO::OutStream* stream) const
{
  stream->beginBlock(BASE_BLOCK_SIZE, 1);
  stream->writeBool(false);
  stream->endBlock();
}

void Transformation::saveStream(IO::OutStream* stream, const Transformation* transformation)
{
  stream->beginBlock(TYPE_BLOCK_SIZE, 1);
  stream->writeUInt(transformation->getType());
  stream->endBlock();
  transformation->save(stream);
}

Transformation* Transformation::loadStream(IO::InStream* stream)
{
  NestingGuard guard(t_loadDepth, MAX_NESTING);
  openBlockUpTo(*stream, 1);
  unsigned int type = 0;
  stream->readUInt(&type);
  stream->closeBlock();
  std::unique_ptr<Transformation> result;
  if (type == CAMERA)
    result = std::make_unique<CameraTransformation>();
  else if (type == SCALED_IMAGE)
    result = std::make_unique<ScaledImageTransformation>();
  else
    throw IO::StreamException(translate("Figure_err", "unhandled point transformation type"));
  result->load(stream);
  return result.release();
}

// ---------------------------------------------------------------------------

CameraTransformation::CameraTransformation() : Transformation(CAMERA), m_camera(std::make_unique<Cal::Camera>(nullptr))
{}

CameraTransformation::CameraTransformation(const Cal::Camera& camera, const Kyb::Transformation& orientation)
    : CameraTransformation(camera, orientation, FG::CoordinateTransformation())
{}

CameraTransformation::CameraTransformation(const Cal::Camera& camera, const Kyb::Transformation& orientation,
                                           const FG::CoordinateTransformation& frameTransformation)
    : Transformation(CAMERA),
      m_camera(std::make_unique<Cal::Camera>(camera, false)),
      m_orientation(orientation),
      m_frameTransformation(frameTransformation)
{}

CameraTransformation::CameraTransformation(const CameraTransformation& other)
    : CameraTransformation(*other.m_camera, other.m_orientation, other.m_frameTransformation)
{}

CameraTransformation::~CameraTransformation() = default;

Transformation* CameraTransformation::copy() const
{
  return new CameraTransformation(*this);
}

Kyb::Transformation CameraTransformation::getTransformation() const
{
  return m_orientation;
}

bool CameraTransformation::computeImagePointImp(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const
{
  BaVec2d<double> pixel;
  if (!m_camera->computeImagePointChecked(m_orientation, objectPoint, pixel))
  {
    if (!m_camera->computeImagePointUnchecked(m_orientation, objectPoint, pixel))
      return false;
    const double radius =
        UNCHECKED_RADIUS_FACTOR * static_cast<double>(std::max(m_camera->getImageWidth(), m_camera->getImageHeight()));
    if (pixel.x * pixel.x + pixel.y * pixel.y > radius * radius)
      return false;
  }
  *imagePoint = m_frameTransformation.computeReducedFrameCoordinates(pixel);
  return true;
}

bool CameraTransformation::computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const
{
  return computeImagePointImp(objectPoint, imagePoint);
}

bool CameraTransformation::computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second,
                                              BaVec2d<double>* firstImage, BaVec2d<double>* secondImage) const
{
  return computeImagePointImp(first, firstImage) && computeImagePointImp(second, secondImage);
}

void CameraTransformation::load(IO::InStream* stream)
{
  Transformation::load(stream);
  const std::uint32_t version = openBlockUpTo(*stream, CAMERA_BLOCK_VERSION);
  double r0 = 0.0;
  int hpx = 0;
  int hpy = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  BaVec3d<double> translation;
  BaVec3d<double> angles;
  stream->readDouble(&r0);
  stream->readInt(&hpx);
  stream->readInt(&hpy);
  stream->readUInt(&width);
  stream->readUInt(&height);
  IO::readVec3d(*stream, &translation);
  IO::readVec3d(*stream, &angles);
  stream->closeBlock();
  Cal::InternalOrientation orientation;
  orientation.load(stream);
  FG::CoordinateTransformation frameTransformation = m_frameTransformation;
  if (version >= 4)
    frameTransformation.readBlock(stream);

  m_camera->setR0(r0);
  m_camera->setHPOffset(hpx, hpy);
  m_camera->setImageSize(width, height);
  m_camera->setOrientation(orientation);
  m_orientation = Kyb::Transformation(translation, angles, 1.0);
  m_frameTransformation = frameTransformation;
}

void CameraTransformation::save(IO::OutStream* stream) const
{
  Transformation::save(stream);
  stream->beginBlock(CAMERA_BLOCK_SIZE, CAMERA_BLOCK_VERSION);
  stream->writeDouble(m_camera->getR0());
  stream->writeInt(m_camera->getHPXOffset());
  stream->writeInt(m_camera->getHPYOffset());
  stream->writeUInt(m_camera->getImageWidth());
  stream->writeUInt(m_camera->getImageHeight());
  IO::writeVec3d(*stream, m_orientation.getTranslation());
  IO::writeVec3d(*stream, m_orientation.getAngles());
  stream->endBlock();
  m_camera->getOrientation().save(stream);
  m_frameTransformation.writeBlock(stream);
}

// ---------------------------------------------------------------------------

ScaledImageTransformation::ScaledImageTransformation()
    : Transformation(SCALED_IMAGE),
      m_scale(std::numeric_limits<double>::infinity())
{}

ScaledImageTransformation::ScaledImageTransformation(const Transformation* inner, double scale)
    : Transformation(SCALED_IMAGE),
      m_inner(inner ? inner->copy() : nullptr),
      m_scale(scale)
{}

ScaledImageTransformation::ScaledImageTransformation(const ScaledImageTransformation& other)
    : ScaledImageTransformation(other.m_inner.get(), other.m_scale)
{}

ScaledImageTransformation::~ScaledImageTransformation() = default;

Transformation* ScaledImageTransformation::copy() const
{
  return new ScaledImageTransformation(m_inner.get(), m_scale);
}

Kyb::Transformation ScaledImageTransformation::getTransformation() const
{
  if (!m_inner)
    return Kyb::Transformation();
  Kyb::Transformation result = m_inner->getTransformation();
  result.prepend(Kyb::Transformation(BaVec3d<double>(0.0, 0.0, 0.0), BaVec3d<double>(0.0, 0.0, 0.0), m_scale));
  return result;
}

bool ScaledImageTransformation::computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>* imagePoint) const
{
  if (!m_inner || !m_inner->computeImagePoint(objectPoint, imagePoint))
    return false;
  *imagePoint = *imagePoint * m_scale;
  return true;
}

bool ScaledImageTransformation::computeImagePoints(const BaVec3d<double>& first, const BaVec3d<double>& second,
                                                   BaVec2d<double>* firstImage, BaVec2d<double>* secondImage) const
{
  if (!m_inner || !m_inner->computeImagePoints(first, second, firstImage, secondImage))
    return false;
  *firstImage = *firstImage * m_scale;
  *secondImage = *secondImage * m_scale;
  return true;
}

void ScaledImageTransformation::load(IO::InStream* stream)
{
  Transformation::load(stream);
  m_inner.reset();
  openBlockUpTo(*stream, 1);
  bool hasInner = false;
  stream->readBool(&hasInner);
  stream->readDouble(&m_scale);
  stream->closeBlock();
  if (hasInner)
    m_inner.reset(loadStream(stream));
}

void ScaledImageTransformation::save(IO::OutStream* stream) const
{
  Transformation::save(stream);
  stream->beginBlock(SCALED_BLOCK_SIZE, 1);
  stream->writeBool(m_inner != nullptr);
  stream->writeDouble(m_scale);
  stream->endBlock();
  if (m_inner)
    saveStream(stream, m_inner.get());
}

} // namespace Kyb::Fig2
