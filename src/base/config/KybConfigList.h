#pragma once

#include "KybConfigItem.h"

namespace Kyb
{
// A choice among fixed entries. The file holds the index of the chosen entry,
// never its translated text; an index that names no entry is dropped.
class KYBCONFIG_EXPORT CfgList : public CfgItem
{
public:
  CfgList(const TString& key, const QString& name, const std::vector<QString>& entries, int value, Flags flags);
  ~CfgList() override;

  bool load(std::istream& in, unsigned int version) override;
  bool save(std::ostream& out) const override;
  void reset() override;
  void setValue(int value);

  int getValue() const { return m_value; }
  int getDefault() const { return m_default; }
  const std::vector<QString>& getEntries() const { return m_entries; }
  unsigned int getSize() const { return static_cast<unsigned int>(m_entries.size()); }

private:
  bool isEntry(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_entries.size(); }

  int m_value;
  int m_default;
  std::vector<QString> m_entries;
};

} // namespace Kyb
