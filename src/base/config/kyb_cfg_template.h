#pragma once

#include "config_global.h"
#include "kyb_cfg_level.h"

#include <QString>

#include <iosfwd>

namespace Kyb::Cfg
{
// A named template that lives on one configuration level. Template classes of
// other libraries build on it; its text form is "1 <name token> <level>".
class KYBCONFIG_EXPORT Template
{
public:
  Template() = default;

  void setName(const QString& name) { _name = name; }
  const QString& getName() const { return _name; }
  void setConfigLevel(Level level) { _level = level; }
  Level getConfigLevel() const { return _level; }

  bool operator==(const Template& other) const { return _level == other._level && _name == other._name; }
  // Lower levels first, then by name.
  bool operator<(const Template& other) const
  {
    return _level != other._level ? _level < other._level : _name < other._name;
  }

private:
  QString _name;
  Level _level = USER_LEVEL;
};

KYBCONFIG_EXPORT std::ostream& operator<<(std::ostream& out, const Template& value);
// Keeps the template unchanged and leaves the stream failed when a field is missing.
KYBCONFIG_EXPORT std::istream& operator>>(std::istream& in, Template& value);

// The name and level fields shared with the template-use entries.
KYBCONFIG_EXPORT void writeTemplateFields(std::ostream& out, const QString& name, Level level);
KYBCONFIG_EXPORT bool readTemplateFields(std::istream& in, QString& name, Level& level);
} // namespace Kyb::Cfg
