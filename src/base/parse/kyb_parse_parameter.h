#pragma once

#include "parse_global.h"

#include <QLatin1String>
#include <QString>

#include <vector>

namespace Kyb
{
struct Color;
class Font;
template <class T>
class StructVector;
template <class T>
class BaVec2d;
template <class T>
class BaVec3d;
template <class T>
class BaPoint2d;
template <class T>
class BaPoint3d;

// Script parameter text: the "name=value" pieces with which commands receive
// their parameters and scripts record them. Static functions only.
//
// Every writer returns one piece that begins with ", ", so pieces join by plain
// concatenation. Names are inserted unchanged; texts, paths, list entries and
// font families are escaped so that a quote in them cannot end the literal.
class KYBPARSE_EXPORT Parse
{
public:
  class Date;
  class File;

  static constexpr QLatin1String INF_STRING{"INF"};
  static constexpr QLatin1String NAN_STRING{"NaN"};
  static constexpr QLatin1String SELECTION_NAME{"app.selection"};

  Parse() = default;
  Parse& operator=(const Parse&) { return *this; }

  // Installs the message catalogue "KybParse"; once, at library start.
  static void InitLibrary();

  static QString stripBlanks(const QString& text) { return text.trimmed(); }
  // Throws ParamError "unknown parameter: %1" unless the rest a reader left is blank.
  static void checkEmptyParameters(const QString& rest);

  // A double in the form of parameter text: "1.50000000e+00", "NaN", "INF", "-INF".
  static QString toString(double value);
  // The parameter that holds a selection: "data", or "data_<key>" for a non-empty key.
  static QString getSelectionKeyName(const char* key);

  // ---- Writers -----------------------------------------------------------
  static QString createBool(const QString& name, bool value);
  static QString createInt(const QString& name, int value);
  static QString createUInt(const QString& name, unsigned int value);
  static QString createDouble(const QString& name, double value);
  static QString createString(const QString& name, const QString& value);
  static QString createFile(const QString& name, const QString& path);
  static QString createFile(const QString& name, const File& file);
  static QString createDirectory(const QString& name, const QString& path);
  static QString createDate(const QString& name, const Date& date);
  static QString createColor(const QString& name, const Color& color);
  static QString createVec2d(const QString& name, const BaVec2d<double>& vector);
  static QString createVec2dString(const QString& name, const BaVec2d<double>& vector);
  static QString createVec3d(const QString& name, const BaVec3d<double>& vector);
  static QString createVec3dString(const QString& name, const BaVec3d<double>& vector);
  static QString createTuple(const QString& name, const BaVec2d<int>& tuple);
  static QString createTriple(const QString& name, const BaVec3d<int>& triple);
  static QString createPoint2d(const QString& name, const BaPoint2d<double>& point);
  static QString createPoint3d(const QString& name, const BaPoint3d<double>& point);
  static QString createFont(const QString& name, const Font& font);
  // Data of up to 128 bytes are stored as they are, longer data compressed.
  static QString createBinary(const QString& name, const StructVector<unsigned char>& data);

  static QString createBoolVector(const QString& name, const std::vector<bool>& values);
  static QString createIntVector(const QString& name, const std::vector<int>& values);
  static QString createUIntVector(const QString& name, const std::vector<unsigned int>& values);
  static QString createDoubleVector(const QString& name, const std::vector<double>& values);
  static QString createStringVector(const QString& name, const std::vector<QString>& values);
  static QString createFileVector(const QString& name, const std::vector<QString>& paths);
  static QString createDirectoryVector(const QString& name, const std::vector<QString>& paths);
  static QString createDateVector(const QString& name, const std::vector<Date>& dates);
  static QString createColorVector(const QString& name, const std::vector<Color>& colors);
  static QString createVec2dVector(const QString& name, const std::vector<BaVec2d<double>>& vectors);
  static QString createVec3dVector(const QString& name, const std::vector<BaVec3d<double>>& vectors);
  static QString createTupleVector(const QString& name, const std::vector<BaVec2d<int>>& tuples);
  static QString createTripleVector(const QString& name, const std::vector<BaVec3d<int>>& triples);
  static QString createPoint2dVector(const QString& name, const std::vector<BaPoint2d<double>>& points);
  static QString createPoint3dVector(const QString& name, const std::vector<BaPoint3d<double>>& points);
  static QString createBinaryVector(const QString& name, const std::vector<StructVector<unsigned char>>& blocks);

  // A choice among items; the chosen item is given by its index or its value.
  // An index out of range or a value that is not an item is a programming error.
  static QString createList(const QString& name, unsigned int index, const std::vector<QString>& items);
  static QString createList(const QString& name, const QString& value, const std::vector<QString>& items);
  // Items 3 to 8 take part only when they are not empty.
  static QString createList(const QString& name, unsigned int index, const QString& item1, const QString& item2,
                            const QString& item3 = QString(), const QString& item4 = QString(),
                            const QString& item5 = QString(), const QString& item6 = QString(),
                            const QString& item7 = QString(), const QString& item8 = QString());
  static QString createListVector(const QString& name, const std::vector<QString>& values,
                                  const std::vector<QString>& items);
  static QString createListVector(const QString& name, const std::vector<unsigned int>& indices,
                                  const std::vector<QString>& items);

  // The application's current selection for a key (see GetSelectionInterface),
  // or the placeholder "[SELECTION]" while asking the application is disabled.
  static QString createSelection(const char* key);
  static QString createSelection() { return createSelection(""); }
  static QString createSelectionVector(const char* key, const std::vector<QString>& items);
  static QString createSelectionVector(const std::vector<QString>& items)
  {
    return createSelectionVector(nullptr, items);
  }

  // A bare list literal of texts, without comma and name: "['a', 'b']".
  static QString createVector(const std::vector<QString>& items);
  static QString createVector(const QString& text);
  // ", name=expression", the expression inserted as it is (a script variable).
  static QString createVarStringVector(const QString& name, const QString& expression);

  // ---- Typed getters -------------------------------------------------------
  // Each reads the parameter of that name from the text, checks its kind, cuts
  // it out of the text and then checks count, size and range; every failure
  // throws ParamError. A missing parameter is an error: test optional ones with
  // parameterExists first. Strings, files and directories come without escapes.
  static bool getBool(QString& text, const QString& name);
  static int getInt(QString& text, const QString& name, int min, int max);
  static unsigned int getUInt(QString& text, const QString& name, unsigned int min, unsigned int max);
  static double getDouble(QString& text, const QString& name, double min, double max);
  static QString getString(QString& text, const QString& name);
  static QString getFile(QString& text, const QString& name);
  static void getFile(QString& text, const QString& name, File* file);
  static QString getDirectory(QString& text, const QString& name);
  static Date getDate(QString& text, const QString& name);
  static Color getColor(QString& text, const QString& name);
  static BaVec2d<double> getVec2d(QString& text, const QString& name);
  static BaVec2d<double> getVec2dFromString(QString& text, const QString& name);
  static BaVec3d<double> getVec3d(QString& text, const QString& name);
  static BaVec3d<double> getVec3dFromString(QString& text, const QString& name);
  static BaVec2d<int> getTuple(QString& text, const QString& name);
  static BaVec3d<int> getTriple(QString& text, const QString& name);
  static BaPoint2d<double> getPoint2d(QString& text, const QString& name);
  static BaPoint3d<double> getPoint3d(QString& text, const QString& name);
  static Font getFont(QString& text, const QString& name);
  // Replaces the data by the decoded block.
  static void getBinary(QString& text, const QString& name, StructVector<unsigned char>* data);

  static std::vector<bool> getBoolVector(QString& text, const QString& name, unsigned int minCount,
                                         unsigned int maxCount);
  static std::vector<int> getIntVector(QString& text, const QString& name, int min, int max, unsigned int minCount,
                                       unsigned int maxCount);
  static std::vector<unsigned int> getUIntVector(QString& text, const QString& name, unsigned int min, unsigned int max,
                                                 unsigned int minCount, unsigned int maxCount);
  static std::vector<double> getDoubleVector(QString& text, const QString& name, double min, double max,
                                             unsigned int minCount, unsigned int maxCount);
  static std::vector<QString> getStringVector(QString& text, const QString& name, unsigned int minCount,
                                              unsigned int maxCount);
  static std::vector<QString> getFileVector(QString& text, const QString& name, unsigned int minCount,
                                            unsigned int maxCount);
  static std::vector<QString> getDirectoryVector(QString& text, const QString& name, unsigned int minCount,
                                                 unsigned int maxCount);
  static std::vector<Date> getDateVector(QString& text, const QString& name, unsigned int minCount,
                                         unsigned int maxCount);
  static std::vector<Color> getColorVector(QString& text, const QString& name, unsigned int minCount,
                                           unsigned int maxCount);
  static std::vector<BaVec2d<double>> getVec2dVector(QString& text, const QString& name, unsigned int minCount,
                                                     unsigned int maxCount);
  static std::vector<BaVec3d<double>> getVec3dVector(QString& text, const QString& name, unsigned int minCount,
                                                     unsigned int maxCount);
  static std::vector<BaVec2d<int>> getTupleVector(QString& text, const QString& name, unsigned int minCount,
                                                  unsigned int maxCount);
  static std::vector<BaVec3d<int>> getTripleVector(QString& text, const QString& name, unsigned int minCount,
                                                   unsigned int maxCount);
  static std::vector<BaPoint2d<double>> getPoint2dVector(QString& text, const QString& name, unsigned int minCount,
                                                         unsigned int maxCount);
  static std::vector<BaPoint3d<double>> getPoint3dVector(QString& text, const QString& name, unsigned int minCount,
                                                         unsigned int maxCount);
  // Appends each decoded block; the blocks before a corrupt one stay appended.
  static void getBinaryVector(QString& text, const QString& name, std::vector<std::vector<unsigned char>>* blocks,
                              unsigned int minCount, unsigned int maxCount);

  // The index of the chosen entry among the caller's items; the entry must be
  // one of the text's own items as well.
  static unsigned int getList(QString& text, const QString& name, const std::vector<QString>& items);
  // Items 3 to 8 take part only when they are not empty.
  static unsigned int getList(QString& text, const QString& name, const QString& item1, const QString& item2,
                              const QString& item3 = QString(), const QString& item4 = QString(),
                              const QString& item5 = QString(), const QString& item6 = QString(),
                              const QString& item7 = QString(), const QString& item8 = QString());
  // The chosen entry unchecked; items receives the text's items.
  static QString getList(QString& text, const QString& name, std::vector<QString>* items);
  static std::vector<unsigned int> getListVector(QString& text, const QString& name, const std::vector<QString>& items,
                                                 unsigned int minCount, unsigned int maxCount);
  static std::vector<QString> getListVector(QString& text, const QString& name, std::vector<QString>* items);

  // Selections: the names under "data" or "data_<key>" (getSelectionKeyName).
  static bool selectionExists(const QString& text, const char* key);
  // Exactly one selected name.
  static QString getSelection(QString& text, const char* key, bool unused = false);
  static std::vector<QString> getSelectionVector(QString& text, const char* key, bool unused = false);

  // The strings of a string-vector literal ("['a', 'b']" or "'a'"); empty for anything else.
  static std::vector<QString> decomposeVector(QString value);

  // A font as the parameters prefix_family, _size, _style, _underline and
  // _strikeout; reading sets only the members whose parameter is present.
  static void createFromParameterString(QString& text, const QString& prefix, Font* font);
  static QString getParameterString(const QString& prefix, const Font& font);
  // ---- end of typed getters -----------------------------------------------

  // ---- Readers of parameter text -----------------------------------------
  // (declared by the grammar's side below)

  // Reads every parameter of the text into the cache; throws ParamError on a
  // syntax error or an unread rest. Parameters read before a failure stay.
  static void parse(const QString& text, class ParserCache* cache);
  // Whether a parameter of that name is read completely before the text ends
  // or the grammar fails.
  static bool parameterExists(const QString& text, const QString& name);
};

} // namespace Kyb
