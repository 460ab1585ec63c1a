#pragma once

#include "fg_global.h"

#include "BaVec2d.h"

#include <cstdint>

namespace Kyb
{
class CameraType;

namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace FG
{
// How a camera's image covers its sensor.
enum FrameMode_t : std::uint32_t
{
  FULL_FRAME = 0,
  REDUCED_FRAME = 1, // a centred window of the sensor
  BINNING_2X2 = 2,
  BINNING_4X4 = 3
};

// Converts between image coordinates of a reduced or binned frame and
// full-frame pixel coordinates, which the calibration model works in:
// full = reduced * scale + offset.
class KYBFGRABBER_EXPORT CoordinateTransformation
{
public:
  CoordinateTransformation() = default;
  // Frame modes beyond binning 4x4 keep offset (0, 0) and scale 1.
  CoordinateTransformation(FrameMode_t frameMode, const CameraType& fullFrame, const CameraType& reducedFrame);
  // Equal sizes give the full frame, others a centred window.
  CoordinateTransformation(const BaVec2d<unsigned int>& fullSize, const BaVec2d<unsigned int>& reducedSize);

  FrameMode_t getFrameMode() const { return m_frameMode; }
  const BaVec2d<double>& getOffset() const { return m_offset; }
  double getScale() const { return m_scale; }

  BaVec2d<double> computeFullFrameCoordinates(const BaVec2d<double>& reduced) const;
  BaVec2d<double> computeReducedFrameCoordinates(const BaVec2d<double>& full) const;

  void writeBlock(IO::OutStream* stream) const;
  // Throws IO::StreamException; the object is then unchanged.
  void readBlock(IO::InStream* stream);

private:
  FrameMode_t m_frameMode = FULL_FRAME;
  BaVec2d<double> m_offset{0.0, 0.0};
  double m_scale = 1.0;
};

} // namespace FG
} // namespace Kyb
