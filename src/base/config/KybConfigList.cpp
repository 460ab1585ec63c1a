#include "KybConfigList.h"

#include "kyb_error.h"

namespace Kyb
{
namespace
{
constexpr const char* RANGE_ERROR = "Range error: Data value";
} // namespace

CfgList::CfgList(const TString& key, const QString& name, const std::vector<QString>& entries, int value, Flags flags)
    : CfgItem(key, name, flags),
      m_value(value),
      m_default(value),
      m_entries(entries)
{
  if (!isEntry(value))
    throw ProgError("Kyb::CfgList::CfgList", "KybConfigList", __LINE__, RANGE_ERROR);
}

CfgList::~CfgList() = default;

bool CfgList::load(std::istream& in, unsigned int /*version*/)
{
  int index = 0;
  if (CfgText::readTolerant(in, index) && isEntry(index))
  {
    m_value = index;
    setModified();
  }
  return CfgText::discardLine(in);
}

bool CfgList::save(std::ostream& out) const
{
  if (!isEntry(m_value))
    throw ProgError("Kyb::CfgList::save", "KybConfigList", __LINE__, RANGE_ERROR);
  CfgText::beginLine(out, *this);
  CfgText::writeValue(out, m_value);
  return CfgText::endLine(out);
}

void CfgList::reset()
{
  m_value = m_default;
  setModified();
}

void CfgList::setValue(int value)
{
  if (!isEntry(value))
    throw ProgError("Kyb::CfgList::setValue", "KybConfigList", __LINE__, RANGE_ERROR);
  m_value = value;
  setModified();
}

} // namespace Kyb
