#include "leg_handler.h"

#include "leg_color_map.h"

#include "kyb_error.h"

#include <climits>
#include <cstdlib>

namespace Kyb::Legend2
{
std::atomic<unsigned int> LegendHandler::_num_colors{1024};

namespace
{
constexpr double MAXIMUM_WIDENING = 1e-12;
constexpr unsigned int MIN_RENDER_COLORS = 16;
const Kyb::Color BLACK(0, 0, 0);

const ToleranceParams& checked(const ToleranceParams* params)
{
  if (!params)
    Kyb::progError("Kyb::Legend2::LegendHandler::LegendHandler", __FILE_NAME__, __LINE__,
                   "invalid use of legend handler");
  return *params;
}
} // namespace

LegendHandler::LegendHandler() : LegendHandler(&ColorMap::getGlobalLegendParams(), &ColorMap::getGlobalLegendData()) {}

LegendHandler::LegendHandler(const Legend* legend, const Data* data)
    : LegendHandler(legend, data, &ColorMap::getToleranceParams())
{}

LegendHandler::LegendHandler(const Legend* legend, const Data* data, const ToleranceParams* params)
    : m_tolerance_mode(ColorMap::getToleranceMode()),
      m_tolerance_params(checked(params))
{
  for (std::uint32_t type = 0; type < m_pass_colors.size(); ++type)
  {
    TolerancePassType_t shown = TolerancePassType_t(type);
    if (m_tolerance_params.areNegativeLinked())
      shown = ToleranceParams::getPositivePassType(shown);
    m_pass_colors[type] = m_tolerance_params.getColor(shown);
    m_pass_colors_valid[type] = m_tolerance_params.isColorValid(shown);
  }
  initialize(legend, data);
}

void LegendHandler::setNumberOfRenderColors(unsigned int count)
{
  _num_colors.store(std::max(count, MIN_RENDER_COLORS), std::memory_order_relaxed);
}

void LegendHandler::initialize(const Legend* legend, const Data* data)
{
  if (!legend || !data)
    Kyb::progError("Kyb::Legend2::LegendHandler::initialize", __FILE_NAME__, __LINE__, "invalid use of legend handler");
  const double lo = legend->getMinimum(*data);
  const double hi = legend->getMaximum(*data);
  m_is_discrete = legend->isDiscrete();
  m_minimum = lo;
  m_maximum = hi + MAXIMUM_WIDENING;
  m_range = m_maximum - m_minimum + MAXIMUM_WIDENING;
  m_min_color = legend->getMinColor();
  m_min_color_valid = legend->isMinColorValid();
  m_max_color = legend->getMaxColor();
  m_max_color_valid = legend->isMaxColorValid();
  m_uncomputed_color = legend->getUncomputedColor();
  m_uncomputed_color_valid = legend->isUncomputedColorValid();
  const unsigned int count = _num_colors.load(std::memory_order_relaxed) - 2;
  const LUT& lut = legend->getLUT();
  if (lut.getNumberOfEntries() == 0)
  {
    m_is_discrete = false;
    m_colors.assign(count, BLACK);
    buildLookup();
    return;
  }
  if (m_is_discrete)
  {
    initializeDiscrete(*legend, *data);
    return;
  }
  const Kyb::UnitData unit = legend->getUnitData();
  const auto shown = [&unit](double value) {
    return unit.hasUnit() ? unit.getUnit()->to(value, unit.getCurrentUnit()) : value;
  };
  m_colors = lut.getColorBar(legend->getColorMode(), legend->getV602CompatibilityMode(), shown(lo), shown(hi), count);
  if (!legend->getUseExtremaColors())
  {
    m_min_color = m_colors.front();
    m_max_color = m_colors.back();
    m_min_color_valid = m_max_color_valid = true;
  }
  buildLookup();
}

void LegendHandler::buildLookup()
{
  m_last_index = double(m_colors.size() - 1);
  m_index_factor = m_last_index / m_range;
  m_lookup_colors = {m_min_color};
  m_lookup_valid = {m_min_color_valid};
  if (m_is_discrete)
  {
    m_lookup_colors.insert(m_lookup_colors.end(), m_tick_colors.begin(), m_tick_colors.end());
    m_lookup_valid.insert(m_lookup_valid.end(), m_tick_colors_valid.begin(), m_tick_colors_valid.end());
  }
  else
  {
    m_lookup_colors.insert(m_lookup_colors.end(), m_colors.begin(), m_colors.end());
    m_lookup_valid.resize(m_lookup_colors.size(), true);
  }
  m_above_slot = m_lookup_colors.size();
  m_lookup_colors.insert(m_lookup_colors.end(), {m_max_color, m_uncomputed_color});
  m_lookup_valid.insert(m_lookup_valid.end(), {m_max_color_valid, m_uncomputed_color_valid});
}

void LegendHandler::initializeDiscrete(const Legend& legend, const Data& data)
{
  const LUT& lut = legend.getLUT();
  const unsigned int entries = lut.getNumberOfEntries();
  std::vector<int> indices;
  legend.getDiscreteTicks(data, true, &m_ticks, &indices);
  if (!legend.getUseExtremaColors())
  {
    m_max_color = lut.getEntry(std::max(entries - 1, 1u) - 1).getColor();
    m_min_color = lut.getEntry(0).getColor();
  }
  m_ticks.front() -= MAXIMUM_WIDENING;
  m_ticks.back() += MAXIMUM_WIDENING;
  if (const Kyb::Unit* unit = legend.getUnit())
    for (double& tick : m_ticks)
      tick = unit->from(tick, legend.getActiveUnit());
  for (int index : indices)
  {
    std::int64_t k = std::llabs(std::int64_t(index));
    if (index == INT_MAX)
      k = 0;
    if (k >= std::int64_t(entries))
      k = entries - 1;
    const LutEntry& entry = lut.getEntry(unsigned(k));
    m_tick_colors.push_back(entry.getColor());
    m_tick_colors_valid.push_back(entry.isValid());
  }
  const unsigned int count = _num_colors.load(std::memory_order_relaxed) - 2;
  m_colors.resize(count);
  buildLookup();
  for (unsigned int i = 0; i < count; ++i)
    m_colors[i] = getColor(m_minimum + (m_maximum - m_minimum) * i / count, BLACK);
}

float LegendHandler::getToleranceColorIndex(const ToleranceData& data, double value) const
{
  if (isUncomputed(value))
    return FLT_MAX;
  const double count = _num_colors.load(std::memory_order_relaxed);
  const double a = data.getFirstLimit();
  const double b = data.getSecondLimit();
  const double mid = (a + b) / 2;
  const double width = m_tolerance_params.getExtremaLevel() * std::fabs(a - b);
  if (!(width > 0))
    return 0.5f;
  return float((1 + (value - (mid - width / 2)) * (count - 3) / width) / count);
}

std::vector<Kyb::Color> LegendHandler::getIndexedColors(const Kyb::Color& fallback) const
{
  const std::size_t n = m_colors.size();
  std::vector<Kyb::Color> colors;
  colors.reserve(n + 2);
  colors.push_back(m_min_color_valid ? m_min_color : fallback);
  if (m_is_discrete)
    for (std::size_t i = 0; i < n; ++i)
      colors.push_back(getColor(m_minimum + (m_maximum - m_minimum) * double(i) / double(n), fallback));
  else
    colors.insert(colors.end(), m_colors.begin(), m_colors.end());
  colors.push_back(m_max_color_valid ? m_max_color : fallback);
  return colors;
}

std::vector<Kyb::Color> LegendHandler::getIndexedToleranceColors(const Kyb::Color& fallback) const
{
  const unsigned int count = _num_colors.load(std::memory_order_relaxed);
  std::vector<Kyb::Color> colors(count, fallback);
  const double e = std::fabs(m_tolerance_params.getExtremaLevel());
  const ToleranceData reference(-1, 1, true);
  for (unsigned int i = 0; i < count; ++i)
  {
    double sample = e * (2.0 * i - 2) / (count - 2) - e;
    if (i == 0)
      sample = -2 * e;
    else if (i == count - 1)
      sample = 2 * e;
    const TolerancePassType_t type = m_tolerance_params.classify(reference, sample);
    if (m_pass_colors_valid[type])
      colors[i] = m_pass_colors[type];
  }
  return colors;
}

Kyb::BaVec2d<double> LegendHandler::getColorBarRange(const ToleranceData& data) const
{
  if (!m_tolerance_mode)
    return {m_minimum, m_maximum};
  const double mid = (data.getFirstLimit() + data.getSecondLimit()) / 2;
  const double half =
      m_tolerance_params.getExtremaLevel() * std::fabs(data.getFirstLimit() - data.getSecondLimit()) / 2;
  return {mid - half, mid + half};
}

} // namespace Kyb::Legend2
