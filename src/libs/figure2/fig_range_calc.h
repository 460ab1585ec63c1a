#pragma once

#include "fig_global.h"

#include "BaVec2d.h"
#include "kyb_font.h"

#include <QString>

#include <vector>

namespace Kyb
{
namespace Legend2
{
class Legend;
class Data;
} // namespace Legend2

namespace Fig2
{
// Tick values, their positions along an axis of a given length, label texts,
// label sizes and which labels are drawn. Built for one computation with the
// label font, run once, read and discarded.
class KYBFIGURE2_EXPORT RangeCalculator
{
public:
  explicit RangeCalculator(const Kyb::Font& font);

  // Labels side by side: their width limits the tick count.
  void computeHorizontal(double min, double max, double length, int digits, int maxTicks);
  // Labels above one another: the font height limits the tick count.
  void computeVertical(double min, double max, double length, int digits, int maxTicks);
  void computeForLegend(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data, bool horizontal,
                        double length, int digits);

  double getMinimum() const { return m_minimum; }
  double getMaximum() const { return m_maximum; }
  int getDigits() const { return m_digits; }
  const std::vector<double>& getTickPositions() const { return m_tickPositions; }
  const std::vector<double>& getTickValues() const { return m_tickValues; }
  const std::vector<int>& getTickIndices() const { return m_tickIndices; }
  const std::vector<QString>& getTexts() const { return m_texts; }
  const std::vector<BaVec2d<double>>& getTextSizes() const { return m_textSizes; }
  const std::vector<bool>& getDrawTexts() const { return m_drawTexts; }
  double getMaxLabelWidth() const { return m_maxLabelWidth; }

  // Decimals are clamped to this many when labels are formatted: a double
  // carries fewer, and stored digits may be arbitrarily large.
  static constexpr int MAX_LABEL_DIGITS = 20;

private:
  void clear();
  // Infinite bounds become the largest doubles; a NaN bound is a programming error.
  void prepareBounds(double* min, double* max, const char* function) const;
  void computeAxis(double min, double max, double length, int digits, int maxTicks, bool horizontal);
  bool takeEqualBoundsPath(double length);
  void setEqualBoundsTicks(double length);
  double getMaxLabelWidth(double min, double max, int digits) const;
  void distributeByWidth(double length, int maxTicks, int colorMode);
  void distributeByHeight(double length, int maxTicks, int colorMode);
  void distribute(std::int64_t count, int colorMode);
  void computePositions(double length);
  void computeTexts(bool horizontal);
  QString formatLabel(double value) const;

  Kyb::Font m_font;
  int m_digits;
  double m_minimum;
  double m_maximum;
  std::vector<double> m_tickPositions;
  std::vector<double> m_tickValues;
  std::vector<int> m_tickIndices;
  std::vector<QString> m_texts;
  std::vector<BaVec2d<double>> m_textSizes;
  std::vector<bool> m_drawTexts;
  double m_maxLabelWidth = 0.0;
};

} // namespace Fig2
} // namespace Kyb
