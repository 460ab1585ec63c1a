#include "leg_legend.h"

#include "leg_scaling.h"

#include "BaMath.h"
#include "kyb_error.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace Kyb::Legend2
{
namespace
{
constexpr int NO_BLOCK = INT_MAX;
constexpr double TICK_WIDENING = 1e-12;

// Setters take any finite value; anything else is reported and becomes 0.
double finiteOrZero(double value, const char* function, int line)
{
  if (std::isfinite(value))
    return value;
  std::printf("%s(%d): ", function, line);
  std::printf("trying to set invalid value\n");
  std::fflush(stdout);
  return 0.0;
}

double clampToLegend(double value)
{
  return std::clamp(value, -MAX_LEGEND, MAX_LEGEND);
}

// Blocks between consecutive ticks, the first starting at `start`.
struct BlockCounts
{
  int negative = 0;
  int positive = 0;
  int crossing = 0;
};

BlockCounts countBlocks(const std::vector<double>& ticks, double start)
{
  BlockCounts counts;
  for (std::size_t i = 1; i < ticks.size(); ++i)
  {
    const double from = i == 1 ? start : ticks[i - 1];
    const double to = ticks[i];
    if (from <= 0 && to <= 0)
      ++counts.negative;
    else if (from >= 0 && to >= 0)
      ++counts.positive;
    else if (from < 0 && 0 < to)
      ++counts.crossing;
  }
  return counts;
}
} // namespace

// ---- Constraints

bool Constraints::operator==(const Constraints& other) const
{
  return m_max_auto_type == other.m_max_auto_type && m_min_auto_type == other.m_min_auto_type &&
         Kyb::isEqual(m_max_auto_min, other.m_max_auto_min) && Kyb::isEqual(m_max_auto_max, other.m_max_auto_max) &&
         Kyb::isEqual(m_min_auto_min, other.m_min_auto_min) && Kyb::isEqual(m_min_auto_max, other.m_min_auto_max);
}

std::vector<QString> Constraints::getAutoModeList()
{
  return {QStringLiteral("automatic"), QStringLiteral("value"), QStringLiteral("range")};
}

// ---- Data

void Data::setDynamicMinimum(double value)
{
  m_dynamic_minimum = clampToLegend(finiteOrZero(value, "Kyb::Legend2::Data::setDynamicMinimum", __LINE__));
}

void Data::setDynamicMaximum(double value)
{
  m_dynamic_maximum = clampToLegend(finiteOrZero(value, "Kyb::Legend2::Data::setDynamicMaximum", __LINE__));
}

void Data::setAverage(double value)
{
  m_average = finiteOrZero(value, "Kyb::Legend2::Data::setAverage", __LINE__);
}

void Data::setSigmaValue(double value)
{
  m_sigma_value = finiteOrZero(value, "Kyb::Legend2::Data::setSigmaValue", __LINE__);
}

bool Data::operator==(const Data& other) const
{
  return m_dynamic_minimum == other.m_dynamic_minimum && m_dynamic_maximum == other.m_dynamic_maximum &&
         m_average == other.m_average && m_sigma_value == other.m_sigma_value;
}

// ---- Legend

Legend::Legend(const Kyb::Unit* unit) : m_unit(unit), m_active_unit(unit ? unit->getDefault() : Kyb::Unit::Units_t(0))
{}

Legend::~Legend() = default;

void Legend::setFixedMinimum(double value)
{
  m_fixed_minimum = finiteOrZero(value, "Kyb::Legend2::Legend::setFixedMinimum", __LINE__);
}

void Legend::setFixedMaximum(double value)
{
  m_fixed_maximum = finiteOrZero(value, "Kyb::Legend2::Legend::setFixedMaximum", __LINE__);
}

void Legend::setUnit(const Kyb::Unit* unit, Kyb::Unit::Units_t activeUnit)
{
  m_unit = unit;
  m_active_unit = activeUnit;
  fixupActiveUnit();
}

QString Legend::getUnitName() const
{
  return m_unit ? m_unit->getUName(m_active_unit) : m_unit_name;
}

Kyb::UnitData Legend::getUnitData() const
{
  return m_unit ? Kyb::UnitData(m_unit, m_active_unit) : Kyb::UnitData(m_unit_name);
}

void Legend::setUnitData(const Kyb::UnitData& data)
{
  if (data.hasUnit())
  {
    m_unit = data.getUnit();
    m_active_unit = data.getCurrentUnit();
    fixupActiveUnit();
  }
  else
  {
    m_unit = nullptr;
    m_unit_name = data.getUnitName();
  }
}

void Legend::setMinColor(Kyb::Color color, bool valid)
{
  m_min_color = color;
  m_min_color_valid = valid;
}

void Legend::setMaxColor(Kyb::Color color, bool valid)
{
  m_max_color = color;
  m_max_color_valid = valid;
}

void Legend::setUncomputedColor(Kyb::Color color, bool valid)
{
  m_uncomputed_color = color;
  m_uncomputed_color_valid = valid;
}

std::vector<QString> Legend::getColorModeList()
{
  return {QStringLiteral("full_range"), QStringLiteral("fixed_zero"), QStringLiteral("symmetric")};
}

std::vector<QString> Legend::getScaleModeList()
{
  return {QStringLiteral("fixed"), QStringLiteral("automatic"), QStringLiteral("constraints")};
}

void Legend::fixupActiveUnit()
{
  if (!m_unit)
    return;
  const std::vector<Kyb::Unit::Units_t> units = m_unit->getUnits();
  if (std::find(units.begin(), units.end(), m_active_unit) == units.end())
    m_active_unit = m_unit->getDefault();
}

// The checks shared by equality and equivalence. Equivalence (the legend
// editor's search for the template a legend came from) ignores the template
// name, compares unit data only between legends of the same unit object and
// accepts continuous tables that normalise to the same table.
bool Legend::hasSameSettings(const Legend& other, bool equivalence) const
{
  if (m_v602_mode != other.m_v602_mode || m_color_mode != other.m_color_mode || m_scale_mode != other.m_scale_mode ||
      m_use_sigma != other.m_use_sigma || m_sigma != other.m_sigma)
    return false;
  if (!isDiscrete() && !(Kyb::isEqual(getFixedMinimum(), other.getFixedMinimum()) &&
                         Kyb::isEqual(getFixedMaximum(), other.getFixedMaximum())))
    return false;
  if (m_digits != other.m_digits || m_max_ticks != other.m_max_ticks)
    return false;
  if ((!equivalence || m_unit == other.m_unit) && getUnitData() != other.getUnitData())
    return false;
  if (m_lut != other.m_lut)
  {
    if (!equivalence || isDiscrete())
      return false;
    LUT mine = m_lut;
    LUT theirs = other.m_lut;
    mine.normalize();
    theirs.normalize();
    if (mine != theirs)
      return false;
  }
  return m_uncomputed_color_valid == other.m_uncomputed_color_valid && m_uncomputed_color == other.m_uncomputed_color &&
         m_use_extrema_colors == other.m_use_extrema_colors && m_min_color_valid == other.m_min_color_valid &&
         m_min_color == other.m_min_color && m_max_color_valid == other.m_max_color_valid &&
         m_max_color == other.m_max_color && m_constraints == other.m_constraints;
}

bool Legend::operator==(const Legend& other) const
{
  return m_template_name == other.m_template_name && hasSameSettings(other, false);
}

bool Legend::isEquivalent(const Legend& other) const
{
  return hasSameSettings(other, true);
}

// ---- range and ticks

double Legend::toActive(double value) const
{
  return m_unit ? m_unit->to(value, m_active_unit) : value;
}

double Legend::fromActive(double value) const
{
  return m_unit ? m_unit->from(value, m_active_unit) : value;
}

Kyb::BaVec2d<double> Legend::getDataRange(const Data& data) const
{
  double lo = getFixedMinimum();
  double hi = getFixedMaximum();
  if (m_scale_mode != ScaleFixed)
  {
    lo = data.getDynamicMinimum();
    hi = data.getDynamicMaximum();
    const double sigma = data.getSigmaValue();
    if (m_use_sigma && sigma > 0)
    {
      lo = std::max(lo, data.getAverage() - m_sigma * sigma);
      hi = std::min(hi, data.getAverage() + m_sigma * sigma);
    }
  }
  if (m_scale_mode == ScaleConstraints)
  {
    const Constraints& c = m_constraints;
    if (c.getMaxAutoType() == AutoValue)
      hi = c.getMaxAutoMin();
    else if (c.getMaxAutoType() == AutoRange)
      hi = std::max(std::min(hi, c.getMaxAutoMax()), c.getMaxAutoMin());
    if (c.getMinAutoType() == AutoValue)
      lo = c.getMinAutoMin();
    else if (c.getMinAutoType() == AutoRange)
      lo = std::max(std::min(lo, c.getMinAutoMax()), c.getMinAutoMin());
    if (lo > hi)
    {
      // An automatic end follows the other end.
      if (c.getMaxAutoType() == AutoAutomatic)
        hi = lo;
      else if (c.getMinAutoType() == AutoAutomatic)
        lo = hi;
      else
        std::swap(lo, hi);
    }
  }
  else if (lo > hi)
    std::swap(lo, hi);
  return {lo, hi};
}

double Legend::getMinimum(const Data& data) const
{
  return getDataRange(data).x;
}

double Legend::getMaximum(const Data& data) const
{
  return getDataRange(data).y;
}

void Legend::computeDistribution(double lo, double hi, unsigned int blocks, bool force,
                                 std::vector<double>* ticks) const
{
  if (m_v602_mode)
    Scaling::computeV602Distribution(lo, hi, blocks, force, m_color_mode, ticks);
  else
    Scaling::computeDistribution(lo, hi, blocks, force, m_color_mode, ticks);
}

void Legend::getLegendTicks(const Data& data, bool inActiveUnit, std::vector<double>* ticks) const
{
  if (!ticks)
    Kyb::progError("Kyb::Legend2::Legend::getLegendTicks", __FILE_NAME__, __LINE__, "Result vector is NULL-Pointer");
  ticks->clear();
  const bool convert = m_unit && inActiveUnit;
  if (m_scale_mode == ScaleFixed && isDiscrete())
  {
    for (unsigned int i = 0; i < m_lut.getNumberOfEntries(); ++i)
      ticks->push_back(convert ? toActive(m_lut.getEntry(i).getValue()) : m_lut.getEntry(i).getValue());
    return;
  }
  unsigned int blocks = 10;
  bool force = false;
  if (isDiscrete())
  {
    blocks = std::max(1u, m_lut.getNumberOfEntries() - 1);
    force = true;
  }
  else if (m_max_ticks + 1 >= 1)
    blocks = unsigned(m_max_ticks) + 1;
  const Kyb::BaVec2d<double> range = getDataRange(data);
  computeDistribution(toActive(range.x), toActive(range.y), blocks, force, ticks);
  if (m_unit && !inActiveUnit)
    for (double& tick : *ticks)
      tick = fromActive(tick);
}

void Legend::getDiscreteTicks(const Data& data, bool inActiveUnit, std::vector<double>* ticks,
                              std::vector<int>* indices) const
{
  if (!ticks || !indices)
    Kyb::progError("Kyb::Legend2::Legend::getDiscreteTicks", __FILE_NAME__, __LINE__, "Result vector is NULL-Pointer");
  if (!isDiscrete())
    Kyb::progError("Kyb::Legend2::Legend::getDiscreteTicks", __FILE_NAME__, __LINE__, "Legend is not discrete");
  ticks->clear();
  indices->clear();
  const int entries = int(m_lut.getNumberOfEntries());
  const bool convert = m_unit && inActiveUnit;
  const auto shown = [&](double value) { return convert ? toActive(value) : value; };
  if (m_scale_mode == ScaleFixed)
  {
    for (int i = 0; i < entries; ++i)
    {
      ticks->push_back(shown(m_lut.getEntry(unsigned(i)).getValue()));
      indices->push_back(i);
    }
    return;
  }
  const Kyb::BaVec2d<double> range = getDataRange(data);
  double lo = range.x;
  double hi = range.y;
  if (entries < 2 || Kyb::isEqual(lo, hi))
  {
    *ticks = {shown(lo), shown(hi)};
    int index = NO_BLOCK;
    if (entries >= 2)
    {
      const int blocks = entries - 1;
      index = 0;
      if (!m_v602_mode && m_color_mode == ColorFixedZero)
        index = hi < 0 ? 0 : (lo > 0 ? blocks - 1 : blocks / 2);
      else if (!m_v602_mode && m_color_mode == ColorSymmetric)
        index = hi < 0 ? 1 - blocks : (lo > 0 ? blocks - 1 : 0);
    }
    *indices = {index, index};
    return;
  }
  lo = toActive(lo);
  hi = toActive(hi);
  std::vector<double> t;
  computeDistribution(lo, hi, unsigned(entries - 1), true, &t);
  if (m_v602_mode)
  {
    if (m_color_mode == ColorFullRange)
    {
      while (t.size() > std::size_t(entries))
        t.erase(t.end() - 2);
    }
    else if (m_color_mode == ColorSymmetric && lo * hi < 0 && t.size() > 3)
    {
      // The tick next to the shorter end mirrors a tick of the longer side.
      if (std::fabs(lo) < hi)
      {
        for (std::size_t i = 1; i < t.size(); ++i)
          if (t[i - 1] > 0 && t[i - 1] < -lo && -lo < t[i])
          {
            if (!Kyb::isEqual(t[1], -t[i - 1]))
              t.insert(t.begin() + 1, -t[i - 1]);
            break;
          }
      }
      else if (std::fabs(lo) > hi)
      {
        for (std::size_t i = 1; i < t.size() && t[i] < 0; ++i)
          if (t[i - 1] < -hi && -hi < t[i])
          {
            if (!Kyb::isEqual(t[t.size() - 2], -t[i]))
              t.insert(t.end() - 1, -t[i]);
            break;
          }
      }
    }
  }
  *ticks = t;
  if (m_unit && !inActiveUnit)
    for (double& tick : *ticks)
      tick = fromActive(tick);

  t.front() -= TICK_WIDENING;
  t.back() += TICK_WIDENING;
  for (double& tick : t)
    tick = fromActive(tick);
  const int size = int(t.size());
  const BlockCounts counts = countBlocks(t, getMinimum(data));
  const int blocks = entries - 1;
  indices->resize(t.size());
  for (int i = 0; i < size; ++i)
    (*indices)[std::size_t(i)] = i;
  if (m_color_mode == ColorFixedZero)
  {
    int offset = 0;
    if (m_v602_mode)
    {
      int positive = counts.positive;
      if (counts.negative < positive)
      {
        if (positive < blocks / 2)
          ++positive;
        offset = entries - counts.crossing - positive - counts.negative - 1;
      }
      else if (counts.negative > positive && counts.negative < blocks / 2)
        offset = 1;
    }
    else if (counts.negative < counts.positive)
      offset = entries - size;
    for (int& index : *indices)
      index += offset;
  }
  else if (m_color_mode == ColorSymmetric && m_v602_mode)
  {
    std::vector<double> u = t;
    if (std::fabs(getMaximum(data)) < std::fabs(getMinimum(data)))
    {
      std::reverse(u.begin(), u.end());
      for (double& value : u)
        value = -value;
    }
    u.erase(u.begin(), std::find_if(u.begin(), u.end(), [](double value) { return value >= 0; }));
    for (int i = 0; i < size; ++i)
    {
      const double mid = i + 1 < size ? (t[std::size_t(i)] + t[std::size_t(i) + 1]) / 2 : t[std::size_t(i)];
      std::size_t j = 1;
      while (j < u.size() && u[j] < std::fabs(mid))
        ++j;
      (*indices)[std::size_t(i)] = u.size() <= 1 ? 0 : int(j) - 1;
    }
  }
  else if (m_color_mode == ColorSymmetric)
  {
    const int below = counts.positive == 0 ? 2 - entries : 1 - counts.crossing - counts.negative;
    const int above = counts.negative == 0 ? entries - counts.crossing - counts.positive - 1 : -counts.negative;
    for (int i = 0; i < size; ++i)
      (*indices)[std::size_t(i)] = i + (t[std::size_t(i)] < 0 ? below : above);
  }
}

} // namespace Kyb::Legend2
