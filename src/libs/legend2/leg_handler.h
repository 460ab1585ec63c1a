#pragma once

#include "leg_global.h"
#include "leg_legend.h"
#include "leg_tolerance.h"
#include "leg_types.h"

#include "BaVec2d.h"
#include "kyb_color.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Kyb::Legend2
{
// A fast colour lookup built from a legend and the statistics of one data set.
// It copies all it needs, so the const lookups may serve several threads.
class KYBLEGEND2_EXPORT LegendHandler
{
public:
  // The handler of the global legend and data of the colour map.
  LegendHandler();
  LegendHandler(const Legend* legend, const Data* data);
  LegendHandler(const Legend* legend, const Data* data, const ToleranceParams* params);

  Kyb::Color getColor(double value, const Kyb::Color& fallback) const
  {
    if (m_tolerance_mode)
      return m_pass_colors[TOL_UNUSED];
    const std::size_t slot = lookupSlot(value);
    return m_lookup_valid[slot] ? m_lookup_colors[slot] : fallback;
  }
  Kyb::Color getColor(const ToleranceData& data, double value, const Kyb::Color& fallback) const
  {
    if (!m_tolerance_mode)
    {
      const std::size_t slot = lookupSlot(value);
      return m_lookup_valid[slot] ? m_lookup_colors[slot] : fallback;
    }
    const TolerancePassType_t type = m_tolerance_params.classify(data, value);
    return m_pass_colors_valid[type] ? m_pass_colors[type] : fallback;
  }
  bool isValid(double value) const { return m_lookup_valid[lookupSlot(value)]; }

  float getColorIndex(double value) const
  {
    if (isUncomputed(value))
      return FLT_MAX;
    const std::size_t n = m_colors.size();
    return float(((value - m_minimum) * double(n - 1) / m_range + 1) / double(n + 2));
  }
  float getToleranceColorIndex(const ToleranceData& data, double value) const;

  std::vector<Kyb::Color> getColors() const { return m_colors; }
  std::vector<Kyb::Color> getIndexedColors(const Kyb::Color& fallback) const;
  std::vector<Kyb::Color> getIndexedToleranceColors(const Kyb::Color& fallback) const;
  Kyb::BaVec2d<double> getColorBarRange(const ToleranceData& data) const;
  Kyb::BaVec2d<double> getLegendDataRange() const { return {m_minimum, m_maximum}; }

  void setToleranceMode(bool on) { m_tolerance_mode = on; }
  // The length of the colour texture; at least 16.
  static void setNumberOfRenderColors(unsigned int count);

private:
  static constexpr double NEAR_WHOLE = 1e-9;
  static constexpr std::size_t SHORT_TICK_LIST = 32;

  // NaN counts as uncomputed, so that no lookup leaves the colour table.
  static bool isUncomputed(double value) { return value == UNCOMPUTED_VALUE || std::isnan(value); }

  // The slot of a value in the lookup table: below the scale, the scale's
  // colours (or classes), above the scale, uncomputed. Chosen without
  // branches on the value, in the order uncomputed, above, below.
  std::size_t lookupSlot(double value) const
  {
    std::size_t slot = 1 + (m_is_discrete ? blockIndex(value) : continuousIndex(value));
    slot = value < m_minimum ? 0 : slot;
    slot = value > m_maximum ? m_above_slot : slot;
    return isUncomputed(value) ? m_above_slot + 1 : slot;
  }
  // trunc((value - minimum) * (n - 1) / range) for values on the scale. The
  // product with the hoisted factor differs from that quotient by a few ulps
  // at most, so it decides the index except next to a whole number, where the
  // quotient is computed. Any other value gives some index within the table.
  std::size_t continuousIndex(double value) const
  {
    const double offset = value - m_minimum;
    const double estimate = offset * m_index_factor;
    // Values off the scale (their slot is chosen elsewhere) skip the check.
    const bool onScale = (estimate >= 0) & (estimate <= m_last_index);
    const double position = onScale ? estimate : 0.5;
    const auto index = std::int64_t(position);
    if (std::fabs(position - double(index) - 0.5) > 0.5 - NEAR_WHOLE) [[unlikely]]
      return std::size_t(atMost(atLeastZero(offset * m_last_index / m_range), m_last_index));
    return std::size_t(index);
  }
  // Plain comparisons, so that they compile to min and max instructions; NaN gives 0.
  static double atLeastZero(double x) { return x > 0 ? x : 0.0; }
  static double atMost(double x, double limit) { return x < limit ? x : limit; }
  // The block of the first tick after the first one that is not below the
  // value, counted without branches for the few ticks of usual tables.
  std::size_t blockIndex(double value) const
  {
    if (m_ticks.size() > SHORT_TICK_LIST)
      return std::size_t(std::lower_bound(m_ticks.begin() + 1, m_ticks.end(), value) - m_ticks.begin()) - 1;
    std::size_t below = 0;
    for (std::size_t j = 1; j < m_ticks.size(); ++j)
      below += m_ticks[j] < value;
    return below;
  }
  void initialize(const Legend* legend, const Data* data);
  void initializeDiscrete(const Legend& legend, const Data& data);
  void buildLookup();

  std::vector<Kyb::Color> m_colors;
  Kyb::Color m_min_color;
  bool m_min_color_valid = false;
  Kyb::Color m_max_color;
  bool m_max_color_valid = false;
  Kyb::Color m_uncomputed_color;
  bool m_uncomputed_color_valid = false;
  double m_minimum = 0.0;
  double m_maximum = 0.0;
  double m_range = 0.0;
  double m_last_index = 0.0;   // n - 1
  double m_index_factor = 0.0; // (n - 1) / range
  bool m_is_discrete = false;
  std::vector<double> m_ticks;
  std::vector<Kyb::Color> m_tick_colors;
  std::vector<bool> m_tick_colors_valid;
  bool m_tolerance_mode = false;
  ToleranceParams m_tolerance_params;
  // The colour each pass type shows (negative ones linked to their positive
  // counterparts when the parameters say so), copied once for the lookups.
  std::array<Kyb::Color, 10> m_pass_colors{};
  std::array<bool, 10> m_pass_colors_valid{};
  // Below-scale colour, the scale's colours or class colours, above-scale and
  // uncomputed colour, each with its valid flag.
  std::vector<Kyb::Color> m_lookup_colors;
  std::vector<std::uint8_t> m_lookup_valid;
  std::size_t m_above_slot = 0;

  static std::atomic<unsigned int> _num_colors;
};

} // namespace Kyb::Legend2
