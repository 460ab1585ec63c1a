#include "fg_measurement_records.h"

namespace Kyb::FG
{
AbsPhaseCorrectionParams::AbsPhaseCorrectionParams(std::uint32_t check)
    : checkPhaseParams(static_cast<std::int32_t>(check))
{
  switch (check)
  {
  case 1:
    value1 = 0;
    flag2 = false;
    value2 = 0;
    flag4 = false;
    value3 = 1;
    break;
  case 2:
  case 4:
    value1 = 0;
    flag2 = false;
    value2 = 0;
    flag4 = false;
    value3 = 2;
    break;
  case 3:
    value1 = 1;
    flag4 = false;
    value3 = 2;
    break;
  default:
    break;
  }
}

} // namespace Kyb::FG
