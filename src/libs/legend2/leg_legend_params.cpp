// Parameter texts of legends, their constraints and their data.

#include "leg_legend.h"

#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <algorithm>

namespace Kyb::Legend2
{
using Kyb::Parse;
using Kyb::V541Parser;

// ---- Constraints

QString Constraints::getParameterString() const
{
  const std::vector<QString> modes = getAutoModeList();
  return Parse::createList(PARAM_MAX_AUTO_MODE, m_max_auto_type, modes) +
         Parse::createDouble(PARAM_MAX_AUTO_MIN, m_max_auto_min) +
         Parse::createDouble(PARAM_MAX_AUTO_MAX, m_max_auto_max) +
         Parse::createList(PARAM_MIN_AUTO_MODE, m_min_auto_type, modes) +
         Parse::createDouble(PARAM_MIN_AUTO_MIN, m_min_auto_min) +
         Parse::createDouble(PARAM_MIN_AUTO_MAX, m_min_auto_max);
}

void Constraints::createFromParameterString(QString& text)
{
  const std::vector<QString> modes = getAutoModeList();
  const auto readType = [&](const char* oldKey, const char* key, Auto_t* type) {
    if (Parse::parameterExists(text, oldKey))
      *type = Auto_t(Parse::getUInt(text, oldKey, 0, 2));
    if (Parse::parameterExists(text, key))
      *type = Auto_t(Parse::getList(text, key, modes));
  };
  const auto readValue = [&](const char* key, double* value) {
    if (Parse::parameterExists(text, key))
      *value = Parse::getDouble(text, key, -MAX_LEGEND, MAX_LEGEND);
  };
  readType(OLD_PARAM_MAX_AUTO_TYPE, PARAM_MAX_AUTO_MODE, &m_max_auto_type);
  readValue(PARAM_MAX_AUTO_MIN, &m_max_auto_min);
  readValue(PARAM_MAX_AUTO_MAX, &m_max_auto_max);
  readType(OLD_PARAM_MIN_AUTO_TYPE, PARAM_MIN_AUTO_MODE, &m_min_auto_type);
  readValue(PARAM_MIN_AUTO_MIN, &m_min_auto_min);
  readValue(PARAM_MIN_AUTO_MAX, &m_min_auto_max);
}

void Constraints::createFromV541ParameterString(QString& text)
{
  const auto readType = [&](const char* key, Auto_t* type) {
    if (V541Parser::parameterExists(text, key))
      *type = Auto_t(V541Parser::getUInt(text, key, 0, 2));
  };
  const auto readValue = [&](const char* key, double* value) {
    if (V541Parser::parameterExists(text, key))
      *value = V541Parser::getDouble(text, key, -MAX_LEGEND, MAX_LEGEND);
  };
  readType(OLD_PARAM_MAX_AUTO_TYPE, &m_max_auto_type);
  readValue(PARAM_MAX_AUTO_MIN, &m_max_auto_min);
  readValue(PARAM_MAX_AUTO_MAX, &m_max_auto_max);
  readType(OLD_PARAM_MIN_AUTO_TYPE, &m_min_auto_type);
  readValue(PARAM_MIN_AUTO_MIN, &m_min_auto_min);
  readValue(PARAM_MIN_AUTO_MAX, &m_min_auto_max);
}

// ---- Data

QString Data::getParameterString() const
{
  return Parse::createDouble(PARAM_MIN, m_dynamic_minimum) + Parse::createDouble(PARAM_MAX, m_dynamic_maximum) +
         Parse::createDouble(PARAM_AVERAGE, m_average) + Parse::createDouble(PARAM_SIGMA, m_sigma_value);
}

template <class Parser>
void Data::readParameters(QString& text)
{
  const auto readValue = [&](const char* key, double* value) {
    if (Parser::parameterExists(text, key))
      *value = Parser::getDouble(text, key, -MAX_LEGEND, MAX_LEGEND);
  };
  readValue(PARAM_MIN, &m_dynamic_minimum);
  readValue(PARAM_MAX, &m_dynamic_maximum);
  readValue(PARAM_AVERAGE, &m_average);
  readValue(PARAM_SIGMA, &m_sigma_value);
  if (Parser::parameterExists(text, PARAM_MIN_DIGITS))
    Parser::getInt(text, PARAM_MIN_DIGITS, -1, MAX_DIGITS);
}

void Data::createFromParameterString(QString& text)
{
  readParameters<Parse>(text);
}

void Data::createFromV541ParameterString(QString& text)
{
  readParameters<V541Parser>(text);
}

// ---- Legend

QString Legend::getParameterString() const
{
  QString text = Parse::createString(PARAM_TEMPLATE_NAME, m_template_name) +
                 Parse::createList(PARAM_COLOR_MODE, m_color_mode, getColorModeList()) +
                 Parse::createList(PARAM_SCALE_MODE, m_scale_mode, getScaleModeList()) +
                 Parse::createBool(PARAM_USE_SIGMA, m_use_sigma) + Parse::createUInt(PARAM_SIGMA, m_sigma) +
                 // Clamped like the reader's range, so that every written text reads back.
                 Parse::createDouble(PARAM_MIN, std::clamp(m_fixed_minimum, -MAX_LEGEND, MAX_LEGEND)) +
                 Parse::createDouble(PARAM_MAX, std::clamp(m_fixed_maximum, -MAX_LEGEND, MAX_LEGEND)) +
                 Parse::createInt(PARAM_DIGITS, m_digits) + Parse::createInt(PARAM_MAX_TICKS, m_max_ticks);
  if (m_unit)
    text += Parse::createString(PARAM_UNIT, Kyb::Unit::getID(m_unit)) +
            Parse::createUInt(PARAM_ACT_UNIT, unsigned(m_active_unit));
  else
    text += Parse::createString(PARAM_UNIT_NAME, m_unit_name);
  text += Parse::createBool(PARAM_USE_EXTREMA, m_use_extrema_colors) +
          Parse::createColor(PARAM_COLOR_MAX, m_max_color) + Parse::createColor(PARAM_COLOR_MIN, m_min_color) +
          Parse::createBool(PARAM_COLOR_MAX_VALID, m_max_color_valid) +
          Parse::createBool(PARAM_COLOR_MIN_VALID, m_min_color_valid) +
          Parse::createColor(PARAM_COL_UNCOMP, m_uncomputed_color) +
          Parse::createBool(PARAM_COL_UNCOMP_VALID, m_uncomputed_color_valid);
  return text + m_constraints.getParameterString() + m_lut.getParameterString();
}

void Legend::applyExtremaMode(unsigned int mode)
{
  if (mode == 0)
  {
    m_use_extrema_colors = false;
    m_min_color_valid = m_max_color_valid = true;
  }
  else if (mode <= 2)
  {
    m_use_extrema_colors = true;
    m_min_color_valid = m_max_color_valid = mode == 2;
  }
}

void Legend::applyOldReadingRules(bool autoscale, bool inverse)
{
  m_scale_mode = !autoscale ? ScaleFixed : (m_constraints.hasAutomaticEnds() ? ScaleAutomatic : ScaleConstraints);
  if (inverse)
    m_lut.invertColors();
}

// The keys both syntaxes share, from "legend_use_sigma" to "legend_color_uncomp_valid".
template <class Parser>
void Legend::readCommonParameters(QString& text)
{
  const auto has = [&text](const char* key) { return Parser::parameterExists(text, key); };
  if (has(PARAM_USE_SIGMA))
    m_use_sigma = Parser::getBool(text, PARAM_USE_SIGMA);
  if (has(PARAM_SIGMA))
    m_sigma = Parser::getUInt(text, PARAM_SIGMA, 0, MAX_TICKS);
  if (has(PARAM_MIN))
    m_fixed_minimum = Parser::getDouble(text, PARAM_MIN, -MAX_LEGEND, MAX_LEGEND);
  if (has(PARAM_MAX))
    m_fixed_maximum = Parser::getDouble(text, PARAM_MAX, -MAX_LEGEND, MAX_LEGEND);
  if (has(OLD_PARAM_DIGITS))
  {
    const int digits = Parser::getInt(text, OLD_PARAM_DIGITS, -1, MAX_DIGITS);
    m_digits = digits == 0 ? -1 : digits;
  }
  if (has(PARAM_DIGITS))
    m_digits = Parser::getInt(text, PARAM_DIGITS, -1, MAX_DIGITS);
  // Read as int so that the automatic -1 reads back; unsigned texts stay readable.
  if (has(PARAM_MAX_TICKS))
    m_max_ticks = Parser::getInt(text, PARAM_MAX_TICKS, -1, int(MAX_TICKS));
  if (has(PARAM_UNIT))
  {
    bool known = false;
    m_unit = Kyb::Unit::getUnit(Parser::getString(text, PARAM_UNIT), &known);
    m_unit_name.clear();
    if (!known)
      throw Kyb::ParamError(Kyb::translate("Legend_err", "unknown unit id"), -1);
  }
  if (has(PARAM_ACT_UNIT))
    m_active_unit = Kyb::Unit::Units_t(Parser::getUInt(text, PARAM_ACT_UNIT, 0, MAX_TICKS));
  if (has(PARAM_UNIT_NAME))
  {
    m_unit_name = Parser::getString(text, PARAM_UNIT_NAME);
    m_unit = nullptr;
  }
  if (has(PARAM_COLOR_MIN))
    m_min_color = Parser::getColor(text, PARAM_COLOR_MIN);
  if (has(PARAM_COLOR_MAX))
    m_max_color = Parser::getColor(text, PARAM_COLOR_MAX);
  if (has(PARAM_COLOR_MIN_VALID))
    m_min_color_valid = Parser::getBool(text, PARAM_COLOR_MIN_VALID);
  if (has(PARAM_COLOR_MAX_VALID))
    m_max_color_valid = Parser::getBool(text, PARAM_COLOR_MAX_VALID);
  if (has(PARAM_USE_EXTREMA))
    m_use_extrema_colors = Parser::getBool(text, PARAM_USE_EXTREMA);
  if (has(OLD_PARAM_EXTREMA))
    applyExtremaMode(Parser::getUInt(text, OLD_PARAM_EXTREMA, 0, 2));
  if (has(PARAM_COL_UNCOMP))
    m_uncomputed_color = Parser::getColor(text, PARAM_COL_UNCOMP);
  if (has(PARAM_COL_UNCOMP_VALID))
    m_uncomputed_color_valid = Parser::getBool(text, PARAM_COL_UNCOMP_VALID);
}

void Legend::createFromParameterString(QString& text)
{
  if (Parse::parameterExists(text, PARAM_TEMPLATE_NAME))
    m_template_name = Parse::getString(text, PARAM_TEMPLATE_NAME);
  if (Parse::parameterExists(text, OLD_PARAM_MAP))
    m_lut.setSystemMap(Parse::getString(text, OLD_PARAM_MAP));
  if (Parse::parameterExists(text, OLD_PARAM_MODE))
    m_color_mode = ColorMode_t(Parse::getUInt(text, OLD_PARAM_MODE, 0, 2));
  if (Parse::parameterExists(text, PARAM_COLOR_MODE))
    m_color_mode = ColorMode_t(Parse::getList(text, PARAM_COLOR_MODE, getColorModeList()));
  m_constraints.createFromParameterString(text);
  if (Parse::parameterExists(text, OLD_PARAM_AUTO))
    applyOldReadingRules(Parse::getBool(text, OLD_PARAM_AUTO), false);
  if (Parse::parameterExists(text, PARAM_SCALE_MODE))
    m_scale_mode = ScaleMode_t(Parse::getList(text, PARAM_SCALE_MODE, getScaleModeList()));
  const bool inverse = Parse::parameterExists(text, OLD_PARAM_INVERSE) && Parse::getBool(text, OLD_PARAM_INVERSE);
  readCommonParameters<Parse>(text);
  m_lut.createFromParameterString(text);
  m_v602_mode = false;
  if (inverse)
    m_lut.invertColors();
  fixupActiveUnit();
}

void Legend::createFromV541ParameterString(QString& text)
{
  if (V541Parser::parameterExists(text, OLD_PARAM_MAP))
    m_lut.setSystemMap(V541Parser::getString(text, OLD_PARAM_MAP));
  if (V541Parser::parameterExists(text, OLD_PARAM_MODE))
    m_color_mode = ColorMode_t(V541Parser::getUInt(text, OLD_PARAM_MODE, 0, 2));
  const bool inverse =
      V541Parser::parameterExists(text, OLD_PARAM_INVERSE) && V541Parser::getBool(text, OLD_PARAM_INVERSE);
  m_constraints.createFromV541ParameterString(text);
  if (V541Parser::parameterExists(text, OLD_PARAM_AUTO))
    applyOldReadingRules(V541Parser::getBool(text, OLD_PARAM_AUTO), false);
  readCommonParameters<V541Parser>(text);
  m_lut.createFromV541ParameterString(text);
  m_v602_mode = false;
  if (inverse)
    m_lut.invertColors();
  fixupActiveUnit();
}

} // namespace Kyb::Legend2
