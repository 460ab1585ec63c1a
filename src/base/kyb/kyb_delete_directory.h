#pragma once

#include "kyb_global.h"

class QString;

namespace Kyb
{
class ErrorLog;

// Deletes a file, or a directory with everything below it, without recursion.
// Symbolic links are removed themselves, never followed. Stops at the first
// failure, which it reports as one translated entry in the required log; what
// was deleted before stays deleted.
KYB_EXPORT bool deleteDirectoryRecursion(const QString& path, ErrorLog* log);

} // namespace Kyb
