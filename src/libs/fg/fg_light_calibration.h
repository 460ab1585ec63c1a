#pragma once

#include "fg_global.h"
#include "fg_light.h"
#include "fg_measurement_records.h"

#include "Ellipse.h"
#include "KybGrabber.h"

#include <QString>
#include <vector>

namespace Kyb
{
class EllipseParameter;
class Image;

namespace FG
{
// The smallest per-image median distance from each mark of a to the nearest
// mark of b within 10 pixels; -1 when no image has three matched marks.
KYBFGRABBER_EXPORT double computeMovement(const std::vector<std::vector<Ellipse>>& a,
                                          const std::vector<std::vector<Ellipse>>& b);
// The ratio of the mean grey values around the marks of a in the images b and
// a, over the marks whose five centre pixels are unsaturated in both; false
// with fewer than ten such marks.
KYBFGRABBER_EXPORT bool compareAverageEllipseGray(const std::vector<Image*>& a, const std::vector<Image*>& b,
                                                  const std::vector<std::vector<Ellipse>>& ellipses, double* ratio);
} // namespace FG

// Snaps the images of a calibration object's marks from every camera,
// optionally with the projector light subtracted and with a check that the
// sensor did not move, and finds the marks.
class KYBFGRABBER_EXPORT FGCalibrationObject
{
public:
  explicit FGCalibrationObject(Grabber* grabber) : m_grabber(grabber) {}
  FGCalibrationObject(const FGCalibrationObject&) = default;
  FGCalibrationObject& operator=(const FGCalibrationObject&) = default;
  virtual ~FGCalibrationObject();

  virtual void initializeCalibrationData() { m_calibratedLightAmplifier = -1.0; }
  virtual bool supportsReferenceDiffMode() const { return false; }
  virtual bool hasDifferentLightAmplifiers() const { return false; }
  virtual double getStaticLightAmplifierFactor(LightGrabberObject::TolvikBrightness_t /*brightness*/) const
  {
    return 1.0;
  }
  virtual bool calibrateLightAmplifierFactor(const std::vector<Grabber::Camera>& cameras, const Time& shutter,
                                             double multiplier, const EllipseParameter& parameter,
                                             LightGrabberObject::TolvikBrightness_t brightness, bool* tooFewMarks,
                                             Time* correctedShutter, ErrorLog* log);

  // The images and reference images belong to the caller afterwards.
  bool snapImages(const Time& shutter, const std::vector<Grabber::Camera>& cameras, const std::vector<QString>& names,
                  double lightValue, bool useRetro, bool externalTrigger,
                  LightGrabberObject::TolvikBrightness_t brightness, FG::ReferenceSnapMode_t mode, bool computeMovement,
                  const EllipseParameter& parameter, std::vector<Image*>* images, std::vector<Image*>* referenceImages,
                  std::vector<std::vector<Ellipse>>* ellipses, double* movement, ErrorLog* log, bool* aborted);
  double getCalibratedLightAmplifierFactor() const { return m_calibratedLightAmplifier; }
  // Releases the buffers snapImages reserved.
  bool freeBuffer(ErrorLog* log);

protected:
  virtual bool setLight(bool on, LightGrabberObject::TolvikBrightness_t brightness, double value, bool useRetro,
                        ErrorLog* log);
  static void findEllipses(const EllipseParameter& parameter, const std::vector<Image*>& images,
                           std::vector<std::vector<Ellipse>>* ellipses);

  Grabber* m_grabber;
  std::uint32_t m_firstBuffer = 0;
  std::uint32_t m_numberOfBuffers = 0;
  double m_calibratedLightAmplifier = -1.0;

private:
  bool allocateBuffer(ErrorLog* log);
  bool snapTriggered(const Time& shutter, const std::vector<Grabber::Camera>& cameras, double lightValue, bool useRetro,
                     const EllipseParameter& parameter, std::vector<Image*>* images,
                     std::vector<std::vector<Ellipse>>* ellipses, ErrorLog* log, bool* aborted);
  // Sends the subtraction of the dark set; the movement set follows the lit one.
  bool subtractDarkImages(std::uint32_t cameras, bool withMovement, ErrorLog* log);
  bool fetchImages(std::uint32_t first, const std::vector<QString>& names, std::vector<Image*>* images, ErrorLog* log);
};

class KYBFGRABBER_EXPORT BrennCalibrationObject : public FGCalibrationObject
{
public:
  using FGCalibrationObject::FGCalibrationObject;
  bool supportsReferenceDiffMode() const override { return true; }
};

class KYBFGRABBER_EXPORT TolvikCalibrationObject : public FGCalibrationObject
{
public:
  using FGCalibrationObject::FGCalibrationObject;
  bool supportsReferenceDiffMode() const override { return true; }
  bool hasDifferentLightAmplifiers() const override { return true; }
  double getStaticLightAmplifierFactor(LightGrabberObject::TolvikBrightness_t brightness) const override;
  bool calibrateLightAmplifierFactor(const std::vector<Grabber::Camera>& cameras, const Time& shutter,
                                     double multiplier, const EllipseParameter& parameter,
                                     LightGrabberObject::TolvikBrightness_t brightness, bool* tooFewMarks,
                                     Time* correctedShutter, ErrorLog* log) override;

protected:
  bool setLight(bool on, LightGrabberObject::TolvikBrightness_t brightness, double value, bool useRetro,
                ErrorLog* log) override;
};

} // namespace Kyb
