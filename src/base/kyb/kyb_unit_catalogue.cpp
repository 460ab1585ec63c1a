// The unit kinds of the system with their units, factors and defaults.

#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_unit.h"

#include <initializer_list>
#include <numbers>

namespace Kyb
{
namespace
{
struct Row
{
  Unit::Units_t unit;
  const char* name; // UTF-8
  double factor;
  double offset = 0.0;
};

// Each kind exists once: a second object would have its own default unit,
// and code comparing unit pointers would take it for another kind.
void fillKind(UnitLinear& kind, const Unit* exported, const char* function, const char* message,
              std::initializer_list<Row> rows, Unit::Units_t defaultUnit)
{
  if (&kind != exported)
    progError(function, __FILE_NAME__, __LINE__, message);
  for (const Row& row : rows)
    kind.addUnit(row.unit, UnitEntry(QString::fromUtf8(row.name), row.factor, row.offset));
  kind.setDefault(defaultUnit);
}

constexpr double INCH_MM = 25.4;
constexpr double FOOT_MM = 304.8;
constexpr double MIL_MM = 0.0254;
} // namespace

UnitLength::UnitLength() : UnitLinear(QStringLiteral("LENGTH"))
{
  fillKind(*this, &uLength, __PRETTY_FUNCTION__, "Do not instanciate, use uLength!",
           {{MM, "mm", 1.0},
            {UM, "\u00b5m", 0.001},
            {M, "m", 1000.0},
            {INCH, "in", INCH_MM},
            {FT, "ft", FOOT_MM},
            {MIL, "mil", MIL_MM}},
           MM);
}
UnitLength::~UnitLength() = default;

UnitTemp::UnitTemp() : UnitLinear(QStringLiteral("TEMPERATURE"))
{
  fillKind(*this, &uTemp, __PRETTY_FUNCTION__, "Do not instanciate, use uTemp!",
           {{DEG_C, "\u00b0C", 1.0},
            {KELVIN, "K", 1.0, 273.15},
            {DEG_R, "\u00b0R", 1.25},
            {DEG_F, "\u00b0F", 5.0 / 9.0, 32.0}},
           DEG_C);
}
UnitTemp::~UnitTemp() = default;

UnitAngle::UnitAngle() : UnitLinear(QStringLiteral("ANGLE"))
{
  fillKind(*this, &uAngle, __PRETTY_FUNCTION__, "Do not instanciate, use uAngle!",
           {{DEG, "deg", std::numbers::pi / 180.0}}, DEG);
}
UnitAngle::~UnitAngle() = default;

UnitTime::UnitTime() : UnitLinear(QStringLiteral("TIME"))
{
  fillKind(*this, &uTime, __PRETTY_FUNCTION__, "Do not instanciate, use uTime!",
           {{SEC, "s", 1.0}, {MSEC, "ms", 0.001}, {MINUTE, "min", 60.0}, {HOUR, "h", 3600.0}}, SEC);
}
UnitTime::~UnitTime() = default;

UnitStrain::UnitStrain() : UnitLinear(QStringLiteral("STRAIN"))
{
  fillKind(*this, &uStrain, __PRETTY_FUNCTION__, "Do not instanciate, use uStrain!",
           {{PERCENT, "%", 1.0}, {PERMILLE, "\u2030", 0.1}, {UM_PER_M, "\u00b5m/m", 0.0001}}, PERCENT);
}
UnitStrain::~UnitStrain() = default;

UnitPress::UnitPress() : UnitLinear(QStringLiteral("PRESSURE"))
{
  fillKind(*this, &uPress, __PRETTY_FUNCTION__, "Do not instanciate, use uPress!",
           {{MPA, "MPa", 1.0}, {BAR, "bar", 0.1}}, MPA);
}
UnitPress::~UnitPress() = default;

UnitShutter::UnitShutter() : UnitLinear(QStringLiteral("SHUTTER"))
{
  fillKind(*this, &uShutter, __PRETTY_FUNCTION__, "Do not instanciate, use uShutter!",
           {{SEC, "s", 1.0}, {MSEC, "ms", 0.001}, {USEC, "\u00b5s", 0.000001}}, SEC);
}
UnitShutter::~UnitShutter() = default;

UnitFigure::UnitFigure() : UnitLinear(QStringLiteral("FIGURE"))
{
  fillKind(*this, &uFigure, __PRETTY_FUNCTION__, "Do not instanciate, use uFigure!",
           {{MM, "mm", 1.0}, {INCH, "in", INCH_MM}, {PIXEL, "pixel", INCH_MM / 72.0}}, MM);
}
UnitFigure::~UnitFigure() = default;

void UnitFigure::setDPI(unsigned dpi)
{
  m_dpi = dpi;
  const QString pixelName = getUName(PIXEL);
  addUnit(PIXEL, UnitEntry(pixelName, INCH_MM / dpi));
  if (getName() == pixelName)
    setDefault(PIXEL);
}

UnitVelocity::UnitVelocity() : UnitLinear(QStringLiteral("VELOCITY"))
{
  fillKind(*this, &uVelocity, __PRETTY_FUNCTION__, "Do not instanciate, use uVelocity!",
           {{MM_PER_S, "mm/s", 1.0},
            {UM_PER_S, "\u00b5m/s", 0.001},
            {M_PER_S, "m/s", 1000.0},
            {FT_PER_S, "ft/s", FOOT_MM},
            {FT_PER_MIN, "ft/min", 5.08},
            {KM_PER_H, "km/h", 1000000.0 / 3600.0},
            {MILE_PER_H, "mile/h", 1609.35 / 3.6}},
           MM_PER_S);
}
UnitVelocity::~UnitVelocity() = default;

UnitAcceleration::UnitAcceleration() : UnitLinear(QStringLiteral("ACCELERATION"))
{
  fillKind(*this, &uAccel, __PRETTY_FUNCTION__, "Do not instanciate, use uAccel!",
           {{MM_PER_S2, "mm/s\u00b2", 1.0},
            {UM_PER_S2, "\u00b5m/s\u00b2", 0.001},
            {M_PER_S2, "m/s\u00b2", 1000.0},
            {FT_PER_S2, "ft/s\u00b2", FOOT_MM},
            {GRAVITY, "g", 9810.0}},
           MM_PER_S2);
}
UnitAcceleration::~UnitAcceleration() = default;

// Strain rates reuse the numbers of the time units they divide by.
UnitStrainVelocity::UnitStrainVelocity() : UnitLinear(QStringLiteral("STRAIN_VELOCITY"))
{
  fillKind(*this, &uStrainVelocity, __PRETTY_FUNCTION__, "Do not instanciate, use uStrainVelocity!",
           {{SEC, "%/s", 1.0}, {MSEC, "%/ms", 1000.0}, {MINUTE, "%/min", 1.0 / 60.0}, {HOUR, "%/h", 1.0 / 3600.0}},
           SEC);
}
UnitStrainVelocity::~UnitStrainVelocity() = default;

UnitStrainAcceleration::UnitStrainAcceleration() : UnitLinear(QStringLiteral("STRAIN_ACCELERATION"))
{
  fillKind(*this, &uStrainAccel, __PRETTY_FUNCTION__, "Do not instanciate, use uStrainAccel!",
           {{SEC, "%/s\u00b2", 1.0}, {MSEC, "%/ms\u00b2", 1000000.0}}, SEC);
}
UnitStrainAcceleration::~UnitStrainAcceleration() = default;

UnitArea::UnitArea() : UnitLinear(QStringLiteral("AREA"))
{
  fillKind(*this, &uArea, __PRETTY_FUNCTION__, "Do not instanciate, use uArea!",
           {{MM2, "mm\u00b2", 1.0},
            {UM2, "\u00b5m\u00b2", 0.000001},
            {M2, "m\u00b2", 1000000.0},
            {INCH2, "in\u00b2", 645.16},
            {FT2, "ft\u00b2", 92903.04},
            {MIL2, "mil\u00b2", 0.00064516}},
           MM2);
}
UnitArea::~UnitArea() = default;

UnitVolume::UnitVolume() : UnitLinear(QStringLiteral("VOLUME"))
{
  fillKind(*this, &uVolume, __PRETTY_FUNCTION__, "Do not instanciate, use uVolume!",
           {{MM3, "mm\u00b3", 1.0},
            {UM3, "\u00b5m\u00b3", 0.000000001},
            {M3, "m\u00b3", 1000000000.0},
            {LITRE, "l", 1000000.0},
            {INCH3, "in\u00b3", 16387.064},
            {FT3, "ft\u00b3", 28316846.59}},
           MM3);
}
UnitVolume::~UnitVolume() = default;

UnitFraction::UnitFraction() : UnitLinear(QStringLiteral("FRACTION"))
{
  fillKind(*this, &uFraction, __PRETTY_FUNCTION__, "Do not instanciate, use uFraction!",
           {{FRACTION_PERCENT, "%", 0.01}, {FRACTION_PERMILLE, "\u2030", 0.001}}, FRACTION_PERCENT);
}
UnitFraction::~UnitFraction() = default;

UnitCurvature::UnitCurvature() : UnitLinear(QStringLiteral("CURVATURE"))
{
  fillKind(*this, &uCurvature, __PRETTY_FUNCTION__, "Do not instanciate, use uCurvature!",
           {{PER_MM, "/ mm", 1.0},
            {PER_UM, "/ \u00b5m", 1000.0},
            {PER_M, "/ m", 0.001},
            {PER_INCH, "/ in", 1.0 / INCH_MM},
            {PER_FT, "/ ft", 1.0 / FOOT_MM},
            {PER_MIL, "/ mil", 1.0 / MIL_MM}},
           PER_MM);
}
UnitCurvature::~UnitCurvature() = default;

UnitAngleVelocity::UnitAngleVelocity() : UnitLinear(QStringLiteral("ANGLE_VELOCITY"))
{
  fillKind(*this, &uAngleVelocity, __PRETTY_FUNCTION__, "Do not instanciate, use uAngleVelocity!",
           {{DEG_PER_S, "deg/s", 1.0}, {DEG_PER_MIN, "deg/min", 1.0 / 60.0}, {DEG_PER_H, "deg/h", 1.0 / 3600.0}},
           DEG_PER_S);
}
UnitAngleVelocity::~UnitAngleVelocity() = default;

UnitAngleAcceleration::UnitAngleAcceleration() : UnitLinear(QStringLiteral("ANGLE_ACCELERATION"))
{
  fillKind(*this, &uAngleAccel, __PRETTY_FUNCTION__, "Do not instanciate, use uAngleAccel!",
           {{DEG_PER_S2, "deg/s\u00b2", 1.0}}, DEG_PER_S2);
}
UnitAngleAcceleration::~UnitAngleAcceleration() = default;

// In this order: derived units are destroyed first, then the kinds in reverse.
UnitLength uLength;
UnitTemp uTemp;
UnitAngle uAngle;
UnitTime uTime;
UnitStrain uStrain;
UnitPress uPress;
UnitFigure uFigure;
UnitShutter uShutter;
UnitVelocity uVelocity;
UnitAcceleration uAccel;
UnitStrainVelocity uStrainVelocity;
UnitStrainAcceleration uStrainAccel;
UnitArea uArea;
UnitVolume uVolume;
UnitFraction uFraction;
UnitCurvature uCurvature;
UnitAngleVelocity uAngleVelocity;
UnitAngleAcceleration uAngleAccel;

std::vector<Unit*> Unit::getAvailableUnitsForApplication(Application_t application)
{
  std::vector<Unit*> units = {&uLength, &uTime, &uTemp, &uFigure, &uShutter, &uArea};
  const std::vector<Unit*> motion = {&uStrain, &uVelocity,    &uStrainVelocity, &uAngleVelocity,
                                     &uAccel,  &uStrainAccel, &uAngleAccel};
  switch (application)
  {
  case APP_DUNVEK:
  case APP_KELVO:
  case APP_PELMAR:
  case APP_STOVEN:
    units.insert(units.end(), motion.begin(), motion.end());
    break;
  case APP_MALVOR:
  case APP_GESRIN:
  case APP_GESRINVIEWER:
    units.insert(units.end(), motion.begin(), motion.end());
    units.insert(units.end(), {&uVolume, &uCurvature});
    break;
  case APP_VEXO:
  case APP_VEXOVIEWER:
    units.insert(units.end(), {&uVolume, &uCurvature});
    break;
  default:
    break;
  }
  units.push_back(&uAngle);
  return units;
}

namespace
{
// Ends derived units still alive at exit when the library was not closed.
struct DerivedUnitsAtExit
{
  ~DerivedUnitsAtExit() { UnitDiff::clearUnits(); }
} derivedUnitsAtExit;
} // namespace

} // namespace Kyb
