#include "fg_coord_transformation.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_camera_type.h"
#include "kyb_translator.h"

namespace Kyb::FG
{
namespace
{
constexpr std::uint32_t blockSize = 28;
constexpr std::uint32_t blockVersion = 1;

// Half the margin between the full frame and the centred window; in doubles,
// so that a window larger than the frame gives a negative offset, not a wrap.
BaVec2d<double> centringOffset(double fullWidth, double fullHeight, double reducedWidth, double reducedHeight)
{
  return {(fullWidth - reducedWidth) * 0.5, (fullHeight - reducedHeight) * 0.5};
}

bool isBinned(FrameMode_t mode)
{
  return mode == BINNING_2X2 || mode == BINNING_4X4;
}
} // namespace

CoordinateTransformation::CoordinateTransformation(FrameMode_t frameMode, const CameraType& fullFrame,
                                                   const CameraType& reducedFrame)
    : m_frameMode(frameMode)
{
  switch (frameMode)
  {
  case REDUCED_FRAME:
    m_offset =
        centringOffset(fullFrame.getWidth(), fullFrame.getHeight(), reducedFrame.getWidth(), reducedFrame.getHeight());
    break;
  case BINNING_2X2: // the centre of a 2x2 block lies half a sensor pixel in
    m_offset = {0.5, 0.5};
    m_scale = 2.0;
    break;
  case BINNING_4X4:
    m_offset = {1.5, 1.5};
    m_scale = 4.0;
    break;
  default:
    break;
  }
}

CoordinateTransformation::CoordinateTransformation(const BaVec2d<unsigned int>& fullSize,
                                                   const BaVec2d<unsigned int>& reducedSize)
    : m_frameMode(fullSize == reducedSize ? FULL_FRAME : REDUCED_FRAME),
      m_offset(centringOffset(fullSize.x, fullSize.y, reducedSize.x, reducedSize.y))
{}

BaVec2d<double> CoordinateTransformation::computeFullFrameCoordinates(const BaVec2d<double>& reduced) const
{
  if (m_frameMode == REDUCED_FRAME)
    return reduced + m_offset;
  if (isBinned(m_frameMode))
    return reduced * m_scale + m_offset;
  return reduced;
}

BaVec2d<double> CoordinateTransformation::computeReducedFrameCoordinates(const BaVec2d<double>& full) const
{
  if (m_frameMode == REDUCED_FRAME)
    return full - m_offset;
  if (isBinned(m_frameMode))
    return (full - m_offset) / m_scale;
  return full;
}

void CoordinateTransformation::writeBlock(IO::OutStream* stream) const
{
  stream->beginBlock(blockSize, blockVersion);
  stream->writeUInt(m_frameMode);
  stream->writeDouble(m_offset.x);
  stream->writeDouble(m_offset.y);
  stream->writeDouble(m_scale);
  stream->endBlock();
}

void CoordinateTransformation::readBlock(IO::InStream* stream)
{
  stream->openBlock();
  if (stream->getBlockVersion() != blockVersion)
    throw IO::StreamException(
        translate("FG_err", "unknown coordinate transformation block version (%1).").arg(stream->getBlockVersion()));
  unsigned int frameMode = 0;
  BaVec2d<double> offset;
  double scale = 0.0;
  stream->readUInt(&frameMode);
  stream->readDouble(&offset.x);
  stream->readDouble(&offset.y);
  stream->readDouble(&scale);
  stream->closeBlock();
  m_frameMode = static_cast<FrameMode_t>(frameMode);
  m_offset = offset;
  m_scale = scale;
}

} // namespace Kyb::FG
