#pragma once

#include "fg_global.h"

#include <QStringList>

namespace Kyb::FG
{
// The status files of the itifg grabber driver, the first that opens is read.
KYBFGRABBER_EXPORT const QStringList& itifgStatusFiles();
// The reading behind Grabber::analyzeItifg, on any list of candidate files.
KYBFGRABBER_EXPORT bool analyzeItifgFiles(const QStringList& paths, bool* driverLoaded, unsigned int* version,
                                          unsigned int* boards, bool* masterFlag);
} // namespace Kyb::FG
