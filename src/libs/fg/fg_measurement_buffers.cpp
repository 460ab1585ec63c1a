#include "fg_measurement_buffers.h"

#include "kyb_error.h"

namespace Kyb::FG
{
namespace
{
constexpr std::uint32_t stepPosition[4] = {2, 3, 0, 1};

[[noreturn]] void noDarkReference()
{
  KYB_PROG_ERROR("Measurement has no reference image at darkness");
}
} // namespace

std::uint32_t Vexo2BufferMap::fringe(std::uint32_t pattern, std::uint32_t step, std::uint32_t shutter, bool left) const
{
  return 54 + 2 * ((pattern * steps + step) * shutters + shutter) + right(left);
}

std::uint32_t Vexo2BufferMap::graylevel(std::uint32_t shutter, bool left) const
{
  if (shutter >= shutters)
    KYB_PROG_ERROR("Wrong shutter index");
  return 54 + 6 * steps * shutters + 2 * shutter + right(left);
}

std::uint32_t HeterodyneBufferMap::graylevel(std::uint32_t shutter, bool left) const
{
  return left ? base() + 2 + IMAGES_PER_SHUTTER * shutter : base() + 3 + IMAGES_PER_SHUTTER * (shutters + shutter);
}

std::uint32_t HeterodyneBufferMap::fringe(std::uint32_t pattern, std::uint32_t step, std::uint32_t shutter,
                                          bool left) const
{
  return graylevel(shutter, left) + 1 + 4 * pattern + step;
}

std::uint32_t HeterodyneBufferMap::reference(bool left) const
{
  return graylevel(shutters, left);
}

std::uint32_t HeterodyneBufferMap::darkReference(bool left) const
{
  if (mode != REFERENCE_DIFFERENCE)
    noDarkReference();
  return base() + 4 + 2 * IMAGES_PER_SHUTTER * shutters + (left ? 0 : 1);
}

std::uint32_t HeterodyneBufferMap::feature(bool left) const
{
  return base() + 4 + 2 * IMAGES_PER_SHUTTER * shutters + (mode == REFERENCE_DIFFERENCE ? 2 : 0) + (left ? 0 : 1);
}

std::uint32_t BrennGrayBufferMap::fringe(std::uint32_t step, std::uint32_t shutter, bool left) const
{
  return fringeBase(shutter, left) + stepPosition[step];
}

std::uint32_t BrennGrayBufferMap::darkReference(bool left) const
{
  if (mode != REFERENCE_DIFFERENCE)
    noDarkReference();
  return first() + 4 + 2 * imagesPerShutter() * shutters + (left ? 0 : 1);
}

std::uint32_t BrennGrayBufferMap::feature(bool left) const
{
  return first() + 4 + 2 * imagesPerShutter() * shutters + (mode == REFERENCE_DIFFERENCE ? 2 : 0) + (left ? 0 : 1);
}

} // namespace Kyb::FG
