#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "kyb_error.h"

#include "kyb_cfg_template.h"

#include <sstream>

using Kyb::Cal::CalObject;
using Kyb::Cal::Information;

TEST(CalObject, NewCross2HasItsScalesAndDefaults)
{
  const CalObject object(Kyb::Cal::OBJ_CROSS2);
  EXPECT_EQ(object.getIdentifier(), -1);
  ASSERT_EQ(object.getNumberOfScales(), 2u);
  EXPECT_EQ(object.getScale(0), CalObject::Scale(302, 309, 0.001));
  EXPECT_EQ(object.getScale(1), CalObject::Scale(312, 318, 0.001));
  EXPECT_EQ(object.getTemperature(), 20.0);
  EXPECT_EQ(object.getDefaultBrightness(), Information::BRIGHTNESS_25);
  EXPECT_EQ(object.getDefaultSnapMode(), Information::SINGLE_SHOT);
  EXPECT_EQ(object.getConfigLevel(), static_cast<Kyb::Cfg::Level>(2));
  EXPECT_EQ(CalObject().getType(), Kyb::Cal::OBJ_UNKNOWN);
  EXPECT_EQ(CalObject().getNumberOfScales(), 0u);
}

TEST(CalObject, KindTables)
{
  EXPECT_EQ(CalObject::getNumberOfScales(Kyb::Cal::OBJ_PANEL), 1u);
  EXPECT_EQ(CalObject::getNumberOfScales(Kyb::Cal::OBJ_UNKNOWN), 0u);
  EXPECT_EQ(CalObject::getNumberOfScales(static_cast<Kyb::Cal::Object_t>(9)), 0u);
  EXPECT_EQ(Kyb::Cal::getTypeName(Kyb::Cal::OBJ_PANEL2), QStringLiteral("panel2"));
  EXPECT_TRUE(Kyb::Cal::getTypeName(static_cast<Kyb::Cal::Object_t>(5)).isEmpty());
  EXPECT_EQ(CalObject(Kyb::Cal::OBJ_CROSS).getScaleText(1), QStringLiteral("vertical"));
  EXPECT_EQ(CalObject(Kyb::Cal::OBJ_PANEL).getScaleText(0), QStringLiteral("point distance"));
  EXPECT_TRUE(CalObject::hasIdentifier(Kyb::Cal::OBJ_PANEL2));
  EXPECT_FALSE(CalObject::hasIdentifier(Kyb::Cal::OBJ_CROSS));
}

TEST(CalObject, IdentifierRange)
{
  CalObject object(Kyb::Cal::OBJ_PANEL2);
  for (auto [given, stored] : {std::pair{359, -1}, {360, 360}, {405, 405}, {406, -1}})
  {
    object.setIdentifier(given);
    EXPECT_EQ(object.getIdentifier(), stored) << given;
  }
}

TEST(CalObject, SettersClampInclusively)
{
  CalObject object(Kyb::Cal::OBJ_CROSS);
  object.setTemperature(-300.0);
  EXPECT_EQ(object.getTemperature(), -273.0);
  object.setTemperature(5000.0);
  EXPECT_EQ(object.getTemperature(), 5000.0);
  object.setLense(0.05);
  EXPECT_EQ(object.getLense(), 0.1);
  object.setExpCoeff(1500.0);
  EXPECT_EQ(object.getExpCoeff(), 1000.0);
  object.setEllipseRadius(50.0);
  EXPECT_EQ(object.getEllipseRadius(), 50.0);
  object.setEllipseQuality(-1.0);
  EXPECT_EQ(object.getEllipseQuality(), 0.0);
  object.setScale(1, 9999.0);
  EXPECT_EQ(object.getScale(1).getDistance(), 2500.0);
  object.setDefaultBrightness(Information::BRIGHTNESS_100);
  object.setDefaultBrightness(static_cast<Information::Brightness_t>(7));
  EXPECT_EQ(object.getDefaultBrightness(), Information::BRIGHTNESS_100);
  object.setDefaultBrightness(Information::NO_BRIGHTNESS_CONTROL);
  EXPECT_EQ(object.getDefaultBrightness(), Information::BRIGHTNESS_25);
}

TEST(CalObject, ScalesForPrincipleDistance)
{
  CalObject object(Kyb::Cal::OBJ_PANEL2);
  object.setScale(0, 1000.0);
  object.setScale(1, 1000.0);
  const std::vector<CalObject::Scale> scales = object.getScalesForPrincipleDistance();
  ASSERT_EQ(scales.size(), 4u);
  EXPECT_EQ(scales[2], CalObject::Scale(309, 313, 500.0));
  EXPECT_EQ(scales[3], CalObject::Scale(311, 315, 500.0));
  EXPECT_EQ(CalObject(Kyb::Cal::OBJ_CROSS2).getScalesForPrincipleDistance().size(), 2u);
}

TEST(CalObject, TemplateCarriesNameAndLevel)
{
  CalObject object(Kyb::Cal::OBJ_PANEL);
  object.setName(QStringLiteral("Plate"));
  object.setConfigLevel(static_cast<Kyb::Cfg::Level>(1));
  const Kyb::Cfg::Template t = object.getTemplate();
  EXPECT_EQ(t.getName(), QStringLiteral("Plate"));
  EXPECT_EQ(t.getConfigLevel(), static_cast<Kyb::Cfg::Level>(1));
}

TEST(CalObjectDeathTest, MisuseIsAProgrammingError)
{
  CalObject panel(Kyb::Cal::OBJ_PANEL);
  EXPECT_DEATH(panel.setIdentifier(370), "Internal program error: no identifier for old objects");
  EXPECT_DEATH(panel.getScale(1), "Internal program error: bad scale index");
  EXPECT_DEATH(panel.setScale(1, 3.0), "Internal program error: bad scale index");
  EXPECT_DEATH(panel.getScaleText(1), "Internal program error: bad scale index");
  EXPECT_DEATH(CalObject().getScaleText(0), "Internal program error: bad scale index");
}

namespace
{
CalObject sampleCross2()
{
  CalObject object(Kyb::Cal::OBJ_CROSS2);
  object.setName(QStringLiteral("My Cross"));
  object.setIdentifier(370);
  object.setScale(0, 1000.0);
  object.setScale(1, 700.0);
  object.setExpCoeff(11.5);
  object.setTemperature(20.5);
  object.setLense(12.0);
  return object;
}

std::string text(const CalObject& object)
{
  std::ostringstream out;
  out << object;
  return out.str();
}
} // namespace

TEST(CalObjectText, WritesOneLine)
{
  EXPECT_EQ(text(sampleCross2()), "2 My\\_Cross 3 370 2 302 309 1000.000000 312 318 700.000000 11.5 20.5 3 0.4 12 3 0");
}

TEST(CalObjectText, WriterLeavesTheStreamInDefaultNotation)
{
  std::ostringstream out;
  out << std::scientific << sampleCross2() << ' ' << 0.5;
  EXPECT_TRUE(out.str().ends_with(" 0.5"));
}

TEST(CalObjectText, ReadsBackAnEqualObject)
{
  const CalObject original = sampleCross2();
  std::istringstream in(text(original));
  CalObject read;
  in >> read;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(read, original);
}

TEST(CalObjectText, VersionOneTakesTheDefaultSettings)
{
  CalObject target(Kyb::Cal::OBJ_PANEL);
  target.setDefaultBrightness(Information::BRIGHTNESS_100);
  target.setDefaultSnapMode(Information::DOUBLE_SNAP);
  std::istringstream in("1 Plate 0 -1 1 103 105 800.25 0 20 3 0.4 12");
  in >> target;
  EXPECT_FALSE(in.fail());
  EXPECT_EQ(target.getName(), QStringLiteral("Plate"));
  EXPECT_EQ(target.getScale(0).getDistance(), 800.25);
  EXPECT_EQ(target.getDefaultBrightness(), Information::BRIGHTNESS_25);
  EXPECT_EQ(target.getDefaultSnapMode(), Information::SINGLE_SHOT);
}

TEST(CalObjectText, UnfittingLinesLeaveTheTarget)
{
  struct Case
  {
    const char* line;
    bool bad;
  };
  const Case cases[] = {
      {"2 x 1 -1 1 9 16 5.0 0 20 3 0.4 12 3 0", false},           // cross with one scale
      {"2 x 1 -1 2 9 16 5.0 19 25 6.0 0 20 3 0.4 12 3 0", false}, // wrong scale ids
      {"2 x 4 -1 0 0 20 3 0.4 12 3 0", false},                    // unknown kind
      {"3 x 0 -1 1 103 105 5.0 0 20 3 0.4 12 3 0", true},         // unknown version
      {"2 x 0 -1 1 103 105", true},                               // cut short
      {"2 x 0 -1 1 103 105 abc 0 20 3 0.4 12 3 0", true},         // not a number
  };
  for (const Case& c : cases)
  {
    const CalObject before = sampleCross2();
    CalObject target = before;
    std::istringstream in(c.line);
    in >> target;
    EXPECT_EQ(target, before) << c.line;
    EXPECT_EQ(in.fail(), c.bad) << c.line;
  }
}

TEST(CalObjectText, BrightnessZeroReadsAsQuarterLight)
{
  CalObject target;
  std::istringstream in("2 p 0 -1 1 103 105 5 0 20 3 0.4 12 0 1");
  in >> target;
  EXPECT_EQ(target.getType(), Kyb::Cal::OBJ_PANEL);
  EXPECT_EQ(target.getDefaultBrightness(), Information::BRIGHTNESS_25);
  EXPECT_EQ(target.getDefaultSnapMode(), Information::DOUBLE_SNAP);
}

namespace
{
using Kyb::Cal::Calibration;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ScaleBar;
using V3 = Kyb::BaVec3d<double>;

void addCodedPoints(Calibration& cal, int first, int last)
{
  for (int id = first; id <= last; ++id)
    cal.createObjectPoint(V3(id, 0, 0), false, id).setType(ObjectPoint::CODED_POINT);
}

QString check(const CalObject& object, const Calibration& cal)
{
  Kyb::ErrorLog log;
  const bool ok = object.checkObjectType(&cal, &log);
  return ok ? QStringLiteral("ok") : log.getLog().trimmed();
}
} // namespace

TEST(CalObjectType, CrossChecks)
{
  Calibration cal(QStringLiteral("c.cal"));
  cal.addScaleBar(new ScaleBar(QStringLiteral("h"), 9, 16, 1000.0, 1.0, 0.0, 20.0));
  cal.addScaleBar(new ScaleBar(QStringLiteral("v"), 19, 24, 1000.0, 1.0, 0.0, 20.0));
  addCodedPoints(cal, 8, 26);
  const CalObject cross(Kyb::Cal::OBJ_CROSS);
  EXPECT_EQ(check(cross, cal), QStringLiteral("ok"));
  cal.createObjectPoint(V3(0, 0, 0), false, 50).setType(ObjectPoint::CODED_POINT);
  EXPECT_EQ(check(cross, cal), QStringLiteral("invalid object point 50"));
  cal.deleteObjectPoint(50);
  cal.deleteObjectPoint(26);
  EXPECT_EQ(check(cross, cal), QStringLiteral("missing object point 26"));
  EXPECT_EQ(check(CalObject(Kyb::Cal::OBJ_PANEL), cal), QStringLiteral("wrong number of scales (2 != 1)"));
  EXPECT_EQ(check(CalObject(Kyb::Cal::OBJ_PANEL2), cal), QStringLiteral("invalid scale id"));
  EXPECT_FALSE(CalObject().checkObjectType(&cal, nullptr));
}

TEST(CalObjectType, Panel2IdentifierMark)
{
  Calibration cal(QStringLiteral("p.cal"));
  cal.addScaleBar(new ScaleBar(QStringLiteral("a"), 301, 305, 1000.0, 1.0, 0.0, 20.0));
  cal.addScaleBar(new ScaleBar(QStringLiteral("b"), 303, 307, 1000.0, 1.0, 0.0, 20.0));
  addCodedPoints(cal, 301, 316);
  addCodedPoints(cal, 371, 371);
  const CalObject panel2(Kyb::Cal::OBJ_PANEL2);
  EXPECT_EQ(check(panel2, cal), QStringLiteral("ok"));
  addCodedPoints(cal, 372, 372);
  EXPECT_EQ(check(panel2, cal), QStringLiteral("invalid object point 372"));
}

TEST(CalObjectType, Cross2MissingPoints)
{
  Calibration cal(QStringLiteral("x.cal"));
  cal.addScaleBar(new ScaleBar(QStringLiteral("a"), 302, 309, 1000.0, 1.0, 0.0, 20.0));
  cal.addScaleBar(new ScaleBar(QStringLiteral("b"), 312, 318, 1000.0, 1.0, 0.0, 20.0));
  addCodedPoints(cal, 301, 319);
  for (int id : {301, 303, 304, 305})
    cal.deleteObjectPoint(id);
  const CalObject cross2(Kyb::Cal::OBJ_CROSS2);
  EXPECT_EQ(check(cross2, cal), QStringLiteral("ok"));
  cal.deleteObjectPoint(306);
  EXPECT_EQ(check(cross2, cal), QStringLiteral("too many missing points (5 > 4)"));
}
