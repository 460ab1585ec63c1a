#include "fg_sensor_objects.h"

#include "KybGrabber.h"

namespace Kyb
{
LightGrabberObject* Grabber::getLightObject() const
{
  return m_sensorObjects ? m_sensorObjects->light.get() : nullptr;
}

VexoStorageParams* Grabber::getVexoStorageObject() const
{
  return m_sensorObjects ? m_sensorObjects->storage.get() : nullptr;
}

VexoSlideObject* Grabber::getVexoSlideObject() const
{
  return m_sensorObjects ? m_sensorObjects->slide.get() : nullptr;
}

VexoMeasurementObject* Grabber::getVexoMeasureObject() const
{
  return m_sensorObjects ? m_sensorObjects->measure.get() : nullptr;
}

FGCalibrationObject* Grabber::getCalibrationObject() const
{
  return m_sensorObjects ? m_sensorObjects->calibration.get() : nullptr;
}

void Grabber::setSensorObjects(std::unique_ptr<LightGrabberObject> light, std::unique_ptr<VexoStorageParams> storage,
                               std::unique_ptr<VexoSlideObject> slide)
{
  m_sensorObjects = std::make_shared<FG::SensorObjects>();
  m_sensorObjects->light = std::move(light);
  m_sensorObjects->storage = std::move(storage);
  m_sensorObjects->slide = std::move(slide);
}

} // namespace Kyb
