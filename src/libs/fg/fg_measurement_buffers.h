#pragma once

#include "fg_global.h"
#include "fg_measurement_records.h"

#include <cstdint>

namespace Kyb::FG
{
// Which server buffer holds which image of a measurement, as a function of
// the allocated exposures n and steps s. The left camera is selected by true.

// Vexo2: computed buffers 0 to 51, then the target, fringe (pattern, step,
// exposure), grey-level, reference and feature images, two cameras interleaved.
struct KYBFGRABBER_EXPORT Vexo2BufferMap
{
  static constexpr std::uint32_t BASE_IMG_BUFFER = 52;
  static constexpr std::uint32_t NUM_16_BIT_IMGS = 24;
  static constexpr std::uint32_t NUM_32_BIT_IMGS = 28;

  std::uint32_t steps = 0;
  std::uint32_t shutters = 0;

  std::uint32_t target(bool left) const { return BASE_IMG_BUFFER + right(left); }
  std::uint32_t fringe(std::uint32_t pattern, std::uint32_t step, std::uint32_t shutter, bool left) const;
  std::uint32_t graylevel(std::uint32_t shutter, bool left) const;
  std::uint32_t reference(bool left) const { return 54 + 6 * steps * shutters + 2 * shutters + right(left); }
  std::uint32_t feature(bool left) const { return reference(left) + 2; }
  std::uint32_t measurementBuffers() const { return shutters * (6 * steps + 2) + 6; }
  std::uint32_t firstSnapBuffer() const { return BASE_IMG_BUFFER + measurementBuffers(); }

  static std::uint32_t right(bool left) { return left ? 0 : 1; }
};

// Brenn and Tolvik heterodyne: 13 images per exposure and camera (a grey-level
// image, three patterns of four steps) recorded as one sequence per camera.
struct KYBFGRABBER_EXPORT HeterodyneBufferMap
{
  static constexpr std::uint32_t IMAGES_PER_SHUTTER = 13;

  std::uint32_t shutters = 0;
  ReferenceSnapMode_t mode = REFERENCE_SINGLE;

  std::uint32_t comp8Bit() const { return 2 * shutters; }
  static constexpr std::uint32_t comp16Bit() { return 18; }
  std::uint32_t comp32Bit() const { return 2 * shutters + 28; }
  std::uint32_t base() const { return 4 * shutters + 46; }
  std::uint32_t target(bool left) const { return base() + (left ? 0 : 1); }
  std::uint32_t graylevel(std::uint32_t shutter, bool left) const;
  std::uint32_t fringe(std::uint32_t pattern, std::uint32_t step, std::uint32_t shutter, bool left) const;
  std::uint32_t reference(bool left) const;
  // Only in difference mode.
  std::uint32_t darkReference(bool left) const;
  std::uint32_t feature(bool left) const;
  // The first buffer behind the measurement.
  std::uint32_t end() const { return 30 * shutters + (mode == REFERENCE_DIFFERENCE ? 58 : 56); }
  // The plain 8-bit buffers at the end: reference at darkness and feature images.
  std::uint32_t firstPlainTail() const { return 30 * shutters + 50; }
};

// Brenn grey code: per exposure and camera a grey-level image, four step
// images in the order step 2, 3, 0, 1, and the grey-code images.
struct KYBFGRABBER_EXPORT BrennGrayBufferMap
{
  std::uint32_t shutters = 0;
  std::uint32_t graycodes = 6;
  ReferenceSnapMode_t mode = REFERENCE_SINGLE;

  std::uint32_t imagesPerShutter() const { return graycodes + 5; }
  std::uint32_t first() const { return 4 * shutters + 8; }
  // Behind the left camera's block: the right camera's images.
  std::uint32_t rightOffset(bool left) const { return left ? 0 : imagesPerShutter() * shutters + 1; }
  std::uint32_t graycode(bool left) const { return left ? 0 : 1; }
  std::uint32_t shutterModulation(std::uint32_t shutter, bool left) const
  {
    return 2 + shutter + (left ? 0 : shutters);
  }
  std::uint32_t combinedGraylevel(bool left) const { return 2 * shutters + (left ? 2 : 3); }
  std::uint32_t modulation(bool left) const { return 2 * shutters + (left ? 4 : 5); }
  std::uint32_t shutterPhase(std::uint32_t shutter, bool left) const
  {
    return 2 * shutters + 6 + shutter + (left ? 0 : shutters);
  }
  std::uint32_t phase(bool left) const { return shutterPhase(0, left); }
  std::uint32_t finalPhase(bool left) const { return 4 * shutters + (left ? 6 : 7); }
  std::uint32_t target(bool left) const { return first() + (left ? 0 : 1); }
  std::uint32_t graylevel(std::uint32_t shutter, bool left) const
  {
    return first() + 2 + imagesPerShutter() * shutter + rightOffset(left);
  }
  std::uint32_t fringeBase(std::uint32_t shutter, bool left) const { return graylevel(shutter, left) + 1; }
  std::uint32_t fringe(std::uint32_t step, std::uint32_t shutter, bool left) const;
  std::uint32_t graycode(std::uint32_t code, std::uint32_t shutter, bool left) const
  {
    return graylevel(shutter, left) + 5 + code;
  }
  std::uint32_t reference(bool left) const { return graylevel(shutters, left); }
  // Only in difference mode.
  std::uint32_t darkReference(bool left) const;
  std::uint32_t feature(bool left) const;
  std::uint32_t end() const
  {
    return first() + 2 * shutters * imagesPerShutter() + (mode == REFERENCE_DIFFERENCE ? 8 : 6);
  }
};

} // namespace Kyb::FG
