#include "kyb_cfg_template.h"

#include "kyb_text_tools.h"

#include <istream>
#include <ostream>

namespace Kyb::Cfg
{
namespace
{
constexpr int TEXT_VERSION = 1;
}

void writeTemplateFields(std::ostream& out, const QString& name, Level level)
{
  out << TEXT_VERSION << ' ' << tokenize(TString(name.toUtf8().toStdString()), true) << ' ' << int(level);
}

bool readTemplateFields(std::istream& in, QString& name, Level& level)
{
  int version = 0;
  std::string token;
  unsigned int storedLevel = 0;
  if (!(in >> version >> token >> storedLevel))
    return false;
  if (storedLevel > USER_LEVEL) // also "-1", which unsigned extraction wraps
  {
    in.setstate(std::ios::failbit);
    return false;
  }
  const TString text = untokenize(TString(token), true);
  name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  level = static_cast<Level>(storedLevel);
  return true;
}

std::ostream& operator<<(std::ostream& out, const Template& value)
{
  writeTemplateFields(out, value.getName(), value.getConfigLevel());
  return out;
}

std::istream& operator>>(std::istream& in, Template& value)
{
  QString name;
  Level level = USER_LEVEL;
  if (readTemplateFields(in, name, level))
  {
    value.setName(name);
    value.setConfigLevel(level);
  }
  return in;
}
} // namespace Kyb::Cfg
