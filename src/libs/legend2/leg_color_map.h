#pragma once

#include "leg_global.h"
#include "leg_histogram.h"
#include "leg_legend.h"
#include "leg_tolerance.h"

#include "kyb_color.h"

namespace Kyb
{
class TokenInterface;
}

namespace Kyb::Legend2
{
KYBLEGEND2_EXPORT extern const Kyb::Color color_axis_x;
KYBLEGEND2_EXPORT extern const Kyb::Color color_axis_y;
KYBLEGEND2_EXPORT extern const Kyb::Color color_axis_z;

// The application-wide colour state shared by all views. Not synchronised:
// it is set by the GUI thread and must not change while handlers are built.
class KYBLEGEND2_EXPORT ColorMap
{
public:
  ColorMap& operator=(const ColorMap&) { return *this; }

  static const Legend& getGlobalLegendParams() { return _legend_params; }
  static void setGlobalLegendParams(const Legend& legend) { _legend_params = legend; }
  static const Data& getGlobalLegendData() { return _legend_data; }
  static void setGlobalLegendData(const Data& data) { _legend_data = data; }
  static bool getToleranceMode() { return _tolerance_mode; }
  static void setToleranceMode(bool on) { _tolerance_mode = on; }
  static const ToleranceParams& getToleranceParams() { return _tolerance_params; }
  static void setToleranceParams(const ToleranceParams& params) { _tolerance_params = params; }

  static QString getToleranceLabelString(TolerancePassType_t type);
  static Kyb::Color getToleranceLabelColor(TolerancePassType_t type);
  static TolerancePassType_t testTolerance(const ToleranceData& data, double value, double* ratio)
  {
    return _tolerance_params.testTolerance(data, value, ratio);
  }

  // Null before the library start, and when no application node took it.
  static const Kyb::TokenInterface* getToleranceTokenInterface() { return _tolerance_token_if; }
  static void initToleranceTokenInterface();

  static const HistogramData& getHistogramData() { return _histogram_data; }
  static void setHistogramData(const HistogramData& data);
  static void clearHistogramData() { _histogram_data.clear(); }

private:
  ColorMap() = default;

  static Legend _legend_params;
  static Data _legend_data;
  static bool _tolerance_mode;
  static ToleranceParams _tolerance_params;
  static const Kyb::TokenInterface* _tolerance_token_if;
  static bool _tolerance_token_if_created;
  static HistogramData _histogram_data;
};

// Library start: translations, system tables and the tolerance tokens. Runs
// once, after the application script object exists.
KYBLEGEND2_EXPORT void InitLibrary();

} // namespace Kyb::Legend2
