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
    return getScaleColor(value, fallback);
  }
  Kyb::Color getColor(const ToleranceData& data, double value, const Kyb::Color& fallback) const;
  bool isValid(double value) const;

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
  // NaN counts as uncomputed, so that no lookup leaves the colour table.
  static bool isUncomputed(double value) { return value == UNCOMPUTED_VALUE || std::isnan(value); }

  Kyb::Color getScaleColor(double value, const Kyb::Color& fallback) const
  {
    if (isUncomputed(value))
      return m_uncomputed_color_valid ? m_uncomputed_color : fallback;
    if (value > m_maximum)
      return m_max_color_valid ? m_max_color : fallback;
    if (value < m_minimum)
      return m_min_color_valid ? m_min_color : fallback;
    if (!m_is_discrete)
      return m_colors[continuousIndex(value)];
    const std::size_t k = blockIndex(value);
    return m_tick_colors_valid[k] ? m_tick_colors[k] : fallback;
  }
  std::size_t continuousIndex(double value) const
  {
    const std::size_t last = m_colors.size() - 1;
    const double index = std::trunc((value - m_minimum) * double(last) / m_range);
    return index >= double(last) ? last : (index > 0 ? std::size_t(index) : 0);
  }
  // The block that ends at the first tick (after the first) not below the value.
  std::size_t blockIndex(double value) const
  {
    const auto upper = std::lower_bound(m_ticks.begin() + 1, m_ticks.end(), value);
    return std::size_t(std::min(upper - m_ticks.begin(), std::ptrdiff_t(m_ticks.size()) - 1) - 1);
  }
  TolerancePassType_t shownPassType(const ToleranceData& data, double value) const;
  void initialize(const Legend* legend, const Data* data);
  void initializeDiscrete(const Legend& legend, const Data& data);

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
  bool m_is_discrete = false;
  std::vector<double> m_ticks;
  std::vector<Kyb::Color> m_tick_colors;
  std::vector<bool> m_tick_colors_valid;
  bool m_tolerance_mode = false;
  ToleranceParams m_tolerance_params;
  // The tolerance colours per pass type, copied once for the lookups.
  std::array<Kyb::Color, 10> m_pass_colors{};
  std::array<bool, 10> m_pass_colors_valid{};

  static std::atomic<unsigned int> _num_colors;
};

} // namespace Kyb::Legend2
