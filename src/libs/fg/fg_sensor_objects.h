#pragma once

#include "fg_light.h"
#include "fg_light_calibration.h"
#include "fg_measurement.h"
#include "fg_slide.h"
#include "fg_storage.h"

#include <memory>

namespace Kyb::FG
{
// The grabber's objects for the connected sensor kind.
struct SensorObjects
{
  std::unique_ptr<LightGrabberObject> light;
  std::unique_ptr<VexoStorageParams> storage;
  std::unique_ptr<VexoSlideObject> slide;
  std::unique_ptr<VexoMeasurementObject> measure;
  // Stays from the initialisation until the grabber goes.
  std::unique_ptr<FGCalibrationObject> calibration;
};

} // namespace Kyb::FG
