#include "kyb_script_creator.h"

#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"

#include "kyb_error.h"
#include "kyb_text_tools.h"

#include <QStringList>

namespace Kyb
{
namespace
{
constexpr qsizetype COMMENT_WRAP_LENGTH = 77;

QString tabs(unsigned int level)
{
  return QString(qsizetype(level), QLatin1Char('\t'));
}

QString quoted(const QString& text)
{
  return QLatin1Char('\'') + quotePythonString(text) + QLatin1Char('\'');
}
} // namespace

ScriptCreator::ParserInterface* ScriptCreator::ParserInterface::_instance = nullptr;

ScriptCreator::ParserInterface::ParserInterface()
{
  if (_instance)
    throw ProgError("Kyb::ScriptCreator::ParserInterface::ParserInterface", "kyb_script_creator", __LINE__,
                    "Parser interface is a singleton object");
  _instance = this;
}

ScriptCreator::ParserInterface::~ParserInterface()
{
  _instance = nullptr;
}

ScriptCreator::ParserInterface* ScriptCreator::ParserInterface::getInterface()
{
  if (!_instance)
    throw ProgError("Kyb::ScriptCreator::ParserInterface::getInterface", "kyb_script_creator", __LINE__,
                    "Parser interface not set");
  return _instance;
}

// A Python identifier: letters, digits and "_", not starting with a digit.
// The name may come from a user's dialog, hence an error and not a stop.
void ScriptCreator::checkVariableName(const QString& name)
{
  bool legal = !name.isEmpty() && !name.front().isDigit();
  for (QChar c : name)
    legal = legal && (c.isLetterOrNumber() || c == QLatin1Char('_'));
  if (!legal)
    throwParamError("Kyb_Parse_err", "Illegal variable name: %1", name);
}

QString ScriptCreator::assignment(const QString& result)
{
  if (result.isEmpty())
    return QString();
  checkVariableName(result);
  return result + QLatin1Char('=');
}

QString ScriptCreator::createCommand(unsigned int level, const QString& command, const QString& parameters,
                                     const QString& result)
{
  QString arguments = parameters.trimmed();
  if (arguments.startsWith(QLatin1Char(',')))
    arguments.remove(0, 1);
  const QString line = assignment(result) + QLatin1String("zuv.script.") + command + QLatin1String(" (") + arguments +
                       QLatin1String(")\n");
  return ParserInterface::getInterface()->formatCommand(line, tabs(level)) + QLatin1Char('\n');
}

QString ScriptCreator::createCommand(const QString& command, const QString& parameters, const QString& result)
{
  return createCommand(0, command, parameters, result);
}

QString ScriptCreator::createCommandInteractive(unsigned int level, const QString& command, const QString& result)
{
  return tabs(level) + assignment(result) + QLatin1String("zuv.interactive.") + command + QLatin1String(" ()\n\n");
}

QString ScriptCreator::createCommandInteractive(const QString& command, const QString& result)
{
  return createCommandInteractive(0, command, result);
}

QString ScriptCreator::createComment(unsigned int level, const QString& text)
{
  const QString prefix = tabs(level);
  QString block = prefix + QLatin1String("#\n");
  QString line;
  const auto writeLine = [&] {
    block += prefix + QLatin1String("# ") + line + QLatin1Char('\n');
    line.clear();
  };
  for (QChar c : text)
  {
    if (c == QLatin1Char('\n'))
      writeLine();
    else if (c == QLatin1Char(' ') && line.size() >= COMMENT_WRAP_LENGTH)
      writeLine();
    else
      line += c;
  }
  if (!line.isEmpty())
    writeLine();
  return block + prefix + QLatin1String("#\n");
}

QString ScriptCreator::createComment(const QString& text)
{
  return createComment(0, text);
}

QString ScriptCreator::createVarParameter(const QString& name, const QString& variable)
{
  return QLatin1String(", ") + name + QLatin1Char('=') + variable;
}

QString ScriptCreator::createVarDoubleParameter(const QString& name, const QString& variable)
{
  return createVarParameter(name, variable);
}

QString ScriptCreator::createVarStringParameter(const QString& name, const QString& variable)
{
  return createVarParameter(name, variable);
}

QString ScriptCreator::createVarStringVectorParameter(const QString& name, const QString& variable)
{
  return createVarParameter(name, variable);
}

QString ScriptCreator::createVarStringVectorParameter(const QString& name, const std::vector<QString>& variables)
{
  QStringList list(variables.begin(), variables.end());
  return createVarParameter(name, QLatin1Char('[') + list.join(QLatin1String(", ")) + QLatin1Char(']'));
}

QString ScriptCreator::createVarSelectionParameter(const QString& variable, const char* key)
{
  return createVarParameter(Parse::getSelectionKeyName(key), variable);
}

QString ScriptCreator::createVarListParameter(const QString& name, const QString& list, const QString& entry1,
                                              const QString& entry2, const QString& entry3, const QString& entry4,
                                              const QString& entry5, const QString& entry6, const QString& entry7,
                                              const QString& entry8)
{
  QString value =
      QLatin1String("List (") + list + QLatin1String(", [") + quoted(entry1) + QLatin1String(", ") + quoted(entry2);
  for (const QString* entry : {&entry3, &entry4, &entry5, &entry6, &entry7, &entry8})
    if (!entry->isEmpty())
      value += QLatin1String(" ,") + quoted(*entry);
  return createVarParameter(name, value + QLatin1String("])"));
}

} // namespace Kyb
