#include "kyb_init.h"
#include "kyb_unit.h"

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

using Kyb::Unit;
using Kyb::UnitDiff;
using Kyb::UnitLinear;

namespace
{
// The unit objects are process-wide: every test leaves them as it found them.
class UnitTest : public testing::Test
{
protected:
  void TearDown() override
  {
    UnitDiff::clearUnits();
    Kyb::uLength.setDefault(Unit::MM);
    Kyb::uTemp.setDefault(Unit::DEG_C);
    Kyb::uFigure.setDPI(72);
    Kyb::uFigure.setDefault(Unit::MM);
  }
};

using UnitDeathTest = UnitTest;

QString micro(const char* rest)
{
  return QChar(0x00B5) + QString::fromUtf8(rest);
}
} // namespace

TEST_F(UnitTest, IdentifiersOfTheKindsResolveBothWays)
{
  const std::vector<std::pair<const Unit*, const char*>> kinds = {
      {&Kyb::uLength, "LENGTH"},
      {&Kyb::uTemp, "TEMPERATURE"},
      {&Kyb::uAngle, "ANGLE"},
      {&Kyb::uTime, "TIME"},
      {&Kyb::uStrain, "STRAIN"},
      {&Kyb::uPress, "PRESSURE"},
      {&Kyb::uShutter, "SHUTTER"},
      {&Kyb::uFigure, "FIGURE"},
      {&Kyb::uVelocity, "VELOCITY"},
      {&Kyb::uAccel, "ACCELERATION"},
      {&Kyb::uStrainVelocity, "STRAIN_VELOCITY"},
      {&Kyb::uStrainAccel, "STRAIN_ACCELERATION"},
      {&Kyb::uArea, "AREA"},
      {&Kyb::uVolume, "VOLUME"},
      {&Kyb::uFraction, "FRACTION"},
      {&Kyb::uCurvature, "CURVATURE"},
      {&Kyb::uAngleVelocity, "ANGLE_VELOCITY"},
      {&Kyb::uAngleAccel, "ANGLE_ACCELERATION"},
  };
  for (const auto& [unit, id] : kinds)
  {
    EXPECT_EQ(Unit::getID(unit), QString::fromLatin1(id));
    bool known = false;
    EXPECT_EQ(Unit::getUnit(QString::fromLatin1(id), &known), unit) << id;
    EXPECT_TRUE(known);
  }
}

TEST_F(UnitTest, NoUnitAndUnknownIdentifiers)
{
  EXPECT_EQ(Unit::getID(nullptr), QStringLiteral("NO_UNIT"));

  bool known = false;
  EXPECT_EQ(Unit::getUnit(QStringLiteral("NO_UNIT"), &known), nullptr);
  EXPECT_TRUE(known);

  // Identifiers from damaged or newer files must not end the program.
  for (const char* id : {"LENGTHS", "length", "", "DIFF_NOTHING_K"})
  {
    known = true;
    EXPECT_EQ(Unit::getUnit(QString::fromLatin1(id), &known), nullptr) << id;
    EXPECT_FALSE(known) << id;
  }
}

TEST_F(UnitTest, PerSecondOfLengthStrainAndAngleAreTheirOwnKinds)
{
  EXPECT_EQ(Unit::getUnit(QStringLiteral("DIFF_LENGTH_s")), &Kyb::uVelocity);
  EXPECT_EQ(Unit::getUnit(QStringLiteral("DIFF_STRAIN_s")), &Kyb::uStrainVelocity);
  EXPECT_EQ(Unit::getUnit(QStringLiteral("DIFF_ANGLE_s")), &Kyb::uAngleVelocity);
  EXPECT_EQ(UnitDiff::getUnit(&Kyb::uLength, QStringLiteral("s")), &Kyb::uVelocity);
}

TEST_F(UnitTest, DerivedUnitIsCreatedOnceWithTheBaseNumbersAndScale)
{
  const Unit* perKelvin = Unit::getUnit(QStringLiteral("DIFF_LENGTH_K"));
  ASSERT_NE(perKelvin, nullptr);
  EXPECT_EQ(Unit::getUnit(QStringLiteral("DIFF_LENGTH_K")), perKelvin);
  EXPECT_EQ(UnitDiff::getUnit(&Kyb::uLength, QStringLiteral("K")), perKelvin);
  EXPECT_EQ(Unit::getID(perKelvin), QStringLiteral("DIFF_LENGTH_K"));

  EXPECT_EQ(perKelvin->getUnits(), Kyb::uLength.getUnits());
  EXPECT_EQ(perKelvin->getName(), QStringLiteral("mm/K"));
  EXPECT_EQ(perKelvin->getUName(Unit::UM), micro("m/K"));
  EXPECT_EQ(perKelvin->getUName(Unit::INCH), QStringLiteral("in/K"));
  EXPECT_DOUBLE_EQ(perKelvin->from(2.0, Unit::INCH), 50.8);
  EXPECT_DOUBLE_EQ(perKelvin->to(1.0, Unit::UM), 1000.0);
}

TEST_F(UnitTest, DerivedUnitWithEmptySuffixKeepsTheBaseNames)
{
  const Unit* same = Unit::getUnit(QStringLiteral("DIFF_LENGTH_"));
  ASSERT_NE(same, nullptr);
  EXPECT_NE(same, &Kyb::uLength);
  EXPECT_EQ(Unit::getID(same), QStringLiteral("DIFF_LENGTH_"));
  EXPECT_EQ(same->getUName(Unit::FT), QStringLiteral("ft"));
}

TEST_F(UnitTest, DerivedTemperatureIsADifferenceWithoutZeroPoint)
{
  const Unit* rate = Unit::getUnit(QStringLiteral("DIFF_TEMPERATURE_s"));
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->getUName(Unit::KELVIN), QStringLiteral("K/s"));
  EXPECT_DOUBLE_EQ(rate->to(1.0, Unit::KELVIN), 1.0);
  EXPECT_NEAR(rate->to(1.0, Unit::DEG_F), 1.8, 1e-12);
  EXPECT_DOUBLE_EQ(rate->to(0.0, Unit::DEG_F), 0.0);
}

TEST_F(UnitTest, DerivedIdentifierTakesTheLongestMatchingBase)
{
  const Unit* rate = Unit::getUnit(QStringLiteral("DIFF_STRAIN_VELOCITY_K"));
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->getName(), QStringLiteral("%/s/K"));
  EXPECT_EQ(Unit::getID(rate), QStringLiteral("DIFF_STRAIN_VELOCITY_K"));
}

TEST_F(UnitTest, DerivedUnitsOfDerivedUnitsAndClearing)
{
  // A derived base must exist before its own derived units can be named.
  EXPECT_EQ(Unit::getUnit(QStringLiteral("DIFF_DIFF_LENGTH_K_s")), nullptr);
  ASSERT_NE(Unit::getUnit(QStringLiteral("DIFF_LENGTH_K")), nullptr);
  const Unit* perKelvinSecond = Unit::getUnit(QStringLiteral("DIFF_DIFF_LENGTH_K_s"));
  ASSERT_NE(perKelvinSecond, nullptr);
  EXPECT_EQ(perKelvinSecond->getName(), QStringLiteral("mm/K/s"));

  UnitDiff::clearUnits();
  bool known = true;
  // A fresh lookup builds the unit again.
  const Unit* again = Unit::getUnit(QStringLiteral("DIFF_LENGTH_K"), &known);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(known);
  EXPECT_EQ(Unit::getID(again), QStringLiteral("DIFF_LENGTH_K"));
}

TEST_F(UnitTest, ConcurrentLookupsShareOneDerivedUnit)
{
  std::vector<const Unit*> found(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i)
    threads.emplace_back([&found, i] { found[i] = Unit::getUnit(QStringLiteral("DIFF_AREA_h")); });
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_NE(found[0], nullptr);
  for (const Unit* unit : found)
    EXPECT_EQ(unit, found[0]);
}

TEST_F(UnitTest, PlainLinearUnitsRegisterWhileTheyLive)
{
  const Unit* address = nullptr;
  {
    UnitLinear custom(QStringLiteral("TEST_CUSTOM"));
    custom.addUnit(Unit::MM, Kyb::UnitEntry(QStringLiteral("px"), 2.0));
    custom.setDefault(Unit::MM);
    address = &custom;
    EXPECT_EQ(Unit::getUnit(QStringLiteral("TEST_CUSTOM")), address);
    EXPECT_DOUBLE_EQ(custom.from(3.0), 6.0);
    const Unit* perK = Unit::getUnit(QStringLiteral("DIFF_TEST_CUSTOM_K"));
    ASSERT_NE(perK, nullptr);
    EXPECT_EQ(perK->getName(), QStringLiteral("px/K"));
  }
  bool known = true;
  EXPECT_EQ(Unit::getUnit(QStringLiteral("TEST_CUSTOM"), &known), nullptr);
  EXPECT_FALSE(known);
}

TEST_F(UnitTest, UnitByNameIsExact)
{
  Unit::Units_t unit = Unit::HOUR;
  EXPECT_TRUE(Kyb::uLength.getUnitByName(micro("m"), &unit));
  EXPECT_EQ(unit, Unit::UM);

  unit = Unit::HOUR;
  EXPECT_FALSE(Kyb::uLength.getUnitByName(QStringLiteral("MM"), &unit));
  EXPECT_FALSE(Kyb::uLength.getUnitByName(QStringLiteral("um"), &unit));
  EXPECT_EQ(unit, Unit::HOUR);

  // Names shared between kinds resolve within the asked kind.
  EXPECT_TRUE(Kyb::uFraction.getUnitByName(QStringLiteral("%"), &unit));
  EXPECT_EQ(unit, Unit::FRACTION_PERCENT);
}

TEST_F(UnitTest, ConversionLaw)
{
  EXPECT_DOUBLE_EQ(Kyb::uTemp.to(20.0, Unit::KELVIN), 293.15);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.to(20.0, Unit::DEG_F), 68.0);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.to(20.0, Unit::DEG_R), 16.0);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.from(212.0, Unit::DEG_F), 100.0);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.to(0.0, Unit::KELVIN, Unit::DEG_F), -459.67);
  EXPECT_DOUBLE_EQ(Kyb::uLength.to(25.4, Unit::INCH), 1.0);
  EXPECT_DOUBLE_EQ(Kyb::uLength.to(1.0, Unit::FT, Unit::INCH), 12.0);
  EXPECT_DOUBLE_EQ(Kyb::uAngle.to(std::numbers::pi, Unit::DEG), 180.0);
  EXPECT_DOUBLE_EQ(Kyb::uFraction.to(0.5, Unit::FRACTION_PERCENT), 50.0);
  EXPECT_DOUBLE_EQ(Kyb::uVelocity.to(1000.0, Unit::M_PER_S, Unit::KM_PER_H), 3600.0);

  // Without a unit: the default, through the cached factor and offset.
  Kyb::uTemp.setDefault(Unit::KELVIN);
  EXPECT_EQ(Kyb::uTemp.getName(), QStringLiteral("K"));
  EXPECT_EQ(Kyb::uTemp.getDefault(), Unit::KELVIN);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.to(0.0), 273.15);
  EXPECT_DOUBLE_EQ(Kyb::uTemp.from(273.15), 0.0);
}

TEST_F(UnitTest, TextKeepsThePrecisionOfTheSourceUnit)
{
  struct Case
  {
    const Unit* unit;
    double value;
    unsigned digits;
    Unit::Units_t source;
    Unit::Units_t target;
    const char* text;
  };
  const Case cases[] = {
      {&Kyb::uLength, 1.0, 2, Unit::MM, Unit::UM, "1000"},
      {&Kyb::uLength, 1.0, 2, Unit::MM, Unit::M, "0.00100"},
      {&Kyb::uLength, 25.4, 2, Unit::MM, Unit::INCH, "1.0000"},
      {&Kyb::uLength, 1.25, 3, Unit::MM, Unit::MM, "1.250"},
      {&Kyb::uLength, 1.0, 0, Unit::INCH, Unit::MM, "25"},
      {&Kyb::uLength, -0.0, 2, Unit::MM, Unit::MM, "0.00"},
      {&Kyb::uLength, 12345678.0, 2, Unit::MM, Unit::MM, "1.2345678e+07"},
      {&Kyb::uLength, -10000000.0, 0, Unit::MM, Unit::MM, "-1.0000000e+07"},
      {&Kyb::uLength, 9999999.0, 0, Unit::MM, Unit::MM, "9999999"},
      {&Kyb::uTemp, 100.0, 1, Unit::DEG_C, Unit::DEG_F, "212.0"},
      {&Kyb::uTemp, 0.0, 1, Unit::KELVIN, Unit::DEG_C, "-273.1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.unit->toString(c.value, c.digits, c.source, c.target), QString::fromLatin1(c.text)) << c.text;

  EXPECT_EQ(Kyb::uTemp.toString(100.0, 1, Unit::DEG_F), QStringLiteral("212.0"));
  EXPECT_EQ(Kyb::uTemp.toString(-32.0 * 5.0 / 9.0, 1, Unit::DEG_F), QStringLiteral("0.0"));
  Kyb::uLength.setDefault(Unit::UM);
  EXPECT_EQ(Kyb::uLength.toString(0.5, 2), QStringLiteral("500"));
}

TEST_F(UnitTest, DigitDifferenceAndStepAdjustment)
{
  EXPECT_EQ(Kyb::uLength.digitDifferenceToInternal(Unit::UM), 3);
  EXPECT_EQ(Kyb::uLength.digitDifferenceToInternal(Unit::M), -3);
  EXPECT_EQ(Kyb::uLength.digitDifferenceToInternal(Unit::MM), 0);

  EXPECT_NEAR(Kyb::uLength.getStepAdjustmentFactor(Unit::INCH), 2.54, 1e-12);
  EXPECT_NEAR(Kyb::uLength.getStepAdjustmentFactor(Unit::FT), 3.048, 1e-12);
  EXPECT_NEAR(Kyb::uLength.getStepAdjustmentFactor(Unit::UM), 1.0, 1e-12);
  EXPECT_NEAR(Kyb::uLength.getStepAdjustmentFactor(Unit::M), 1.0, 1e-12);
  EXPECT_NEAR(Kyb::uArea.getStepAdjustmentFactor(Unit::MIL2), 0.64516, 1e-12);

  // A resolution of 0 makes the pixel infinitely large; the steps must still end.
  Kyb::uFigure.setDPI(0);
  EXPECT_EQ(Kyb::uFigure.getStepAdjustmentFactor(Unit::PIXEL), 1.0);
}

TEST_F(UnitTest, FigureResolution)
{
  EXPECT_EQ(Kyb::uFigure.getDPI(), 72u);
  EXPECT_DOUBLE_EQ(Kyb::uFigure.from(1.0, Unit::PIXEL), 0.35277777777777775);

  Kyb::uFigure.setDPI(300);
  EXPECT_EQ(Kyb::uFigure.getDPI(), 300u);
  EXPECT_DOUBLE_EQ(Kyb::uFigure.from(1.0, Unit::PIXEL), 25.4 / 300.0);
  EXPECT_DOUBLE_EQ(Kyb::uFigure.from(300.0), 300.0); // default mm is untouched

  Kyb::uFigure.setDefault(Unit::PIXEL);
  Kyb::uFigure.setDPI(150);
  EXPECT_DOUBLE_EQ(Kyb::uFigure.from(150.0), 25.4);
  EXPECT_EQ(Kyb::uFigure.getName(), QStringLiteral("pixel"));
}

TEST_F(UnitTest, CopiesConvertButAreNotRegistered)
{
  UnitLinear copy(Kyb::uLength);
  EXPECT_DOUBLE_EQ(copy.to(25.4, Unit::INCH), 1.0);
  EXPECT_EQ(copy.getName(), QStringLiteral("mm"));

  // Assignment between kinds copies table and default, never the identity.
  Kyb::UnitLinear target(QStringLiteral("TEST_TARGET"));
  target = Kyb::uTemp;
  EXPECT_EQ(target.getName(), QString::fromUtf8("\u00b0C"));
  EXPECT_EQ(Unit::getID(&target), QStringLiteral("TEST_TARGET"));
}

TEST_F(UnitTest, ExpansionCoefficientTexts)
{
  EXPECT_EQ(Unit::getExpCoeffUnitAsAscii(), QStringLiteral("10^-6 1/K"));
  EXPECT_EQ(Unit::getExpCoeffUnitAsHtml(), QStringLiteral("10<sup>-6</sup> K<sup>-1</sup>"));
}

// Numbers and display names are stored in files and format texts: they never change.
TEST_F(UnitTest, CatalogueNumbersNamesAndDefaults)
{
  struct Kind
  {
    const Unit* unit;
    std::vector<std::pair<Unit::Units_t, const char*>> names;
    const char* defaultName;
  };
  const Kind kinds[] = {
      {&Kyb::uLength,
       {{Unit::MM, "mm"},
        {Unit::UM, "\u00b5m"},
        {Unit::M, "m"},
        {Unit::INCH, "in"},
        {Unit::FT, "ft"},
        {Unit::MIL, "mil"}},
       "mm"},
      {&Kyb::uTemp,
       {{Unit::DEG_C, "\u00b0C"}, {Unit::KELVIN, "K"}, {Unit::DEG_R, "\u00b0R"}, {Unit::DEG_F, "\u00b0F"}},
       "\u00b0C"},
      {&Kyb::uAngle, {{Unit::DEG, "deg"}}, "deg"},
      {&Kyb::uTime, {{Unit::SEC, "s"}, {Unit::MSEC, "ms"}, {Unit::MINUTE, "min"}, {Unit::HOUR, "h"}}, "s"},
      {&Kyb::uStrain, {{Unit::PERCENT, "%"}, {Unit::PERMILLE, "\u2030"}, {Unit::UM_PER_M, "\u00b5m/m"}}, "%"},
      {&Kyb::uPress, {{Unit::MPA, "MPa"}, {Unit::BAR, "bar"}}, "MPa"},
      {&Kyb::uShutter, {{Unit::SEC, "s"}, {Unit::MSEC, "ms"}, {Unit::USEC, "\u00b5s"}}, "s"},
      {&Kyb::uFigure, {{Unit::MM, "mm"}, {Unit::INCH, "in"}, {Unit::PIXEL, "pixel"}}, "mm"},
      {&Kyb::uVelocity,
       {{Unit::MM_PER_S, "mm/s"},
        {Unit::UM_PER_S, "\u00b5m/s"},
        {Unit::M_PER_S, "m/s"},
        {Unit::FT_PER_S, "ft/s"},
        {Unit::FT_PER_MIN, "ft/min"},
        {Unit::KM_PER_H, "km/h"},
        {Unit::MILE_PER_H, "mile/h"}},
       "mm/s"},
      {&Kyb::uAccel,
       {{Unit::MM_PER_S2, "mm/s\u00b2"},
        {Unit::UM_PER_S2, "\u00b5m/s\u00b2"},
        {Unit::M_PER_S2, "m/s\u00b2"},
        {Unit::FT_PER_S2, "ft/s\u00b2"},
        {Unit::GRAVITY, "g"}},
       "mm/s\u00b2"},
      {&Kyb::uStrainVelocity,
       {{Unit::SEC, "%/s"}, {Unit::MSEC, "%/ms"}, {Unit::MINUTE, "%/min"}, {Unit::HOUR, "%/h"}},
       "%/s"},
      {&Kyb::uStrainAccel, {{Unit::SEC, "%/s\u00b2"}, {Unit::MSEC, "%/ms\u00b2"}}, "%/s\u00b2"},
      {&Kyb::uArea,
       {{Unit::MM2, "mm\u00b2"},
        {Unit::UM2, "\u00b5m\u00b2"},
        {Unit::M2, "m\u00b2"},
        {Unit::INCH2, "in\u00b2"},
        {Unit::FT2, "ft\u00b2"},
        {Unit::MIL2, "mil\u00b2"}},
       "mm\u00b2"},
      {&Kyb::uVolume,
       {{Unit::MM3, "mm\u00b3"},
        {Unit::UM3, "\u00b5m\u00b3"},
        {Unit::M3, "m\u00b3"},
        {Unit::LITRE, "l"},
        {Unit::INCH3, "in\u00b3"},
        {Unit::FT3, "ft\u00b3"}},
       "mm\u00b3"},
      {&Kyb::uFraction, {{Unit::FRACTION_PERCENT, "%"}, {Unit::FRACTION_PERMILLE, "\u2030"}}, "%"},
      {&Kyb::uCurvature,
       {{Unit::PER_MM, "/ mm"},
        {Unit::PER_UM, "/ \u00b5m"},
        {Unit::PER_M, "/ m"},
        {Unit::PER_INCH, "/ in"},
        {Unit::PER_FT, "/ ft"},
        {Unit::PER_MIL, "/ mil"}},
       "/ mm"},
      {&Kyb::uAngleVelocity,
       {{Unit::DEG_PER_S, "deg/s"}, {Unit::DEG_PER_MIN, "deg/min"}, {Unit::DEG_PER_H, "deg/h"}},
       "deg/s"},
      {&Kyb::uAngleAccel, {{Unit::DEG_PER_S2, "deg/s\u00b2"}}, "deg/s\u00b2"},
  };
  for (const Kind& kind : kinds)
  {
    std::vector<Unit::Units_t> numbers;
    for (const auto& [number, name] : kind.names)
    {
      numbers.push_back(number);
      EXPECT_EQ(kind.unit->getUName(number), QString::fromUtf8(name)) << name;
    }
    EXPECT_EQ(kind.unit->getUnits(), numbers) << kind.defaultName;
    EXPECT_EQ(kind.unit->getName(), QString::fromUtf8(kind.defaultName));
  }
  EXPECT_EQ(QString::fromUtf8("\u00b5").at(0).unicode(), 0x00B5); // MICRO SIGN, not GREEK MU
  EXPECT_EQ(Unit::GRAVITY, 59);
  EXPECT_EQ(Unit::FRACTION_PERCENT, 47);
}

TEST_F(UnitTest, CatalogueFactors)
{
  struct Factor
  {
    const Unit* unit;
    Unit::Units_t number;
    double factor;
  };
  const Factor factors[] = {
      {&Kyb::uLength, Unit::MIL, 0.0254},
      {&Kyb::uTemp, Unit::DEG_F, 0.5555555555555556},
      {&Kyb::uAngle, Unit::DEG, 0.017453292519943295},
      {&Kyb::uStrain, Unit::UM_PER_M, 0.0001},
      {&Kyb::uPress, Unit::BAR, 0.1},
      {&Kyb::uShutter, Unit::USEC, 0.000001},
      {&Kyb::uVelocity, Unit::FT_PER_MIN, 5.08},
      {&Kyb::uVelocity, Unit::KM_PER_H, 277.77777777777777},
      {&Kyb::uVelocity, Unit::MILE_PER_H, 447.04166666666663},
      {&Kyb::uAccel, Unit::GRAVITY, 9810.0},
      {&Kyb::uStrainVelocity, Unit::MSEC, 1000.0},
      {&Kyb::uStrainVelocity, Unit::HOUR, 0.0002777777777777778},
      {&Kyb::uStrainAccel, Unit::MSEC, 1000000.0},
      {&Kyb::uArea, Unit::FT2, 92903.04},
      {&Kyb::uVolume, Unit::FT3, 28316846.59},
      {&Kyb::uVolume, Unit::LITRE, 1000000.0},
      {&Kyb::uFraction, Unit::FRACTION_PERMILLE, 0.001},
      {&Kyb::uCurvature, Unit::PER_FT, 0.0032808398950131233},
      {&Kyb::uCurvature, Unit::PER_MIL, 39.37007874015748},
      {&Kyb::uAngleVelocity, Unit::DEG_PER_MIN, 0.016666666666666666},
  };
  for (const Factor& f : factors)
  {
    const double offset = f.unit == &Kyb::uTemp ? 32.0 : 0.0;
    EXPECT_EQ(f.unit->from(1.0 + offset, f.number), f.factor) << Unit::getID(f.unit).toStdString() << " " << f.number;
    EXPECT_EQ(f.unit->to(0.0, f.number), offset);
  }
  EXPECT_EQ(Kyb::uTemp.from(0.0, Unit::KELVIN), -273.15);
}

TEST_F(UnitDeathTest, MisuseIsAProgrammingError)
{
  EXPECT_DEATH(Kyb::uLength.to(1.0, Unit::DEG), "Internal program error: wrong unit\n");
  EXPECT_DEATH(Kyb::uLength.from(1.0, Unit::SEC), "Internal program error: wrong unit\n");
  EXPECT_DEATH(Kyb::uLength.getUName(Unit::SEC), "Internal program error: wrong unit\n");
  EXPECT_DEATH(Kyb::uLength.setDefault(Unit::PIXEL), "Internal program error: wrong unit\n");
  EXPECT_DEATH(Kyb::uLength.to(1.0, Unit::DEG, Unit::MM), "Internal program error: wrong unit 1\n");
  EXPECT_DEATH(Kyb::uLength.to(1.0, Unit::MM, Unit::DEG), "Internal program error: wrong unit 2\n");

  const UnitLinear copy(Kyb::uLength);
  EXPECT_DEATH(Unit::getID(&copy), "Internal program error: unknown unit instance\n");
}

TEST_F(UnitDeathTest, KindsExistOnce)
{
  EXPECT_DEATH(Kyb::UnitLength(), "Internal program error: Do not instanciate, use uLength!\nin function .*UnitLength");
  EXPECT_DEATH(Kyb::UnitAngleAcceleration(), "Do not instanciate, use uAngleAccel!");
  EXPECT_DEATH(Kyb::UnitFigure(), "Do not instanciate, use uFigure!");
}

TEST_F(UnitDeathTest, SecondDerivedUnitOfOneIdentifier)
{
  ASSERT_NE(Unit::getUnit(QStringLiteral("DIFF_LENGTH_K")), nullptr);
  EXPECT_DEATH(UnitDiff(&Kyb::uLength, QStringLiteral("K")), "Internal program error: multiple instance of diff unit");
}

TEST_F(UnitTest, UnitSetsPerApplication)
{
  using Kyb::uAccel, Kyb::uAngle, Kyb::uAngleAccel, Kyb::uAngleVelocity, Kyb::uArea, Kyb::uCurvature, Kyb::uFigure,
      Kyb::uLength, Kyb::uShutter, Kyb::uStrain, Kyb::uStrainAccel, Kyb::uStrainVelocity, Kyb::uTemp, Kyb::uTime,
      Kyb::uVelocity, Kyb::uVolume;
  const std::vector<Unit*> motion = {&uLength, &uTime,        &uTemp,      &uFigure,         &uShutter,
                                     &uArea,   &uStrain,      &uVelocity,  &uStrainVelocity, &uAngleVelocity,
                                     &uAccel,  &uStrainAccel, &uAngleAccel};
  std::vector<Unit*> withMotion = motion;
  withMotion.push_back(&uAngle);
  std::vector<Unit*> withMotionAndVolume = motion;
  withMotionAndVolume.insert(withMotionAndVolume.end(), {&uVolume, &uCurvature, &uAngle});
  const std::vector<Unit*> volume = {&uLength, &uTime,   &uTemp,      &uFigure, &uShutter,
                                     &uArea,   &uVolume, &uCurvature, &uAngle};
  const std::vector<Unit*> basic = {&uLength, &uTime, &uTemp, &uFigure, &uShutter, &uArea, &uAngle};

  const std::vector<std::pair<int, const std::vector<Unit*>*>> cases = {
      {Kyb::APP_DUNVEK, &withMotion},
      {Kyb::APP_KELVO, &withMotion},
      {Kyb::APP_PELMAR, &withMotion},
      {Kyb::APP_STOVEN, &withMotion},
      {Kyb::APP_MALVOR, &withMotionAndVolume},
      {Kyb::APP_GESRIN, &withMotionAndVolume},
      {Kyb::APP_GESRINVIEWER, &withMotionAndVolume},
      {Kyb::APP_VEXO, &volume},
      {Kyb::APP_VEXOVIEWER, &volume},
      {Kyb::APP_ORVIX, &basic},
      {Kyb::APP_SERVER, &basic},
      {Kyb::APP_OTHER, &basic},
      {42, &basic},
  };
  for (const auto& [application, expected] : cases)
    EXPECT_EQ(Unit::getAvailableUnitsForApplication(static_cast<Kyb::Application_t>(application)), *expected)
        << application;
  EXPECT_EQ(withMotion.size(), 14u);
  EXPECT_EQ(withMotionAndVolume.size(), 16u);
}
