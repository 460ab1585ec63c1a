#include "fig_range_calc.h"

#include "fig_calculator.h"

#include "kyb_error.h"
#include "kyb_unit.h"
#include "leg_legend.h"
#include "leg_scaling.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace Kyb::Fig2
{
namespace
{
constexpr int DEFAULT_MAX_TICKS = 50;
constexpr int DEFAULT_LEGEND_MAX_TICKS = 10;

bool areBoundsEqual(double a, double b)
{
  if (b != 0.0)
    return std::fabs(a - b) <= 1e-12 * std::fabs(b);
  return std::fabs(a) <= 1e-50;
}

int clampedDigits(int digits)
{
  return std::min(digits, RangeCalculator::MAX_LABEL_DIGITS);
}

// How many labels of the given extent fit into the length; 0 when none can be told.
std::int64_t fittingCount(double length, double extent)
{
  if (!(extent > 0.0))
    return 0;
  const double count = std::floor(length / extent);
  if (!std::isfinite(count))
    return 0;
  return static_cast<std::int64_t>(std::min(count, double(INT_MAX - 1)));
}

int digitsOf(const std::vector<double>& values)
{
  return static_cast<int>(Kyb::Legend2::Scaling::getNumberOfDigits(values));
}
} // namespace

RangeCalculator::RangeCalculator(const Kyb::Font& font) : m_font(font), m_digits(INT_MIN)
{
  clear();
}

void RangeCalculator::clear()
{
  m_minimum = -DBL_MAX;
  m_maximum = DBL_MAX;
  m_tickPositions.clear();
  m_tickValues.clear();
  m_tickIndices.clear();
  m_texts.clear();
  m_textSizes.clear();
  m_drawTexts.clear();
}

void RangeCalculator::prepareBounds(double* min, double* max, const char* function) const
{
  if (std::isnan(*min) || std::isnan(*max))
    Kyb::progError(function, "fig_range_calc", __LINE__, "Range interval can not be computed, boundary is NaN !");
  *min = std::clamp(*min, -DBL_MAX, DBL_MAX);
  *max = std::clamp(*max, -DBL_MAX, DBL_MAX);
}

void RangeCalculator::setEqualBoundsTicks(double length)
{
  m_tickValues = {m_minimum, m_maximum};
  m_tickPositions = {0.0, length};
}

// Equal bounds, and ranges or lengths too large to divide (such as -DBL_MAX to
// DBL_MAX), get the two bounds only.
bool RangeCalculator::takeEqualBoundsPath(double length)
{
  const bool divisible = std::isfinite(m_maximum - m_minimum) && std::isfinite(length);
  if (divisible && !areBoundsEqual(m_minimum, m_maximum))
    return false;
  setEqualBoundsTicks(length);
  if (m_digits < 0)
    m_digits = digitsOf(m_tickValues);
  return true;
}

void RangeCalculator::computeHorizontal(double min, double max, double length, int digits, int maxTicks)
{
  prepareBounds(&min, &max, "Kyb::Fig2::RangeCalculator::computeHorizontal");
  computeAxis(min, max, length, digits, maxTicks, true);
}

void RangeCalculator::computeVertical(double min, double max, double length, int digits, int maxTicks)
{
  prepareBounds(&min, &max, "Kyb::Fig2::RangeCalculator::computeVertical");
  computeAxis(min, max, length, digits, maxTicks, false);
}

void RangeCalculator::computeAxis(double min, double max, double length, int digits, int maxTicks, bool horizontal)
{
  clear();
  m_minimum = min;
  m_maximum = max;
  m_digits = digits;
  if (maxTicks < 1)
    maxTicks = DEFAULT_MAX_TICKS;
  if (!takeEqualBoundsPath(length))
  {
    if (horizontal)
      distributeByWidth(length, maxTicks, 0);
    else
      distributeByHeight(length, maxTicks, 0);
    computePositions(length);
  }
  computeTexts(horizontal);
}

void RangeCalculator::computeForLegend(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data,
                                       bool horizontal, double length, int digits)
{
  clear();
  m_digits = digits;
  if (legend == nullptr || data == nullptr)
  {
    m_minimum = 0.0;
    m_maximum = 0.0;
    setEqualBoundsTicks(length);
    computeTexts(true);
    m_digits = digitsOf(m_tickValues);
    return;
  }
  m_minimum = legend->getMinimum(*data);
  m_maximum = legend->getMaximum(*data);
  if (const Kyb::Unit* unit = legend->getUnit())
  {
    m_minimum = unit->to(m_minimum, legend->getActiveUnit());
    m_maximum = unit->to(m_maximum, legend->getActiveUnit());
  }
  const bool divisible = std::isfinite(m_maximum - m_minimum) && std::isfinite(length);
  if (!divisible || areBoundsEqual(m_minimum, m_maximum))
  {
    setEqualBoundsTicks(length);
    m_digits = digitsOf(m_tickValues);
    computeTexts(true);
    return;
  }
  int maxTicks = legend->getMaxTicks();
  if (maxTicks < 0)
    maxTicks = DEFAULT_LEGEND_MAX_TICKS;
  const int colorMode = static_cast<int>(legend->getColorMode());
  if (legend->isDiscrete())
  {
    legend->getDiscreteTicks(*data, true, &m_tickValues, &m_tickIndices);
    if (m_digits < 0 && m_tickValues.size() >= 2)
      m_digits = digitsOf(m_tickValues);
  }
  else if (horizontal)
    distributeByWidth(length, maxTicks, colorMode);
  else
    distributeByHeight(length, maxTicks, colorMode);
  computePositions(length);
  computeTexts(horizontal);
}

double RangeCalculator::getMaxLabelWidth(double min, double max, int digits) const
{
  const int precision = clampedDigits(std::max(digits, 0) + 1);
  const Calculator* calculator = Calculator::getInstance();
  const double minWidth = calculator->getRichTextSize(m_font, QStringLiteral("%1").arg(min, 0, 'f', precision)).x;
  const double maxWidth = calculator->getRichTextSize(m_font, QStringLiteral("%1").arg(max, 0, 'f', precision)).x;
  return std::max(minWidth, maxWidth);
}

void RangeCalculator::distributeByWidth(double length, int maxTicks, int colorMode)
{
  std::int64_t ticks = maxTicks;
  for (;;)
  {
    const int previousDigits = m_digits;
    const std::int64_t fitting = fittingCount(length, getMaxLabelWidth(m_minimum, m_maximum, previousDigits));
    ticks = std::min(ticks, fitting);
    distribute(ticks + 1, colorMode);
    if (m_digits >= 0)
      return;
    m_digits = digitsOf(m_tickValues);
    if (m_digits == std::max(previousDigits, 0))
      return;
  }
}

void RangeCalculator::distributeByHeight(double length, int maxTicks, int colorMode)
{
  const double height = Calculator::getInstance()->getTextSize(m_font, QStringLiteral("0")).y;
  const std::int64_t ticks = std::min<std::int64_t>(maxTicks, fittingCount(length, height));
  distribute(ticks + 1, colorMode);
  if (m_digits < 0)
    m_digits = digitsOf(m_tickValues);
}

void RangeCalculator::distribute(std::int64_t count, int colorMode)
{
  const unsigned int blocks = count <= 0 ? 0u : static_cast<unsigned int>(std::min<std::int64_t>(count, UINT_MAX));
  Kyb::Legend2::Scaling::computeDistribution(m_minimum, m_maximum, blocks, false,
                                             static_cast<Kyb::Legend2::ColorMode_t>(colorMode), &m_tickValues);
}

void RangeCalculator::computePositions(double length)
{
  const double scale = length / (m_maximum - m_minimum);
  m_tickPositions.clear();
  for (double value : m_tickValues)
    m_tickPositions.push_back((value - m_minimum) * scale);
}

QString RangeCalculator::formatLabel(double value) const
{
  if (std::fabs(value) < 1e-10)
    value = 0.0; // never "-0.000000"
  QString text = QString::number(value, 'f', 6);
  const int digits = clampedDigits(m_digits);
  const int point = text.indexOf(QLatin1Char('.'));
  if (point >= 0)
    text.truncate(digits > 0 ? point + digits + 1 : point);
  if (digits > 0)
  {
    const int decimals = text.size() - text.indexOf(QLatin1Char('.')) - 1;
    if (decimals < digits)
      text.append(QString(digits - decimals, QLatin1Char('0')));
  }
  return text;
}

void RangeCalculator::computeTexts(bool horizontal)
{
  const std::size_t count = m_tickValues.size();
  m_texts.assign(count, QString());
  m_textSizes.assign(count, BaVec2d<double>(0.0, 0.0));
  m_drawTexts.assign(count, false);
  m_maxLabelWidth = 0.0;
  const Calculator* calculator = Calculator::getInstance();
  auto extent = [&](std::size_t i) { return horizontal ? m_textSizes[i].x : m_textSizes[i].y; };
  for (std::size_t i = 0; i < count; ++i)
  {
    m_texts[i] = formatLabel(m_tickValues[i]);
    m_textSizes[i] = calculator->getTextSize(m_font, m_texts[i]);
    m_drawTexts[i] = true;
    m_maxLabelWidth = std::max(m_maxLabelWidth, m_textSizes[i].x);
    if (count <= 2)
      continue;
    // The bounds are always labelled; their inner neighbours give way.
    if (i == 1 && m_tickPositions[0] + extent(0) > m_tickPositions[1])
      m_drawTexts[1] = false;
    if (i == count - 2 && m_tickPositions[i] + extent(i) > m_tickPositions[i + 1])
      m_drawTexts[i] = false;
  }
}

} // namespace Kyb::Fig2
