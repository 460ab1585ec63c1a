#pragma once

#include "parse_global.h"

#include "kyb_color.h"
#include "kyb_font.h"
#include "kyb_parse_types.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"

#include <QtCore/QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kyb
{
class ParserCache;

// Receives what the parameter grammar reads. In collect mode every parameter
// becomes an element of a ParserCache; in find mode only the values of the
// sought parameter are gathered, and the parse stops when it is complete.
class KYBPARSE_EXPORT Collector
{
public:
  // Kind of a parsed value; the codes are part of the messages' contract.
  enum State_t : int
  {
    UNKNOWN = 0,
    BOOLEAN = 1,
    INTEGER = 2,
    FLOAT = 3,
    STRING = 4,
    FILE = 5,
    DIRECTORY = 6,
    DATE = 7,
    COLOR = 8,
    VEC2D = 9,
    VEC3D = 10,
    TUPLE = 11,
    TRIPLE = 12,
    POINT2D = 13,
    POINT3D = 14,
    FONT = 15,
    BINARY = 16,
    LIST = 17,
    LIST_VECTOR = 18,
    EMPTY_VECTOR = 19,
    BOOLEAN_VECTOR = 20,
    INTEGER_VECTOR = 21,
    FLOAT_VECTOR = 22,
    STRING_VECTOR = 23,
    FILE_VECTOR = 24,
    DIRECTORY_VECTOR = 25,
    DATE_VECTOR = 26,
    COLOR_VECTOR = 27,
    VEC2D_VECTOR = 28,
    VEC3D_VECTOR = 29,
    TUPLE_VECTOR = 30,
    TRIPLE_VECTOR = 31,
    POINT2D_VECTOR = 32,
    POINT3D_VECTOR = 33,
    BINARY_VECTOR = 34,
    SELECTION = 35,
  };

  // Code of a failed expectation of the grammar.
  enum Error_t : int
  {
    NO_ERROR = 0,
    BOOLEAN_EXPECTED = 1,
    STRING_EXPECTED = 2,
    INTEGER_EXPECTED = 3,
    REAL_EXPECTED = 4,
    FILE_EXPECTED = 5,
    DIRECTORY_EXPECTED = 6,
    DATE_EXPECTED = 7,
    COLOR_EXPECTED = 8,
    VEC2D_EXPECTED = 9,
    VEC3D_EXPECTED = 10,
    TUPLE_EXPECTED = 11,
    TRIPLE_EXPECTED = 12,
    POINT2D_EXPECTED = 13,
    POINT3D_EXPECTED = 14,
    BINARY_EXPECTED = 15,
    VECTOR_DELIMITER_EXPECTED = 16,
    ASSIGNMENT_EXPECTED = 17,
    ILLEGAL_VALUE_FORMAT = 18,
    ILLEGAL_PARAMETER_FORMAT = 19,
  };

  // Thrown in find mode when the sought parameter is complete.
  struct FoundException
  {};

  // Collect mode: every parameter goes to the cache, which is not owned.
  explicit Collector(ParserCache* cache);
  // Find mode for one name; an empty name gathers every parameter.
  Collector(const QString& name, State_t expected);
  ~Collector();
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  // Translated name of a value kind; empty for an unknown code.
  static QString getStateName(int state);
  // Translated message of an error code; code 0 names the sought parameter.
  static QString getErrorMessage(int error, const QString& name, bool rangeRecorded);

  // The pass. Collect mode: every parameter goes to the cache and the text
  // becomes its unread rest. Find mode: the sought parameter is checked
  // against the expected kind, converted where allowed and cut out of the
  // text; failures throw ParamError and leave the text unchanged.
  void parse(QString& text);
  // Whether the sought parameter is read completely; the text stays as it is.
  bool exists(const QString& text);

  // Grammar actions. Texts arrive as UTF-8 byte ranges of the parsed buffer.
  void setState(State_t state);
  void addBool(bool value);
  void addInt(std::int64_t value);
  void addDouble(double value);
  void addString(std::string_view quoted);
  void addFile(std::string_view quoted);
  void addDirectory(std::string_view quoted);
  void setTypeDescription(std::string_view quoted);
  void setTypePattern(std::string_view quoted);
  void addFileType();
  void addCompositeInt(int value);
  void addCompositeReal(double value);
  void addFontFamily(std::string_view quoted);
  void addDate();
  void addColor();
  void addVec2d();
  void addVec3d();
  void addTuple();
  void addTriple();
  void addPoint2d();
  void addPoint3d();
  void addFont();
  void addBinary(std::string_view base64);
  void addChosenEntry(std::string_view quoted);
  void addAdmissibleEntry(std::string_view quoted);
  void setName(std::string_view name);
  // Byte offsets into the parsed buffer, from the comma or name to the value's end.
  void setParameterRange(qsizetype begin, qsizetype end);
  void endParameter();
  void setError(Error_t error);

  bool isCollecting() const { return m_collecting; }
  bool isStoring() const { return m_storing; }
  const QString& getCurrentName() const { return m_currentName; }
  State_t getCurrentState() const { return m_currentState; }
  State_t getExpectedState() const { return m_expectedState; }
  Error_t getErrorCode() const { return m_errorCode; }
  bool hasParameterRange() const { return m_parameterBegin >= 0; }
  qsizetype getParameterBegin() const { return m_parameterBegin; }
  qsizetype getParameterEnd() const { return m_parameterEnd; }

  // Values read, public for the readers that take them after a pass.
  // Texts keep their escapes, except the file types.
  std::vector<bool> parsedBools;
  // Integers span the signed and the unsigned 32-bit range.
  std::vector<std::int64_t> parsedInts;
  std::vector<double> parsedReals;
  std::vector<QString> parsedStrings;
  std::vector<QString> parsedFiles;
  std::vector<QString> parsedDirectories;
  std::vector<std::pair<QString, QString>> parsedFileTypes;
  std::vector<Parse::Date> parsedDates;
  std::vector<Color> parsedColors;
  std::vector<BaVec2d<double>> parsedVec2ds;
  std::vector<BaVec3d<double>> parsedVec3ds;
  std::vector<BaVec2d<int>> parsedTuples;
  std::vector<BaVec3d<int>> parsedTriples;
  std::vector<BaPoint2d<double>> parsedPoint2ds;
  std::vector<BaPoint3d<double>> parsedPoint3ds;
  std::vector<Font> parsedFonts;
  std::vector<std::string> parsedBinaries;
  std::vector<QString> chosenEntries;
  std::vector<QString> admissibleEntries;

private:
  // Numbers and the family of the composite value being read, gathered
  // whether storing or not and emptied by the value's add action.
  std::vector<int> m_compositeInts;
  std::vector<double> m_compositeReals;
  std::vector<QString> m_compositeTexts;
  QString m_typeDescription;
  QString m_typePattern;
  QString m_currentName;
  bool m_storing;
  const bool m_collecting;
  State_t m_currentState = UNKNOWN;
  State_t m_expectedState = UNKNOWN;
  Error_t m_errorCode = NO_ERROR;
  qsizetype m_parameterBegin = -1;
  qsizetype m_parameterEnd = -1;
  ParserCache* const m_targetCache;

  struct Run;
  Run run(const QByteArray& buffer);
  void storeElement();
  void acceptFoundState();
  void clearComposite();
  // Checks the component counts of a composite value and builds it while storing.
  template <typename Build>
  void finishComposite(std::size_t ints, std::size_t reals, std::size_t texts, const char* formatError, Build build);
};

} // namespace Kyb
