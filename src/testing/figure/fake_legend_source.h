#pragma once

#include "fig_area.h"

#include "leg_histogram.h"
#include "leg_legend.h"
#include "leg_tolerance.h"

namespace Kyb::Fig2::Testing
{
// An element that hands out a fixed colour legend, like a chart (mergeable)
// or a snapshot (fixed), for the colour legend element to gather.
class FakeLegendSource : public Rectangle
{
public:
  Element* copy() const override { return new FakeLegendSource(*this); }
  bool hasLegendData() const override { return true; }
  bool getLegendData(const FigureTokenInterface*, Kyb::Legend2::Legend* legend, Kyb::Legend2::Data* data,
                     bool* toleranceMode, Kyb::Legend2::ToleranceParams* tolerances,
                     Kyb::Legend2::HistogramData* histogram, bool* mergeable) const override
  {
    if (!delivers)
      return false;
    *legend = this->legend;
    *data = this->data;
    *toleranceMode = this->toleranceMode;
    *tolerances = this->tolerances;
    *histogram = this->histogram;
    if (!this->mergeable)
      *mergeable = false;
    return true;
  }

  // A range minimum..maximum with sigma and average of that range.
  void setRange(double minimum, double maximum)
  {
    data.setDynamicMinimum(minimum);
    data.setDynamicMaximum(maximum);
    data.setSigmaValue((maximum - minimum) / 2.0);
    data.setAverage((maximum + minimum) / 2.0);
  }

  bool delivers = true;
  bool mergeable = true;
  Kyb::Legend2::Legend legend;
  Kyb::Legend2::Data data;
  bool toleranceMode = false;
  Kyb::Legend2::ToleranceParams tolerances;
  Kyb::Legend2::HistogramData histogram;
};
} // namespace Kyb::Fig2::Testing
