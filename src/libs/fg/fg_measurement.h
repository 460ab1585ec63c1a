#pragma once

#include "fg_global.h"
#include "fg_light.h"
#include "fg_measurement_records.h"

#include "kyb_time.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace Kyb
{
class ErrorLog;
class Grabber;
class Image;
class Image8;
class Image16;
template <class T>
class BaVec2d;

// The parameters of one measurement sequence.
class KYBFGRABBER_EXPORT VexoMeasurementSnapParams
{
public:
  VexoMeasurementSnapParams() = default;
  VexoMeasurementSnapParams(const std::vector<Time>& shutterTimes, const Time& referenceShutterTime, bool useTapeline,
                            const Time& tapeShutterTime, std::uint32_t numberOfSteps, bool triggered,
                            double shutterFactor)
      : shutterTimes(shutterTimes),
        referenceShutterTime(referenceShutterTime),
        useTapeline(useTapeline),
        tapeShutterTime(tapeShutterTime),
        numberOfSteps(numberOfSteps),
        triggered(triggered),
        shutterFactor(shutterFactor)
  {}

  // One per exposure, at most 16.
  std::vector<Time> shutterTimes;
  Time referenceShutterTime;
  // Seconds for which a light-factor calibration stays valid.
  std::uint32_t lightFactorValidity = 0;
  bool forceLightFactorCalibration = false;
  bool useTapeline = false;
  Time tapeShutterTime;
  std::uint32_t numberOfSteps = 0;
  bool triggered = false;
  // The heterodyne sequences scale every exposure by it.
  double shutterFactor = 1.0;
};

// Plans and runs the measurement sequences of a fringe-projection sensor.
// It owns no pixels: it knows which server buffer holds which image, drives
// light, slide and shutter in order, and asks the server to combine buffers.
// "left" selects the left camera, false the right one.
class KYBFGRABBER_EXPORT VexoMeasurementObject
{
public:
  explicit VexoMeasurementObject(Grabber* grabber) : m_grabber(grabber) {}
  VexoMeasurementObject(const VexoMeasurementObject&) = default;
  VexoMeasurementObject& operator=(const VexoMeasurementObject&) = default;
  virtual ~VexoMeasurementObject();

  virtual bool allocateMeasurementMemory(std::uint32_t steps, std::uint32_t shutters, FG::ReferenceSnapMode_t mode,
                                         ErrorLog* log) = 0;
  virtual bool freeMeasurementMemory(ErrorLog* log) = 0;
  virtual std::uint32_t getPhaseBuffer(std::uint32_t phaseImage, bool left) = 0;
  // The final phase image.
  virtual std::uint32_t getPhaseBuffer(bool left) = 0;
  virtual std::uint32_t getModulationBuffer(std::uint32_t phaseImage, bool left) = 0;
  virtual std::uint32_t getModulationBuffer(bool left) = 0;
  virtual std::uint32_t getGraylevelBuffer(std::uint32_t shutter, bool left) = 0;
  // The combined grey-level image.
  virtual std::uint32_t getGraylevelBuffer(bool left) = 0;
  virtual std::uint32_t getFeatureBuffer(bool left) = 0;
  virtual std::uint32_t getTargetBuffer(bool left) = 0;
  virtual std::vector<std::uint32_t> getNumberOfStepPossibilities() = 0;
  virtual std::uint32_t getNumberOfPhaseImages() = 0;
  virtual bool snapMeasurementImages(const VexoMeasurementSnapParams& params, ErrorLog* log, bool* aborted) = 0;
  virtual bool finishMeasurement(ErrorLog* log) = 0;
  virtual void getUsedShutterTimes(std::vector<Time>* shutters, Time* reference);
  virtual bool computeModulationImage(std::uint8_t minModulation, ErrorLog* log);
  virtual bool computeAbsPhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                               ErrorLog* log) = 0;
  virtual bool isAbsolutePhaseCorrected() { return false; }
  // Lets a measurement kind set the 8-bit modulation buffers of a request.
  virtual void fill8BitModulationParameter(FG::NetModulation* request, std::uint32_t shutter);
  // Lets a measurement kind set the per-exposure phase buffers of a request.
  virtual void fillShutterSeparatedPhases(FG::NetPhaseVexo2* request);
  virtual bool setReferenceLighting(bool on, ErrorLog* log);
  virtual bool setTolvikLightingBrightness(bool on, ErrorLog* log);
  // Buffer tables [camera][index], the left camera first; only the heterodyne kinds have them.
  virtual std::vector<std::vector<std::uint32_t>> getHeterodyneBuffers();
  virtual std::vector<std::vector<std::uint32_t>> getUnwHeterodyneBuffers();
  virtual std::vector<std::vector<std::uint32_t>> getUnwPhaseBuffers();
  virtual std::vector<std::vector<std::uint32_t>> getDiffBuffers();
  // Only the grey-code kinds have them.
  virtual std::uint32_t getNumberOfGraycodes();
  virtual std::uint32_t getGraycodeBuffer(std::uint32_t code, std::uint32_t shutter, bool left);
  virtual std::uint32_t getGraycodeBuffer(bool left);
  virtual std::uint32_t getReferenceBufferImp(bool left) = 0;
  virtual std::uint32_t getDarkReferenceBuffer(bool left);
  virtual std::uint32_t getFringeBuffer(std::uint32_t phaseImage, std::uint32_t step, std::uint32_t shutter,
                                        bool left) = 0;
  virtual std::uint32_t getPhaseOffset(std::uint32_t phaseImage);
  virtual bool isDirectionOfFringesInverted() = 0;

  // The dark-reference buffer in difference mode, else the reference buffer.
  std::uint32_t getReferenceBuffer(bool left);
  bool wasLightFactorActuallyCalibrated(bool* actually, Time* when) const;
  bool waitOnLampWarmup(ErrorLog* log, bool* aborted);
  // The images of the movement check, left then right; the caller owns them.
  bool getMovementEllipseImages(std::vector<Image8*>* images, ErrorLog* log);

  // Server computations on the buffers of the last sequence.
  bool computePhaseImages(ErrorLog* log);
  // Snaps shared by every measurement kind; the images belong to the caller.
  bool snapReferenceImages(const Time& shutter, bool triggered, double shutterFactor, FG::ReferenceSnapMode_t mode,
                           std::vector<Image*>* images, ErrorLog* log);
  // A reference snap, the exposures combined by the server into one 16-bit
  // image per camera, and a second reference snap.
  bool snapFeatureImages(std::vector<Time> shutterTimes, const Time& referenceShutter, bool lampOff,
                         const Time& lampOffShutter, double shutterFactor, bool triggered, FG::ReferenceSnapMode_t mode,
                         std::vector<Image*>* referenceImages, std::vector<Image*>* combinedImages,
                         std::vector<Image*>* litImages, ErrorLog* log);
  bool snapCameraImages(double lightFactor, LightGrabberObject::TolvikBrightness_t brightness, const Time& shutter,
                        bool triggered, std::vector<Image*>* images, ErrorLog* log);
  // Combines the grey-level images of the last sequence's exposures.
  bool combineGraylevelImages(ErrorLog* log);

  // Calibrates the projector slide from three slide positions; only the
  // three-pattern kinds can. The images belong to the caller.
  bool calibrateSlide(const BaVec2d<double>& first, const BaVec2d<double>& second, const BaVec2d<double>& third,
                      std::uint32_t phaseOffset16, std::vector<double>* values, std::uint32_t* newPhaseOffset16,
                      std::vector<Image16*>* images, bool* notFlagA, bool* notFlagB, ErrorLog* log);
  bool computeLightChange(std::uint8_t minModulation, bool flag, std::vector<std::vector<double>>* values1,
                          std::vector<std::vector<double>>* values2, std::vector<std::vector<double>>* values3,
                          std::vector<std::vector<double>>* values4, ErrorLog* log);

protected:
  bool switchOffLaser(ErrorLog* log);
  // Laser off, reference lighting on and the slide out of the light path.
  bool prepareReferenceSnap(ErrorLog* log);
  bool setReferenceShutter(bool corrected, ErrorLog* log);
  bool setMeasurementShutter(std::uint32_t shutter, ErrorLog* log);
  void computeMovementEllipseSnapMode();
  bool snapDarkReferenceBuffer(const Time& shutter, ErrorLog* log);
  // Snaps the initialised cameras into first onward.
  bool snapCameras(std::uint32_t first, bool triggered, ErrorLog* log);
  // Buffers of the grabber's image size, type 0 8-bit, 1 16-bit, 2 32-bit grey.
  bool allocateBuffers(std::uint32_t first, std::uint32_t count, std::uint32_t type, ErrorLog* log);
  bool freeBuffers(std::uint32_t first, std::uint32_t count, ErrorLog* log);
  // The computed buffers 0 onward, and their count zeroed once all are free.
  bool freeCompBuffers(ErrorLog* log);
  // Ends sequence mode and frees the measurement and computed buffers.
  bool freeSequenceMeasurementMemory(ErrorLog* log);
  // Phase images 0 to 2 of the three-pattern sensors: left, then right.
  static std::uint32_t threePatternPhaseBuffer(std::uint32_t phaseImage, bool left);
  // A buffer table [camera][index] of consecutive buffers per camera.
  static std::vector<std::vector<std::uint32_t>> bufferTable(std::uint32_t leftFirst, std::uint32_t rightFirst,
                                                             std::uint32_t count);
  // The phase offset of the three-pattern sensors: the third pattern is shifted
  // back by the sensor's 16-bit phase offset.
  std::uint32_t threePatternPhaseOffset(std::uint32_t phaseImage) const;
  // The programming errors of a sequence that does not fit the allocated memory.
  void checkSnapParams(const VexoMeasurementSnapParams& params) const;
  bool checkStepCount(std::uint32_t steps, ErrorLog* log) const;
  // The start of a measurement: the save number, the light-factor state and the exposures.
  void beginSequence(const VexoMeasurementSnapParams& params, bool* aborted, ErrorLog* log);

  // Sequence mode: records each exposure `repeats` times and the reference
  // once, and waits until every camera has all images. A failure while
  // recording throws Kyb::Exception ("images snapped error", "trigger lost
  // error", "aborted"); a failure to start or to ask the slide gives false.
  bool recordSequence(const std::vector<Time>& exposures, const Time& reference, std::uint32_t repeats, bool* aborted,
                      ErrorLog* log);
  // Places the recorded images in the image-list buffers and stops the sequence.
  bool placeSequenceImages(std::uint32_t imagesPerCamera, ErrorLog* log);
  // After a failed recording: stops the sequence and releases its images.
  void cleanUpSequence(ErrorLog* log);
  // Allocates the measurement buffers of a sequence sensor: the target pair and
  // the tail from plainTail on as plain buffers, those between as image-list buffers.
  bool allocateSequenceBuffers(std::uint32_t first, std::uint32_t end, std::uint32_t plainTail, ErrorLog* log);
  // Written after each absolute-phase computation into the save directory.
  bool writeMeasurementInfo(std::uint32_t minModulation);
  QString measurementInfoFileName() const;
  bool computePhaseImages(std::uint32_t phaseImage, std::uint32_t phaseOffset, ErrorLog* log);
  bool computeHeterodynePhase(const FG::AbsPhaseCorrectionParams& params, std::uint8_t minModulation, bool flag,
                              ErrorLog* log);
  // The count of the measurement memory; more exposures than the server records hold are refused.
  bool checkShutterCount(std::uint32_t shutters, std::uint32_t limit, ErrorLog* log) const;

  Grabber* m_grabber;
  std::uint32_t m_numberOfShutterTimes = 0;
  std::uint32_t m_numberOfSteps = 0;
  std::uint32_t m_numberOfMeasurementBuffers = 0;
  std::uint32_t m_numberOfCompBuffers = 0;
  std::vector<Time> m_usedShutterTimes;
  Time m_referenceShutterTime;
  bool m_useTapeline = false;
  Time m_tapeShutterTime;
  std::uint32_t m_infoFileCounter = 0;
  std::int32_t m_imageNumber = 0;
  bool m_lightFactorCalibrated = false;
  FG::AbsPhaseCorrectionParams m_absPhaseCorrectionParams;
  FG::ReferenceSnapMode_t m_referenceSnapMode = FG::REFERENCE_SINGLE;
  Time m_lightFactorTime;
  bool m_lightFactorValid = false;
  std::uint32_t m_lightFactorValidity = 0;
  bool m_forceLightFactorCalibration = false;
  bool m_lightFactorActuallyCalibrated = false;
  std::int32_t m_movementEllipseSnapMode = 0;
  std::uint32_t m_movementEllipseShutter = 0;
};

} // namespace Kyb
