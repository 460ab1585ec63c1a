// The passes of the parameter grammar: the cache pass behind Parse::parse and
// the search pass that finds one parameter, checks its kind and cuts it out.
#include "kyb_collector.h"
#include "kyb_param_error.h"
#include "kyb_parse_grammar.h"
#include "kyb_parse_parameter.h"

#include <QtCore/QByteArray>

namespace Kyb
{
struct Collector::Run
{
  qsizetype stop; // where reading stopped; unknown when found by the signal
  bool found;     // the sought parameter is complete, or the whole text was read
};

Collector::Run Collector::run(const QByteArray& buffer)
{
  const ParameterGrammer grammar(this);
  const char* begin = buffer.constData();
  const char* end = begin + buffer.size();
  try
  {
    const char* stop = grammar.run(begin, end);
    return {stop - begin, stop == end && m_errorCode == NO_ERROR};
  }
  catch (const FoundException&)
  {
    return {-1, true};
  }
}

void Collector::parse(QString& text)
{
  const QByteArray buffer = text.trimmed().toUtf8();
  const Run result = run(buffer);
  if (m_collecting)
  {
    text = QString::fromUtf8(buffer.constData() + result.stop, buffer.size() - result.stop);
    return;
  }
  if (!result.found || !hasParameterRange())
    throw ParamError(getErrorMessage(m_errorCode, m_currentName, hasParameterRange()), -1);
  if (m_currentState != m_expectedState)
    acceptFoundState();
  const QString before = QString::fromUtf8(buffer.constData(), m_parameterBegin).trimmed();
  const QString after =
      QString::fromUtf8(buffer.constData() + m_parameterEnd, buffer.size() - m_parameterEnd).trimmed();
  text = before + QLatin1Char(' ') + after;
}

bool Collector::exists(const QString& text)
{
  const QByteArray buffer = text.trimmed().toUtf8();
  return run(buffer).stop < 0;
}

namespace
{
// A vector kind takes the empty vector and one value of its element kind.
bool isVectorOf(Collector::State_t vector, Collector::State_t found)
{
  if (vector == Collector::BINARY_VECTOR)
    return found == Collector::EMPTY_VECTOR || found == Collector::BINARY;
  return vector >= Collector::BOOLEAN_VECTOR && vector <= Collector::POINT3D_VECTOR &&
         (found == Collector::EMPTY_VECTOR || found == vector - (Collector::BOOLEAN_VECTOR - Collector::BOOLEAN));
}
} // namespace

// Takes a found kind in place of the expected one where the readers allow
// it, converting the values into the expected kind's list.
void Collector::acceptFoundState()
{
  const State_t found = m_currentState;
  if (isVectorOf(m_expectedState, found))
    return;
  const bool integers =
      (m_expectedState == FLOAT && found == INTEGER) || (m_expectedState == FLOAT_VECTOR && found == INTEGER_VECTOR);
  const bool files =
      (m_expectedState == STRING && found == FILE) || (m_expectedState == STRING_VECTOR && found == FILE_VECTOR);
  const bool directories = (m_expectedState == STRING && found == DIRECTORY) ||
                           (m_expectedState == STRING_VECTOR && found == DIRECTORY_VECTOR);
  if (integers)
    parsedReals.assign(parsedInts.begin(), parsedInts.end());
  else if (files)
    parsedStrings = parsedFiles;
  else if (directories)
    parsedStrings = parsedDirectories;
  else
    throwParamError("Parse_err", "unexpected parameter type, expected '%1' but got '%2' for parameter '%3'",
                    getStateName(m_expectedState), getStateName(found), m_currentName);
}

void Parse::parse(const QString& text, ParserCache* cache)
{
  Collector collector(cache);
  QString rest = text;
  collector.parse(rest);
  if (!rest.trimmed().isEmpty())
    throwParamError("Kyb_Parse_err", "unable to parse parameter string, remaining part is: %1", rest);
}

bool Parse::parameterExists(const QString& text, const QString& name)
{
  Collector collector(name, Collector::UNKNOWN);
  return collector.exists(text);
}

} // namespace Kyb
