#include "leg_color_map.h"

#include "leg_tolerance_token_interface.h"

#include "kyb_error.h"
#include "kyb_script_object.h"
#include "kyb_translator.h"

namespace Kyb::Legend2
{
const Kyb::Color color_axis_x(0, 255, 0);
const Kyb::Color color_axis_y(0, 0, 255);
const Kyb::Color color_axis_z(255, 0, 0);

Legend ColorMap::_legend_params(&Kyb::uLength);
Data ColorMap::_legend_data;
bool ColorMap::_tolerance_mode = false;
ToleranceParams ColorMap::_tolerance_params(QStringLiteral("undefined"));
const Kyb::TokenInterface* ColorMap::_tolerance_token_if = nullptr;
bool ColorMap::_tolerance_token_if_created = false;
HistogramData ColorMap::_histogram_data;

QString ColorMap::getToleranceLabelString(TolerancePassType_t type)
{
  if (_tolerance_params.areNegativeLinked())
    type = ToleranceParams::getPositivePassType(type);
  return _tolerance_params.areTextsLinked() ? _tolerance_params.getText(type) : _tolerance_params.getLabelText(type);
}

Kyb::Color ColorMap::getToleranceLabelColor(TolerancePassType_t type)
{
  if (_tolerance_params.areNegativeLinked())
    type = ToleranceParams::getPositivePassType(type);
  return _tolerance_params.areColorsLinked() ? _tolerance_params.getColor(type) : _tolerance_params.getLabelColor(type);
}

void ColorMap::initToleranceTokenInterface()
{
  if (_tolerance_token_if_created)
    Kyb::progError("Kyb::Legend2::ColorMap::initToleranceTokenInterface", "leg_color_map", __LINE__,
                   "Multiple Initialization of Tolerance Interface");
  _tolerance_token_if_created = true;
  auto* tokens = new ToleranceTokenInterface;
  // Without an application node the interface is deleted at once: keep no pointer to it.
  if (Kyb::ScriptObject::addAdditionalAppTokenInterface(tokens))
    _tolerance_token_if = tokens;
}

void ColorMap::setHistogramData(const HistogramData& data)
{
  if (&data != &_histogram_data)
    _histogram_data = data;
}

void InitLibrary()
{
  Kyb::installTranslator("KybLegend2");
  LUT::initSystemLUTs();
  ColorMap::initToleranceTokenInterface();
}

} // namespace Kyb::Legend2
