#include "KybConfigNum.h"

namespace Kyb
{
template class CfgNum<char>;
template class CfgNum<short>;
template class CfgNum<int>;
template class CfgNum<unsigned int>;
template class CfgNum<qint64>;
template class CfgNum<float>;
template class CfgNum<double>;

CfgChar::~CfgChar() = default;
CfgShort::~CfgShort() = default;
CfgInt::~CfgInt() = default;
CfgUInt::~CfgUInt() = default;
CfgInt64::~CfgInt64() = default;

CfgFloat::CfgFloat(const TString& key, const QString& name, float min, float max, float value, float step,
                   unsigned int digits, Flags flags)
    : CfgNum<float>(key, name, min, max, value, step, flags),
      m_digits(digits)
{}

CfgFloat::~CfgFloat() = default;

CfgDbl::CfgDbl(const TString& key, const QString& name, double min, double max, double value, double step,
               unsigned int digits, Flags flags)
    : CfgNum<double>(key, name, min, max, value, step, flags),
      m_digits(digits)
{}

CfgDbl::~CfgDbl() = default;

CfgUnit::CfgUnit(const TString& key, const QString& name, const Unit& unit, double min, double max, double value,
                 double step, unsigned int digits, Flags flags)
    : CfgDbl(key, name, min, max, value, step, digits, flags),
      m_unit(&unit)
{}

CfgUnit::~CfgUnit() = default;

} // namespace Kyb
