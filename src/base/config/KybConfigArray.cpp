#include "KybConfigArray.h"

#include "kyb_cfg_template.h"

#include <algorithm>

namespace Kyb
{
std::ostream& operator<<(std::ostream& out, const TemplateUseEntry& entry)
{
  Cfg::writeTemplateFields(out, entry.getName(), entry.getConfigLevel());
  return out << ' ' << (entry.getUsed() ? '1' : '0');
}

std::istream& operator>>(std::istream& in, TemplateUseEntry& entry)
{
  QString name;
  Cfg::Level level = Cfg::USER_LEVEL;
  bool used = true;
  if (Cfg::readTemplateFields(in, name, level) && in >> used)
    entry = TemplateUseEntry(name, level, used);
  return in;
}

template class CfgArray<int>;
template class CfgArray<double>;
template class CfgArray<QString>;
template class CfgArray<TemplateUseEntry>;

CfgTemplateUseArray::CfgTemplateUseArray(const TString& key, const QString& name, bool usedByDefault, Flags flags)
    : CfgArray<TemplateUseEntry>(key, name, TemplateUseEntry(), 0, false, flags),
      m_usedByDefault(usedByDefault)
{}

CfgTemplateUseArray::~CfgTemplateUseArray() = default;

bool CfgTemplateUseArray::isTemplateUsed(const QString& name, Cfg::Level level) const
{
  const auto& entries = getArray();
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TemplateUseEntry& candidate) {
    return candidate.getName() == name && candidate.getConfigLevel() == level;
  });
  return entry == entries.end() ? m_usedByDefault : entry->getUsed();
}

} // namespace Kyb
