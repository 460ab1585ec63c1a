// Members of the file code that the container calls, with bodies that fail
// openly until their own sources provide them. Each definition goes when its
// real one lands; none of them pretends to have done its work.
#include "KybCalibration.h"

#include "kyb_error.h"
#include "kyb_translator.h"

namespace Kyb::Cal
{
bool Calibration::loadStream(std::istream*, ErrorLog* log, int, int)
{
  if (log)
    *log << translate("Cal_err", "reading calibration files is not available yet") << END_LOG;
  return false;
}

bool Calibration::saveStream(std::ostream*, ErrorLog* log, int, int)
{
  if (log)
    *log << translate("Cal_err", "writing calibration files is not available yet") << END_LOG;
  return false;
}
} // namespace Kyb::Cal
