#pragma once

#include "leg_global.h"

#include "kyb_unit.h"

#include <QString>

#include <iosfwd>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// The unit values are shown in: a unit family with its display unit, or a free
// unit name when no family applies.
class KYBLEGEND2_EXPORT UnitData
{
public:
  static constexpr const char* PARAM_UNIT = "unit";
  static constexpr const char* PARAM_CURRENT_UNIT = "current";
  static constexpr const char* PARAM_CUSTOM_UNIT = "custom";

  UnitData() = default;
  explicit UnitData(const Kyb::Unit* unit);
  UnitData(const Kyb::Unit* unit, Kyb::Unit::Units_t current);
  explicit UnitData(const QString& name);

  bool hasUnit() const { return m_unit != nullptr; }
  const Kyb::Unit* getUnit() const { return m_unit; }
  Kyb::Unit::Units_t getCurrentUnit() const { return m_current; }
  void setUnit(const Kyb::Unit* unit) { m_unit = unit; }
  void setCurrentUnit(Kyb::Unit::Units_t current) { m_current = current; }
  void setUnitName(const QString& name) { m_custom_name = name; }
  QString getUnitName() const;

  bool operator==(const UnitData& other) const;
  bool operator!=(const UnitData& other) const { return !(*this == other); }

  QString getParameterString(const QString& prefix) const;
  void createFromParameterString(QString& text, const QString& prefix);

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);

private:
  const Kyb::Unit* m_unit = nullptr;
  Kyb::Unit::Units_t m_current = Kyb::Unit::Units_t(0);
  QString m_custom_name;
};

KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const UnitData& data);
// An unknown version or an unknown unit identifier sets the fail state.
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, UnitData& data);

} // namespace Kyb
