#pragma once

#include "parse_global.h"

#include <QString>

#include <vector>

namespace Kyb
{
// Script text for recorded user actions: command lines, interactive command
// lines, comment blocks and parameters whose value is a script variable.
// Literal parameter values come from the writers of Parse; every parameter
// piece begins with ", " so pieces join by concatenation.
class KYBPARSE_EXPORT ScriptCreator
{
public:
  // Brings a command line into the layout of the script writer. The script
  // library installs the one instance at start-up; recording needs it.
  class KYBPARSE_EXPORT ParserInterface
  {
  public:
    ParserInterface();
    virtual ~ParserInterface();
    ParserInterface(const ParserInterface&) = delete;
    ParserInterface& operator=(const ParserInterface&) = delete;

    static ParserInterface* getInterface();
    // indentation: one tab per level.
    virtual QString formatCommand(const QString& command, const QString& indentation) = 0;

  private:
    static ParserInterface* _instance;
  };

  ScriptCreator() = delete;

  // "result=zuv.script.<command> (<parameters>)", formatted by the hook. An
  // empty result variable leaves the result unassigned. Throws ParamError for
  // a result variable that is no identifier.
  static QString createCommand(unsigned int level, const QString& command, const QString& parameters,
                               const QString& result);
  static QString createCommand(const QString& command, const QString& parameters, const QString& result);
  static QString createCommandInteractive(unsigned int level, const QString& command, const QString& result);
  static QString createCommandInteractive(const QString& command, const QString& result);

  // "#" lines around the text, wrapped at the first blank after 77 characters.
  static QString createComment(unsigned int level, const QString& text);
  static QString createComment(const QString& text);

  // ", name=variable", the variable written as it is.
  static QString createVarParameter(const QString& name, const QString& variable);
  static QString createVarDoubleParameter(const QString& name, const QString& variable);
  static QString createVarStringParameter(const QString& name, const QString& variable);
  static QString createVarStringVectorParameter(const QString& name, const QString& variable);
  // ", name=[v1, v2]".
  static QString createVarStringVectorParameter(const QString& name, const std::vector<QString>& variables);
  // ", data=variable" or ", data_<key>=variable".
  static QString createVarSelectionParameter(const QString& variable, const char* key = nullptr);
  // ", name=List (list, ['e1', 'e2' ,'e3'])": e1 and e2 always, e3 to e8 when
  // not empty; the entries are escaped.
  static QString createVarListParameter(const QString& name, const QString& list, const QString& entry1,
                                        const QString& entry2, const QString& entry3 = QString(),
                                        const QString& entry4 = QString(), const QString& entry5 = QString(),
                                        const QString& entry6 = QString(), const QString& entry7 = QString(),
                                        const QString& entry8 = QString());

private:
  static void checkVariableName(const QString& name);
  static QString assignment(const QString& result);
};

} // namespace Kyb
