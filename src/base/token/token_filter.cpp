#include "token_filter.h"

namespace Kyb
{
TokenFilter::~TokenFilter() = default;

TokenAllPassFilter::~TokenAllPassFilter() = default;

bool TokenAllPassFilter::isFiltered(const TokenInfo&) const
{
  return false;
}

} // namespace Kyb
