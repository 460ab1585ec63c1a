#include "kyb_collector.h"

#include "kyb_param_error.h"
#include "kyb_parse_checks.h"
#include "kyb_parser_cache.h"

#include "kyb_text_tools.h"
#include "kyb_translator.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace Kyb
{
namespace
{
QString fromUtf8(std::string_view text)
{
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The text between the quotes of a quoted token.
QString quotedContent(std::string_view quoted)
{
  if (quoted.size() > 1)
    quoted = quoted.substr(1, quoted.size() - 2);
  return fromUtf8(quoted);
}

// The entries in a vector of their own size, the list emptied: its grown
// buffer serves the next value instead of growing anew for each.
template <typename T>
std::vector<T> takeAll(std::vector<T>& list)
{
  std::vector<T> entries(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  list.clear();
  return entries;
}
} // namespace

Collector::Collector(ParserCache* cache) : m_storing(true), m_collecting(true), m_targetCache(cache) {}

Collector::Collector(const QString& name, State_t expected)
    : m_currentName(name),
      m_storing(false),
      m_collecting(false),
      m_expectedState(expected),
      m_targetCache(nullptr)
{}

Collector::~Collector() = default;

QString Collector::getStateName(int state)
{
  return getParseKindName(state);
}

QString Collector::getErrorMessage(int error, const QString& name, bool rangeRecorded)
{
  static const char* const messages[] = {
      nullptr,
      QT_TRANSLATE_NOOP("Parser_err", "boolean expected"),
      QT_TRANSLATE_NOOP("Parser_err", "string expected"),
      QT_TRANSLATE_NOOP("Parser_err", "integer expected"),
      QT_TRANSLATE_NOOP("Parser_err", "real expected"),
      QT_TRANSLATE_NOOP("Parser_err", "file expected"),
      QT_TRANSLATE_NOOP("Parser_err", "directory expected"),
      QT_TRANSLATE_NOOP("Parser_err", "date expected"),
      QT_TRANSLATE_NOOP("Parser_err", "color expected"),
      QT_TRANSLATE_NOOP("Parser_err", "vec2d expected"),
      QT_TRANSLATE_NOOP("Parser_err", "vec3d expected"),
      QT_TRANSLATE_NOOP("Parser_err", "tuple expected"),
      QT_TRANSLATE_NOOP("Parser_err", "triple expected"),
      QT_TRANSLATE_NOOP("Parser_err", "point2d expected"),
      QT_TRANSLATE_NOOP("Parser_err", "point3d expected"),
      QT_TRANSLATE_NOOP("Parser_err", "binary expected"),
      QT_TRANSLATE_NOOP("Parser_err", "vector delimited expected"),
      QT_TRANSLATE_NOOP("Parser_err", "assignment expected"),
      QT_TRANSLATE_NOOP("Parser_err", "illegal parameter value format"),
      QT_TRANSLATE_NOOP("Parser_err", "illegal parameter format"),
  };
  if (error > 0 && error < static_cast<int>(std::size(messages)))
    return translate("Parser_err", messages[error]);
  if (rangeRecorded)
    return translate("Parser_err", "unknown error");
  return translate("Parser_err", "parameter not found: %1").arg(name);
}

void Collector::setState(State_t state)
{
  if (m_storing)
    m_currentState = state;
}

void Collector::addBool(bool value)
{
  if (m_storing)
    parsedBools.push_back(value);
}

void Collector::addInt(std::int64_t value)
{
  if (m_storing)
    parsedInts.push_back(value);
}

void Collector::addDouble(double value)
{
  if (m_storing)
    parsedReals.push_back(value);
}

void Collector::addString(std::string_view quoted)
{
  if (m_storing)
    parsedStrings.push_back(quotedContent(quoted));
}

void Collector::addFile(std::string_view quoted)
{
  if (m_storing)
    parsedFiles.push_back(quotedContent(quoted));
}

void Collector::addDirectory(std::string_view quoted)
{
  if (m_storing)
    parsedDirectories.push_back(quotedContent(quoted));
}

void Collector::setTypeDescription(std::string_view quoted)
{
  if (m_storing)
    m_typeDescription = quotedContent(quoted);
}

void Collector::setTypePattern(std::string_view quoted)
{
  if (m_storing)
    m_typePattern = quotedContent(quoted);
}

void Collector::addFileType()
{
  if (m_storing)
    parsedFileTypes.emplace_back(unquotePythonString(m_typeDescription), unquotePythonString(m_typePattern));
  m_typeDescription.clear();
  m_typePattern.clear();
}

void Collector::addCompositeInt(int value)
{
  m_compositeInts.push_back(value);
}

void Collector::addCompositeReal(double value)
{
  m_compositeReals.push_back(value);
}

void Collector::addFontFamily(std::string_view quoted)
{
  // Families are written escaped, so that a quote in one cannot end the text.
  m_compositeTexts.push_back(unquotePythonString(quotedContent(quoted)));
}

void Collector::clearComposite()
{
  m_compositeInts.clear();
  m_compositeReals.clear();
  m_compositeTexts.clear();
}

template <typename Build>
void Collector::finishComposite(std::size_t ints, std::size_t reals, std::size_t texts, const char* formatError,
                                Build build)
{
  // Components of a value never reach the next one, whether storing or not.
  struct ClearGuard
  {
    Collector& collector;
    ~ClearGuard() { collector.clearComposite(); }
  } guard{*this};
  if (!m_storing)
    return;
  if (m_compositeInts.size() != ints || m_compositeReals.size() != reals || m_compositeTexts.size() != texts)
    throwParamError("Parse_err", formatError);
  build(m_compositeInts, m_compositeReals);
}

void Collector::addDate()
{
  finishComposite(3, 0, 0, "illegal date format", [this](const auto& ints, const auto&) {
    const int year = checkRange(ints[2], 0, INT_MAX);
    const int month = checkRange(ints[1], 1, 12);
    const int day = checkRange(ints[0], 1, 31);
    parsedDates.emplace_back(day, month, year);
  });
}

void Collector::addColor()
{
  finishComposite(4, 0, 0, "unexpected color format", [this](const auto& ints, const auto&) {
    const int alpha = checkRange(ints[3], 0, 255);
    const int blue = checkRange(ints[2], 0, 255);
    const int green = checkRange(ints[1], 0, 255);
    const int red = checkRange(ints[0], 0, 255);
    parsedColors.emplace_back(red, green, blue, alpha);
  });
}

void Collector::addVec2d()
{
  finishComposite(0, 2, 0, "unexpected vec2d format",
                  [this](const auto&, const auto& reals) { parsedVec2ds.emplace_back(reals[0], reals[1]); });
}

void Collector::addVec3d()
{
  finishComposite(0, 3, 0, "unexpected vec3d format",
                  [this](const auto&, const auto& reals) { parsedVec3ds.emplace_back(reals[0], reals[1], reals[2]); });
}

void Collector::addTuple()
{
  finishComposite(2, 0, 0, "unexpected tuple format",
                  [this](const auto& ints, const auto&) { parsedTuples.emplace_back(ints[0], ints[1]); });
}

void Collector::addTriple()
{
  finishComposite(3, 0, 0, "unexpected triple format",
                  [this](const auto& ints, const auto&) { parsedTriples.emplace_back(ints[0], ints[1], ints[2]); });
}

void Collector::addPoint2d()
{
  finishComposite(1, 2, 0, "unexpected point2d format", [this](const auto& ints, const auto& reals) {
    parsedPoint2ds.emplace_back(reals[0], reals[1], ints[0]);
  });
}

void Collector::addPoint3d()
{
  finishComposite(1, 3, 0, "unexpected point3d format", [this](const auto& ints, const auto& reals) {
    parsedPoint3ds.emplace_back(reals[0], reals[1], reals[2], ints[0]);
  });
}

void Collector::addFont()
{
  finishComposite(1, 1, 1, "unexpected font format", [this](const auto& ints, const auto& reals) {
    parsedFonts.emplace_back(m_compositeTexts[0], reals[0], static_cast<std::uint32_t>(ints[0]));
  });
}

void Collector::addBinary(std::string_view base64)
{
  if (m_storing)
    parsedBinaries.emplace_back(base64);
}

void Collector::addChosenEntry(std::string_view quoted)
{
  // Entries are written escaped, so that a quote in one cannot end the text.
  if (m_storing && quoted.size() > 1)
    chosenEntries.push_back(unquotePythonString(quotedContent(quoted)).trimmed());
}

void Collector::addAdmissibleEntry(std::string_view quoted)
{
  if (m_storing && quoted.size() > 1)
    admissibleEntries.push_back(unquotePythonString(quotedContent(quoted)).trimmed());
}

void Collector::setName(std::string_view name)
{
  const QString text = fromUtf8(name);
  if (m_collecting)
    m_currentName = text;
  else
    m_storing = m_currentName.isEmpty() || text == m_currentName;
}

void Collector::setParameterRange(qsizetype begin, qsizetype end)
{
  if (!m_storing)
    return;
  m_parameterBegin = begin;
  m_parameterEnd = end;
}

void Collector::endParameter()
{
  if (m_collecting)
    storeElement();
  else if (m_storing && !m_currentName.isEmpty())
    throw FoundException();
}

void Collector::setError(Error_t error)
{
  m_errorCode = error;
}

namespace
{
template <typename T>
void storeFirst(ParserCache& cache, const QString& name, std::vector<T>& list)
{
  cache.add(name, T(list.front()));
  list.clear();
}

// Integers that all fit a signed 32-bit int are stored as int, the others
// (above its range) as 64-bit values that only the real getters take.
bool fitInt(const std::vector<std::int64_t>& values)
{
  return std::all_of(values.begin(), values.end(), [](std::int64_t value) { return value <= INT_MAX; });
}

void storeInteger(ParserCache& cache, const QString& name, std::vector<std::int64_t>& list)
{
  if (fitInt(list))
    cache.add(name, int(list.front()));
  else
    cache.add(name, list.front());
  list.clear();
}

void storeIntegers(ParserCache& cache, const QString& name, std::vector<std::int64_t>& list)
{
  if (fitInt(list))
    cache.add(name, std::vector<int>(list.begin(), list.end()));
  else
    cache.add(name, takeAll(list));
  list.clear();
}

template <typename T>
void storeAll(ParserCache& cache, const QString& name, std::vector<T>& list)
{
  cache.add(name, takeAll(list));
}
} // namespace

void Collector::storeElement()
{
  ParserCache& cache = *m_targetCache;
  const QString& name = m_currentName;
  switch (m_currentState)
  {
  case BOOLEAN:
    return storeFirst(cache, name, parsedBools);
  case INTEGER:
    return storeInteger(cache, name, parsedInts);
  case FLOAT:
    return storeFirst(cache, name, parsedReals);
  case STRING:
    return storeFirst(cache, name, parsedStrings);
  case FILE:
    return storeFirst(cache, name, parsedFiles);
  case DIRECTORY:
    return storeFirst(cache, name, parsedDirectories);
  case DATE:
    return storeFirst(cache, name, parsedDates);
  case COLOR:
    return storeFirst(cache, name, parsedColors);
  case VEC2D:
    return storeFirst(cache, name, parsedVec2ds);
  case VEC3D:
    return storeFirst(cache, name, parsedVec3ds);
  case TUPLE:
    return storeFirst(cache, name, parsedTuples);
  case TRIPLE:
    return storeFirst(cache, name, parsedTriples);
  case POINT2D:
    return storeFirst(cache, name, parsedPoint2ds);
  case POINT3D:
    return storeFirst(cache, name, parsedPoint3ds);
  case FONT:
    return storeFirst(cache, name, parsedFonts);
  case BINARY:
    return storeFirst(cache, name, parsedBinaries);
  case LIST:
    cache.add(name, ParserCache::ListParameter{chosenEntries.front(), takeAll(admissibleEntries)});
    chosenEntries.clear();
    return;
  case LIST_VECTOR:
    cache.add(name, ParserCache::ListVector{takeAll(chosenEntries), takeAll(admissibleEntries)});
    return;
  case EMPTY_VECTOR:
    return cache.add(name, ParserCache::EmptyVector());
  case BOOLEAN_VECTOR:
    return storeAll(cache, name, parsedBools);
  case INTEGER_VECTOR:
    return storeIntegers(cache, name, parsedInts);
  case FLOAT_VECTOR:
    return storeAll(cache, name, parsedReals);
  case STRING_VECTOR:
    return storeAll(cache, name, parsedStrings);
  case FILE_VECTOR:
    return storeAll(cache, name, parsedFiles);
  case DIRECTORY_VECTOR:
    return storeAll(cache, name, parsedDirectories);
  case DATE_VECTOR:
    return storeAll(cache, name, parsedDates);
  case COLOR_VECTOR:
    return storeAll(cache, name, parsedColors);
  case VEC2D_VECTOR:
    return storeAll(cache, name, parsedVec2ds);
  case VEC3D_VECTOR:
    return storeAll(cache, name, parsedVec3ds);
  case TUPLE_VECTOR:
    return storeAll(cache, name, parsedTuples);
  case TRIPLE_VECTOR:
    return storeAll(cache, name, parsedTriples);
  case POINT2D_VECTOR:
    return storeAll(cache, name, parsedPoint2ds);
  case POINT3D_VECTOR:
    return storeAll(cache, name, parsedPoint3ds);
  case BINARY_VECTOR:
    return storeAll(cache, name, parsedBinaries);
  case UNKNOWN:
  case SELECTION:
    return;
  }
}

} // namespace Kyb
