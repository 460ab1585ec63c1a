#pragma once

#include "parse_global.h"

#include <QString>

#include <vector>

namespace Kyb
{
struct Color;
template <class T>
class BaVec2d;

// The parameter strings of the earlier release that older sessions carry: a
// flat list of typed entries "name%type=value" separated by white space.
// Readers remove the entry they read; writers return one entry each, beginning
// with a blank. Every failure throws ParamError (offset -1).
//
// Type codes: s text, d double, i int, u unsigned, b boolean, c colour,
// v2d 2D vector, and the vectors sv, dv, iv, uv, bv, cv. Values are a quoted
// text "...", a group {a, "b", {c}} or a plain token.
class KYBPARSE_EXPORT V541Parser
{
public:
  V541Parser() = delete;

  static QString getString(QString& text, const QString& name);
  // Values outside a bound by at most 1e-12 come back as the bound.
  static double getDouble(QString& text, const QString& name, double min, double max);
  static int getInt(QString& text, const QString& name, int min, int max);
  static unsigned int getUInt(QString& text, const QString& name, unsigned int min, unsigned int max);
  // Exactly "true" or "false".
  static bool getBool(QString& text, const QString& name);
  // Three or four components 0 to 255; without alpha the colour is opaque.
  static Color getColor(QString& text, const QString& name);
  static BaVec2d<double> getVec2d(QString& text, const QString& name);

  static std::vector<double> getDoubleVector(QString& text, const QString& name, double min, double max,
                                             unsigned int minCount, unsigned int maxCount);
  static std::vector<int> getIntVector(QString& text, const QString& name, int min, int max, unsigned int minCount,
                                       unsigned int maxCount);
  static std::vector<unsigned int> getUIntVector(QString& text, const QString& name, unsigned int min, unsigned int max,
                                                 unsigned int minCount, unsigned int maxCount);
  static std::vector<QString> getStringVector(QString& text, const QString& name, unsigned int minCount,
                                              unsigned int maxCount);
  static std::vector<bool> getBoolVector(QString& text, const QString& name, unsigned int minCount,
                                         unsigned int maxCount);
  static std::vector<Color> getColorVector(QString& text, const QString& name, unsigned int minCount,
                                           unsigned int maxCount);

  // Whether an entry of that name exists, whatever its type code.
  static bool parameterExists(const QString& text, const QString& name);
  // Throws "Unknown parameters: %1" unless only white space is left.
  static void checkEmptyParameters(const QString& text);

  static QString createString(const QString& name, const QString& value);
  static QString createDouble(const QString& name, double value);
  static QString createInt(const QString& name, int value);
  static QString createUInt(const QString& name, unsigned int value);
  static QString createBool(const QString& name, bool value);
  static QString createIntVector(const QString& name, const std::vector<int>& values);
  static QString createUIntVector(const QString& name, const std::vector<unsigned int>& values);
  static QString createDoubleVector(const QString& name, const std::vector<double>& values);
  static QString createStringVector(const QString& name, const std::vector<QString>& values);
  static QString createBoolVector(const QString& name, const std::vector<bool>& values);
};

} // namespace Kyb
