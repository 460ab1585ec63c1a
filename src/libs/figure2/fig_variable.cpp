#include "fig_variable.h"

#include "fig_chart_data.h"
#include "fig_image_data.h"

#include "image.h"
#include "imagecolor.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_identifier.h"

#include <algorithm>
#include <optional>

namespace Kyb::Fig2
{
namespace
{
// Widths and decimals come from label texts of stored figures: bounded, so
// that a crafted text cannot ask for gigabytes of padding.
constexpr int MAX_WIDTH = 1000;
constexpr int MAX_DECIMALS = 99;
constexpr int DEFAULT_DOUBLE_DECIMALS = 6;

// The parts of a token format: sign flag, unit text, field width and decimals.
struct FormatParts
{
  bool sign = false;
  QString unit;
  std::optional<int> width;
  std::optional<int> decimals;
};

void takeSign(QString* format, bool* sign)
{
  if (format->startsWith(u'+') || format->startsWith(u'-'))
  {
    format->remove(0, 1);
    *sign = true;
  }
}

int boundedNumber(const QString& text, int limit)
{
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::clamp(value, 0, limit) : 0;
}

FormatParts parseFormat(QString format)
{
  FormatParts parts;
  takeSign(&format, &parts.sign);
  const qsizetype open = format.indexOf(u'[');
  const qsizetype close = open < 0 ? -1 : format.indexOf(u']', open + 1);
  if (close >= 0)
  {
    parts.unit = format.mid(open + 1, close - open - 1);
    format.remove(open, close - open + 1);
  }
  takeSign(&format, &parts.sign);
  const qsizetype dot = format.indexOf(u'.');
  if (dot >= 0)
  {
    parts.width = boundedNumber(format.left(dot), MAX_WIDTH);
    parts.decimals = boundedNumber(format.mid(dot + 1), MAX_DECIMALS);
  }
  else if (!format.isEmpty() && format.front().isDigit())
  {
    parts.width = boundedNumber(format, MAX_WIDTH);
  }
  return parts;
}

QString formatNumber(double value, int decimals, const FormatParts& parts)
{
  const QString number = QString::number(value, 'f', decimals);
  const int width = parts.width.value_or(0);
  if (parts.sign && value > 0)
    return (QLatin1Char('+') + number).rightJustified(width, QLatin1Char(' '));
  return number.rightJustified(width, QLatin1Char(' '));
}

QString unknownValue()
{
  return Kyb::translate("Figure_Variable", "???");
}
} // namespace

Variable::Variable(Variable_t type) : m_type(type) {}

Variable::Variable(const Variable& other)
    : m_type(other.m_type),
      m_typeHint(other.m_typeHint),
      m_modifiedCounter(other.m_modifiedCounter),
      m_displayText(other.m_displayText),
      m_sortIndex(other.m_sortIndex),
      m_groupToken(other.m_groupToken),
      m_defaultFormat(other.m_defaultFormat),
      m_iconId(other.m_iconId),
      m_int(other.m_int),
      m_double(other.m_double),
      m_unitData(other.m_unitData),
      m_string(other.m_string)
{
  if (other.m_image)
    m_image.reset(other.m_image->copy(true));
  if (other.m_overlay)
    m_overlay.reset(other.m_overlay->copy(true));
  if (other.m_imageData)
    m_imageData = std::make_unique<ImageData>(*other.m_imageData);
  if (other.m_chartData)
    m_chartData = std::make_unique<ChartData>(*other.m_chartData);
}

Variable::~Variable() = default;

void Variable::setDouble(double value, const Kyb::UnitData& unitData)
{
  m_double = value;
  m_unitData = unitData;
}

void Variable::setImage(Kyb::Image* image, Kyb::ImageColor* overlay, ImageData* imageData)
{
  m_image.reset(image);
  m_overlay.reset(overlay);
  m_imageData.reset(imageData);
}

void Variable::setChartData(ChartData* chartData)
{
  m_chartData.reset(chartData);
}

QString Variable::toString(const QString& format) const
{
  const FormatParts parts = parseFormat(format);
  switch (m_type)
  {
  case VARIABLE_INTEGER:
    if (!parts.unit.isEmpty())
      return Kyb::translate("Figure_Variable", "illegal unit");
    return formatNumber(m_int, parts.decimals.value_or(0), parts);
  case VARIABLE_DOUBLE:
  {
    if (m_double == Kyb::TokenValue::NO_VALUE)
      return unknownValue();
    double shown = m_double;
    if (const Kyb::Unit* unit = m_unitData.getUnit())
    {
      Kyb::Unit::Units_t displayUnit = m_unitData.getCurrentUnit();
      if (!parts.unit.isEmpty() && !unit->getUnitByName(parts.unit, &displayUnit))
        return Kyb::translate("Figure_Variable_err", "unknown unit '%1'").arg(parts.unit);
      shown = unit->to(m_double, displayUnit);
    }
    return formatNumber(shown, parts.decimals.value_or(DEFAULT_DOUBLE_DECIMALS), parts);
  }
  case VARIABLE_STRING:
    return m_string;
  default:
    return unknownValue();
  }
}

} // namespace Kyb::Fig2
