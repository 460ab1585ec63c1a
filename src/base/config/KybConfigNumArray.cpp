#include "KybConfigNumArray.h"

namespace Kyb
{
template class CfgNumArray<int>;
template class CfgNumArray<double>;

CfgIntArray::~CfgIntArray() = default;

CfgDblArray::CfgDblArray(const TString& key, const QString& name, double min, double max,
                         const std::vector<double>& defaultArray, double step, unsigned int digits, Flags flags)
    : CfgNumArray<double>(key, name, min, max, defaultArray, step, flags),
      m_digits(digits)
{}

CfgDblArray::CfgDblArray(const TString& key, const QString& name, double min, double max, double defaultValue,
                         double step, unsigned int digits, unsigned int size, bool fixedSize, Flags flags)
    : CfgNumArray<double>(key, name, min, max, defaultValue, step, size, fixedSize, flags),
      m_digits(digits)
{}

CfgDblArray::~CfgDblArray() = default;

} // namespace Kyb
