#pragma once

#include "config_global.h"

namespace Kyb::Cfg
{
// Creates the active profile (the administration profile in the programs
// that offer profile administration, else the user profile when a profile
// directory is set) and then the resource registry. Once per process, before
// any resource.
KYBCONFIG_EXPORT void InitLibrary();
// Destroys the registry with every resource, then the profiles.
KYBCONFIG_EXPORT void CloseLibrary();
} // namespace Kyb::Cfg
