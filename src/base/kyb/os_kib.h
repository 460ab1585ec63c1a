#pragma once

#include <climits>

namespace Kyb::OSDetail
{
// count × unit bytes in whole KiB (rounded down) for the layer's int results.
// Volumes and memories of 2 TiB and more do not fit; they saturate at the
// largest int instead of turning negative.
constexpr int kibOf(unsigned long long count, unsigned long long unitBytes)
{
  const unsigned __int128 kib = static_cast<unsigned __int128>(count) * unitBytes / 1024;
  return kib > INT_MAX ? INT_MAX : static_cast<int>(kib);
}
} // namespace Kyb::OSDetail
