#pragma once

#include <cstdint>

namespace Kyb::Cfg
{
// Where configuration data come from. Later levels override earlier ones;
// only the user level is ever written. The numbers are stored in template
// and template-use texts.
enum Level : std::int32_t
{
  SYSTEM_LEVEL = 0,  // <software root>/config/, read only
  PROFILE_LEVEL = 1, // the per-version profile directory, read only
  USER_LEVEL = 2     // the user's per-version directory, read and write
};
} // namespace Kyb::Cfg
