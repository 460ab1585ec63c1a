#include "fg_light.h"

#include "KybGrabber.h"
#include "fg_sensor_test_support.h"
#include "fg_slide.h"
#include "fg_storage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Kyb;
using L = LightGrabberObject;

// A grabber with storage parameters whose amplifier factors the light object sets.
struct LightSensor
{
  LightSensor()
  {
    grabber.setSensorObjects(std::make_unique<TolvikLightGrabberObject>(&grabber),
                             std::make_unique<TolvikHeterodyneStorageParams>(&grabber), nullptr);
  }
  LightGrabberObject& light() { return *grabber.getLightObject(); }

  Grabber grabber{QString()};
};

TEST(Light, CapabilitiesHandTheAmplifierFactorsToTheStorage)
{
  LightSensor sensor;
  sensor.light().setCapabilities(true, false, true, true, false, 2.5, 1.25);
  EXPECT_TRUE(sensor.light().hasWhiteLight());
  EXPECT_FALSE(sensor.light().canSetWhiteLightBrightness());
  EXPECT_TRUE(sensor.light().hasRetroLight());
  EXPECT_TRUE(sensor.light().canSetRetroBrightness());
  EXPECT_FALSE(sensor.light().hasLaser());
  EXPECT_EQ(sensor.grabber.getVexoStorageObject()->getTolvikLightAmplifierFactor(), 2.5);
  EXPECT_EQ(sensor.grabber.getVexoStorageObject()->getTolvikLightAmplifierFactor50(), 1.25);
}

TEST(Light, StaticAmplifierByOpening)
{
  LightSensor sensor;
  LightGrabberObject& light = sensor.light();
  light.setCapabilities(true, true, false, false, false, 3.0, 1.5);
  struct Row
  {
    double measurementValue;
    L::TolvikBrightness_t brightness;
    double staticAmplifier;
    double amplifier;
  };
  for (const Row& row :
       {Row{1.0, L::TOLVIK_BRIGHTNESS_FULL, 3.0, 3.0}, Row{1.005, L::TOLVIK_BRIGHTNESS_HALF, 1.5, 1.5},
        Row{1.0, L::TOLVIK_BRIGHTNESS_QUARTER, 3.0, 1.0}, Row{0.5, L::TOLVIK_BRIGHTNESS_FULL, 1.0, 1.0}})
  {
    light.setDataForVexoMeasurement(row.measurementValue, 1.0, L::LIGHT_SOURCE_WHITE);
    light.setMeasureBrightness(row.brightness);
    EXPECT_EQ(light.getStaticTolvikLightAmplifier(), row.staticAmplifier) << row.measurementValue << row.brightness;
    EXPECT_EQ(light.getTolvikLightAmplifier(), row.amplifier) << row.measurementValue << row.brightness;
  }

  Grabber bare{QString()};
  LightGrabberObject withoutStorage(&bare);
  EXPECT_EQ(withoutStorage.getStaticTolvikLightAmplifier(), 1.0);
}

TEST(Light, ComputedAmplifierFollowsTheOpening)
{
  LightSensor sensor;
  LightGrabberObject& light = sensor.light();
  light.setCapabilities(true, true, false, false, false, 2.0, 1.0);
  light.setTolvikComputedLightAmplifier(4.0, true, L::TOLVIK_BRIGHTNESS_FULL);
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_HALF);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 2.0);
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_FULL);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 4.0);
  // The quarter opening has no amplifier and keeps the computed one for later.
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_QUARTER);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 1.0);
  light.setTolvikComputedLightAmplifier(9.0, true, L::TOLVIK_BRIGHTNESS_QUARTER);
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_FULL);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 4.0);
  // An invalid computed amplifier gives way to the static one.
  light.setTolvikComputedLightAmplifier(4.0, false, L::TOLVIK_BRIGHTNESS_FULL);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 2.0);
}

TEST(Light, ComputedAmplifierWithoutStorageUsesRatioTwo)
{
  Grabber grabber{QString()};
  LightGrabberObject light(&grabber);
  light.setTolvikComputedLightAmplifier(3.0, true, L::TOLVIK_BRIGHTNESS_HALF);
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_FULL);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 6.0);
}

TEST(Light, BrightnessOutsideRangeIsAProgrammingError)
{
  Grabber grabber{QString()};
  LightGrabberObject light(&grabber);
  light.setLightBrightness(0.0);
  light.setRetroBrightness(1.0);
  EXPECT_EQ(light.getLightBrightness(), 0.0);
  EXPECT_DEATH(light.setLightBrightness(1.5), "Internal program error: Light value is not valid");
  EXPECT_DEATH(light.setRetroBrightness(-0.1), "Internal program error: Light value is not valid");
  EXPECT_DEATH(light.setLaser(true, nullptr), "Internal program error: Server has no laser capabilities");
  TolvikLightGrabberObject tolvik(&grabber);
  EXPECT_DEATH(tolvik.setLightShutter(static_cast<TolvikLightGrabberObject::ShutterPosition_t>(4), nullptr),
               "Internal program error: Wrong light shutter position!");
}

TEST(Light, LampsWithoutControlAnswerFixedValues)
{
  Grabber grabber{QString()};
  LightGrabberObject light(&grabber);
  bool first = false;
  bool second = false;
  int firstValue = 0;
  int secondValue = 0;
  unsigned int third = 7;
  EXPECT_TRUE(light.switchLampOn(false, &first, &second, &firstValue, &secondValue, &third, nullptr));
  EXPECT_TRUE(first && second);
  EXPECT_EQ(firstValue, 20);
  EXPECT_EQ(secondValue, 20);
  EXPECT_EQ(third, 0u);
  bool pending = true;
  unsigned int time = 5;
  EXPECT_TRUE(light.getLampWarmupTime(&pending, &time, nullptr));
  EXPECT_FALSE(pending);
  EXPECT_EQ(time, 0u);
}

} // namespace

namespace
{
using namespace FGTest;

// Request 69 or 68: the brightness and the flag word, 1 when the flag is false.
QString brightnessLine(int function, double brightness, bool flag)
{
  return QStringLiteral("%1 16 ").arg(function) + valueHex(brightness) + valueHex(std::uint32_t{flag ? 0u : 1u}) +
         valueHex(std::uint32_t{0});
}

using LightRemote = SensorTest;

TEST_F(LightRemote, UnchangedLightIsNotSentAgain)
{
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(QString());
  light().setCapabilities(true, true, true, true, false, 1.0, 1.0);
  light().setLightBrightness(0.75);
  ASSERT_TRUE(light().setLight(true, true, &log));
  ASSERT_TRUE(light().setLight(true, true, &log));
  light().setLightBrightness(0.75);
  ASSERT_TRUE(light().setLight(true, false, &log));
  light().setLightBrightness(0.5);
  ASSERT_TRUE(light().setLight(true, false, &log));
  ASSERT_TRUE(light().setLight(false, true, &log));
  EXPECT_TRUE(light().setRetro(true, false, &log));
  EXPECT_EQ(finish(),
            (QStringList{brightnessLine(69, 0.75, true), brightnessLine(69, 0.5, false), brightnessLine(69, 0.0, true),
                         // The lamp goes dark first when the retro light takes over.
                         brightnessLine(69, 0.0, false), brightnessLine(68, 1.0, false)}));
}

TEST_F(LightRemote, FailedSwitchingKeepsTheNewStateSoTheNextRequestIsSkipped)
{
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(QStringLiteral("69 code 5\n"));
  EXPECT_FALSE(light().setLight(true, false, &log));
  EXPECT_TRUE(light().isLightOn());
  EXPECT_TRUE(light().setLight(true, false, &log));
  EXPECT_EQ(finish().size(), 1);
}

TEST_F(LightRemote, TolvikShutterPositions)
{
  startSensor<Kyb::TolvikLightGrabberObject, Kyb::TolvikHeterodyneStorageParams, Kyb::TolvikHeterodyneSlideBase>(
      QString());
  auto& tolvik = static_cast<Kyb::TolvikLightGrabberObject&>(light());
  tolvik.setLightBrightness(0.005);
  ASSERT_TRUE(tolvik.setLight(true, false, &log));
  EXPECT_FALSE(tolvik.isLightOn());
  tolvik.setLightBrightness(1.0);
  ASSERT_TRUE(tolvik.setLight(true, false, &log));
  tolvik.setDataForVexoMeasurement(0.5, 1.0, Kyb::LightGrabberObject::LIGHT_SOURCE_WHITE);
  ASSERT_TRUE(tolvik.setLightShutter(Kyb::TolvikLightGrabberObject::SHUTTER_FULL, &log));
  ASSERT_TRUE(tolvik.setLightShutter(Kyb::TolvikLightGrabberObject::SHUTTER_HALF, &log));
  tolvik.setDataForVexoMeasurement(1.0, 1.0, Kyb::LightGrabberObject::LIGHT_SOURCE_WHITE);
  ASSERT_TRUE(tolvik.setLightShutter(Kyb::TolvikLightGrabberObject::SHUTTER_FULL, &log));
  ASSERT_TRUE(tolvik.setLightShutter(Kyb::TolvikLightGrabberObject::SHUTTER_HALF, &log));
  EXPECT_EQ(finish(), (QStringList{brightnessLine(69, 0.0, true), brightnessLine(69, 0.25, true),
                                   brightnessLine(69, 0.25, true), brightnessLine(69, 0.25, true),
                                   brightnessLine(69, 1.0, true), brightnessLine(69, 0.5, true)}));
}

TEST_F(LightRemote, LaserIsSentOnlyOnChangeAndKeptOnRefusal)
{
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(
      QStringLiteral("88 @2 code 4\n"));
  light().setCapabilities(true, false, false, false, true, 1.0, 1.0);
  ASSERT_TRUE(light().setLaser(true, &log));
  ASSERT_TRUE(light().setLaser(true, &log));
  EXPECT_FALSE(light().setLaser(false, &log));
  EXPECT_TRUE(light().isLaserOn());
  EXPECT_EQ(finish(), (QStringList{QStringLiteral("88 1 01"), QStringLiteral("88 1 00")}));
}

TEST_F(LightRemote, LampWorkingTimeOfTheBrennAndTolvikSensors)
{
  startSensor<Kyb::LightGrabberObject, Kyb::Vexo2StorageParams, Kyb::Vexo2SlideObject>(
      QStringLiteral("194 record 10270000\n"));
  bool available = true;
  unsigned int time = 5;
  Kyb::GrabberTestAccess::setShutterLimits(grabber.get(), Kyb::FG::DEV_VEXO2, {}, {}, {}, {});
  ASSERT_TRUE(light().getLampWorkingTime(&available, &time, &log));
  EXPECT_FALSE(available);
  EXPECT_EQ(time, 0u);
  Kyb::GrabberTestAccess::setShutterLimits(grabber.get(), Kyb::FG::DEV_TOLVIK_HETERODYNE, {}, {}, {}, {});
  ASSERT_TRUE(light().getLampWorkingTime(&available, &time, &log));
  EXPECT_TRUE(available);
  EXPECT_EQ(time, 10000u);
  EXPECT_EQ(finish(), QStringList{QStringLiteral("194 0 ")});
}

TEST_F(LightRemote, TolvikLampQueries)
{
  // Ready, not too hot, 30 and 35 degrees, 12 seconds.
  startSensor<Kyb::TolvikLightGrabberObject, Kyb::TolvikHeterodyneStorageParams, Kyb::TolvikHeterodyneSlideBase>(
      QStringLiteral("172 record 0100abcd 1e000000 23000000 0c000000\n171 record 2c010000\n174 @1 code 8\n"));
  bool first = false;
  bool second = true;
  int firstValue = 0;
  int secondValue = 0;
  unsigned int third = 0;
  ASSERT_TRUE(light().switchLampOn(true, &first, &second, &firstValue, &secondValue, &third, &log));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(firstValue, 30);
  EXPECT_EQ(secondValue, 35);
  EXPECT_EQ(third, 12u);
  bool pending = false;
  unsigned int time = 0;
  ASSERT_TRUE(light().getLampWarmupTime(&pending, &time, &log));
  EXPECT_TRUE(pending);
  EXPECT_EQ(time, 300u);
  time = 77;
  EXPECT_FALSE(light().getLampShutterCoolTime(&time, &log));
  EXPECT_EQ(time, 77u);
  EXPECT_EQ(finish(), (QStringList{QStringLiteral("172 1 01"), QStringLiteral("171 0 "), QStringLiteral("174 0 ")}));
}

} // namespace
