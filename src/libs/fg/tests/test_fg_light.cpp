#include "fg_light.h"

#include "KybGrabber.h"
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

  Grabber grabber;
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
  for (const Row& row : {Row{1.0, L::TOLVIK_BRIGHTNESS_FULL, 3.0, 3.0}, Row{1.005, L::TOLVIK_BRIGHTNESS_HALF, 1.5, 1.5},
                         Row{1.0, L::TOLVIK_BRIGHTNESS_QUARTER, 3.0, 1.0}, Row{0.5, L::TOLVIK_BRIGHTNESS_FULL, 1.0, 1.0}})
  {
    light.setDataForVexoMeasurement(row.measurementValue, 1.0, L::LIGHT_SOURCE_WHITE);
    light.setMeasureBrightness(row.brightness);
    EXPECT_EQ(light.getStaticTolvikLightAmplifier(), row.staticAmplifier) << row.measurementValue << row.brightness;
    EXPECT_EQ(light.getTolvikLightAmplifier(), row.amplifier) << row.measurementValue << row.brightness;
  }

  Grabber bare;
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
  Grabber grabber;
  LightGrabberObject light(&grabber);
  light.setTolvikComputedLightAmplifier(3.0, true, L::TOLVIK_BRIGHTNESS_HALF);
  light.setMeasureBrightness(L::TOLVIK_BRIGHTNESS_FULL);
  EXPECT_EQ(light.getTolvikLightAmplifier(), 6.0);
}

TEST(Light, BrightnessOutsideRangeIsAProgrammingError)
{
  Grabber grabber;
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
  Grabber grabber;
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
