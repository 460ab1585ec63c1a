#pragma once

#include "fg_global.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

// The request and reply records of the server's measurement computations,
// sent as they lie in memory: every byte is a member, so a new record is all
// zero but for its defaults.
namespace Kyb::FG
{
enum ReferenceSnapMode_t : std::int32_t
{
  REFERENCE_SINGLE = 0,
  // A reference image at darkness is snapped as well and subtracted.
  REFERENCE_DIFFERENCE = 1
};

// Parameters of the absolute-phase correction; only checkPhaseParams means
// something to the client, the rest is the server's.
struct KYBFGRABBER_EXPORT AbsPhaseCorrectionParams
{
  AbsPhaseCorrectionParams() = default;
  // Selects the preset of the other fields for that check mode.
  explicit AbsPhaseCorrectionParams(std::uint32_t checkPhaseParams);

  std::int32_t value1 = 2;
  bool flag1 = true;
  bool flag2 = true;
  std::uint8_t padding1[2]{};
  std::int32_t value2 = 1;
  bool flag3 = true;
  bool flag4 = true;
  std::uint8_t padding2[2]{};
  std::int32_t value3 = 0;
  std::int32_t checkPhaseParams = 0;
};
static_assert(sizeof(AbsPhaseCorrectionParams) == 24 && offsetof(AbsPhaseCorrectionParams, flag2) == 5 &&
              offsetof(AbsPhaseCorrectionParams, value2) == 8 && offsetof(AbsPhaseCorrectionParams, flag4) == 13 &&
              offsetof(AbsPhaseCorrectionParams, checkPhaseParams) == 20);

template <typename Record>
std::span<const char> bytesOf(const Record& record)
{
  static_assert(std::is_trivially_copyable_v<Record>);
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

template <typename Record>
std::span<char> bytesOf(Record& record)
{
  static_assert(std::is_trivially_copyable_v<Record>);
  return {reinterpret_cast<char*>(&record), sizeof record};
}

constexpr std::uint32_t MAX_SHUTTERS = 16;
constexpr std::uint32_t MAX_STEPS = 16;
constexpr std::uint32_t MAX_CAMERAS = 16;

// Function 190: subtracts the dark reference images.
struct NetDarkReference
{
  std::uint32_t cameraCount = 0;
  std::uint32_t darkBuffers[MAX_CAMERAS]{};
  std::uint32_t referenceBuffers[MAX_CAMERAS]{};
  std::uint32_t resultBuffers[MAX_CAMERAS]{};
};
static_assert(sizeof(NetDarkReference) == 196 && offsetof(NetDarkReference, resultBuffers) == 132);

// Function 72: the modulation image of one phase image and exposure.
struct NetModulation
{
  std::uint32_t fringeBuffersLeft[MAX_STEPS]{};
  std::uint32_t fringeBuffersRight[MAX_STEPS]{};
  std::uint32_t numberOfSteps = 0;
  std::uint32_t shutter = 0;
  std::uint32_t graylevelBufferLeft = 0;
  std::uint32_t graylevelBufferRight = 0;
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint32_t modulation8BitBufferLeft = 0;
  std::uint32_t modulation8BitBufferRight = 0;
  std::uint8_t use8BitModulation = 0;
  std::uint8_t fringesInverted = 0;
  std::uint8_t padding[2]{};
};
static_assert(sizeof(NetModulation) == 164 && offsetof(NetModulation, use8BitModulation) == 160);

// Function 76: the phase image of one phase image; arrays are [exposure][step].
struct NetPhaseVexo2
{
  std::uint32_t fringeBuffersLeft[MAX_SHUTTERS][MAX_STEPS]{};
  std::uint32_t fringeBuffersRight[MAX_SHUTTERS][MAX_STEPS]{};
  std::uint8_t shutterSeparatedPhases = 0;
  std::uint8_t padding1[3]{};
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint32_t numberOfShutterTimes = 0;
  std::uint32_t numberOfSteps = 0;
  std::uint32_t phaseBufferLeft = 0;
  std::uint32_t phaseBufferRight = 0;
  std::uint32_t shutterPhaseBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t shutterPhaseBuffersRight[MAX_SHUTTERS]{};
  std::uint8_t fringesInverted = 0;
  std::uint8_t padding2[3]{};
  std::uint32_t phaseOffset = 0;
};
static_assert(sizeof(NetPhaseVexo2) == 2212 && offsetof(NetPhaseVexo2, modulationBufferLeft) == 2052 &&
              offsetof(NetPhaseVexo2, shutterPhaseBuffersRight) == 2140 &&
              offsetof(NetPhaseVexo2, fringesInverted) == 2204 && offsetof(NetPhaseVexo2, phaseOffset) == 2208);

// Function 50: the absolute phase of the three-period sensors; arrays are [camera][index], left first.
struct NetHeterodynePhase
{
  double lambdaOfFringes[3]{};
  std::uint32_t phaseBuffers[2][3]{};
  std::uint32_t heterodyneBuffers[2][4]{};
  std::uint32_t unwPhaseBuffers[2][3]{};
  std::uint32_t unwHeterodyneBuffers[2][4]{};
  std::uint32_t diffBuffers[2][6]{};
  std::uint32_t modulationBuffers[2][3]{};
  std::uint32_t resultPhaseBuffer[2]{};
  std::uint32_t resultModulationBuffer[2]{};
  std::uint8_t minModulation = 0;
  std::uint8_t flag = 0;
  std::uint8_t padding1[2]{};
  AbsPhaseCorrectionParams correction;
  std::uint8_t padding2[4]{};
};
static_assert(sizeof(NetHeterodynePhase) == 256 && offsetof(NetHeterodynePhase, diffBuffers) == 136 &&
              offsetof(NetHeterodynePhase, resultModulationBuffer) == 216 &&
              offsetof(NetHeterodynePhase, correction) == 228);

// Function 77: the light change between the exposures of a phase image.
struct NetLightChange
{
  std::uint32_t fringeBuffersLeft[MAX_SHUTTERS][MAX_STEPS]{};
  std::uint32_t fringeBuffersRight[MAX_SHUTTERS][MAX_STEPS]{};
  std::uint32_t graylevelBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t graylevelBuffersRight[MAX_SHUTTERS]{};
  std::uint8_t numberOfShutterTimes = 0;
  std::uint8_t padding1[3]{};
  std::uint32_t numberOfSteps = 0;
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint8_t minModulation = 0;
  std::uint8_t flag = 0;
  std::uint8_t padding2[2]{};
};
static_assert(sizeof(NetLightChange) == 2196 && offsetof(NetLightChange, numberOfShutterTimes) == 2176 &&
              offsetof(NetLightChange, numberOfSteps) == 2180 && offsetof(NetLightChange, minModulation) == 2192);

struct NetLightChangeResult
{
  double values1[16]{};
  double values2[16]{};
  double values3[16]{};
  double values4[16]{};
  std::uint32_t count = 0;
  std::uint8_t padding[4]{};
};
static_assert(sizeof(NetLightChangeResult) == 520 && offsetof(NetLightChangeResult, count) == 512);

// Function 150: the heterodyne image of the left camera for the slide calibration.
struct NetSlideHeterodyne
{
  std::uint32_t phaseBuffers[3]{};
  std::uint32_t heterodyneBuffers[4]{};
};
static_assert(sizeof(NetSlideHeterodyne) == 28);

// Function 151: the slide calibration.
struct NetSlideCalibration
{
  std::uint32_t modulationBuffers[3]{};
  std::uint8_t minModulation = 0;
  std::uint8_t padding[3]{};
  std::uint32_t phaseBuffers[3]{};
  std::uint32_t heterodyneBuffers[4]{};
  std::int32_t values[5]{};
};
static_assert(sizeof(NetSlideCalibration) == 64 && offsetof(NetSlideCalibration, phaseBuffers) == 16 &&
              offsetof(NetSlideCalibration, values) == 44);

struct NetSlideCalibrationResult
{
  std::uint8_t newHeterodyne = 0;
  std::uint8_t flagA = 0;
  std::uint8_t flagB = 0;
  std::uint8_t padding = 0;
  std::int32_t phaseOffsetCorrection = 0;
  double values[3]{};
};
static_assert(sizeof(NetSlideCalibrationResult) == 32 && offsetof(NetSlideCalibrationResult, values) == 8);

// Function 180: the 8-bit modulation of one exposure of the heterodyne sequence.
struct NetShutterModulation
{
  std::uint32_t fringeBuffersLeft[12]{}; // index 4 * pattern + step
  std::uint32_t fringeBuffersRight[12]{};
  std::uint32_t graylevelBufferLeft = 0;
  std::uint32_t graylevelBufferRight = 0;
  std::uint32_t modulation8BitBufferLeft = 0;
  std::uint32_t modulation8BitBufferRight = 0;
  std::uint8_t fringesInverted = 0;
  std::uint8_t minModulation = 0;
  std::uint8_t padding[2]{};
};
static_assert(sizeof(NetShutterModulation) == 116 && offsetof(NetShutterModulation, fringesInverted) == 112);

// Function 181: combines the 8-bit modulations of the exposures.
struct NetCombineModulation
{
  std::uint32_t modulation8BitBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t modulation8BitBuffersRight[MAX_SHUTTERS]{};
  std::uint32_t count = 0;
  std::uint32_t resultBufferLeft = 0;
  std::uint32_t resultBufferRight = 0;
};
static_assert(sizeof(NetCombineModulation) == 140);

// Function 182: the absolute phase of the sequence-mode heterodyne sensors;
// arrays are [camera], left first, then [exposure][pattern][step].
struct NetHeterodyneBrentol
{
  double lambdaOfFringes[3]{};
  std::uint32_t phaseBuffers[2][3]{};
  std::uint32_t fringeBuffers[2][MAX_SHUTTERS][3][4]{};
  std::uint32_t zero[2]{};
  std::uint32_t phaseOffset = 0;
  std::uint32_t phaseShutterBuffers[2][MAX_SHUTTERS]{};
  std::uint32_t modulation8BitBuffers[2][MAX_SHUTTERS]{};
  std::uint32_t numberOfShutterTimes = 0;
  std::uint32_t heterodyneBuffers[2][4]{};
  std::uint32_t unwPhaseBuffers[2][3]{};
  std::uint32_t unwHeterodyneBuffers[2][4]{};
  std::uint32_t diffBuffers[2][6]{};
  std::uint32_t resultPhaseBuffer[2]{};
  std::uint32_t resultModulationBuffer[2]{};
  std::uint8_t minModulation = 0;
  std::uint8_t flag = 0;
  std::uint8_t padding1[2]{};
  AbsPhaseCorrectionParams correction;
  std::uint8_t padding2[4]{};
};
static_assert(sizeof(NetHeterodyneBrentol) == 2040 && offsetof(NetHeterodyneBrentol, phaseOffset) == 1592 &&
              offsetof(NetHeterodyneBrentol, numberOfShutterTimes) == 1852 &&
              offsetof(NetHeterodyneBrentol, resultModulationBuffer) == 2000 &&
              offsetof(NetHeterodyneBrentol, correction) == 2012);

// Function 140: the exposures of a sequence.
struct NetSequenceShutters
{
  std::uint32_t shutterTimes[20][2]{}; // seconds, microseconds
  std::uint32_t count = 0;
  std::uint32_t referenceShutterTime[2]{};
};
static_assert(sizeof(NetSequenceShutters) == 172 && offsetof(NetSequenceShutters, referenceShutterTime) == 164);

// Function 183: the light factor between full and reduced light.
struct NetLightFactor
{
  std::uint32_t fullBufferLeft = 0;
  std::uint32_t fullBufferRight = 0;
  std::uint32_t reducedBufferLeft = 0;
  std::uint32_t reducedBufferRight = 0;
  double maxFactor = 0.0;
};
static_assert(sizeof(NetLightFactor) == 24);

struct NetLightFactorResult
{
  std::uint8_t validLeft = 0;
  std::uint8_t validRight = 0;
  std::uint8_t padding[6]{};
  double factorLeft = 0.0;
  double factorRight = 0.0;
  std::uint8_t unused[8]{};
};
static_assert(sizeof(NetLightFactorResult) == 32);

// Function 80: the phase of each exposure of the grey-code sensors.
struct NetShutterPhaseBrenn
{
  std::uint32_t modulation8BitBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t modulation8BitBuffersRight[MAX_SHUTTERS]{};
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint32_t shutterPhaseBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t shutterPhaseBuffersRight[MAX_SHUTTERS]{};
  std::uint8_t minModulation = 0;
  std::uint8_t padding[3]{};
  std::uint32_t numberOfShutterTimes = 0;
};
static_assert(sizeof(NetShutterPhaseBrenn) == 272 && offsetof(NetShutterPhaseBrenn, numberOfShutterTimes) == 268);

// Function 71: decodes the grey codes; arrays are [exposure][step or code].
struct NetGraycodeBrenn
{
  std::uint32_t fringeBuffersLeft[MAX_SHUTTERS][4]{};
  std::uint32_t fringeBuffersRight[MAX_SHUTTERS][4]{};
  std::uint32_t graycodeBuffersLeft[MAX_SHUTTERS][7]{};
  std::uint32_t graycodeBuffersRight[MAX_SHUTTERS][7]{};
  std::uint32_t numberOfGraycodes = 0;
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint32_t numberOfShutterTimes = 0;
  std::uint32_t graycodeBufferLeft = 0;
  std::uint32_t graycodeBufferRight = 0;
};
static_assert(sizeof(NetGraycodeBrenn) == 1432 && offsetof(NetGraycodeBrenn, numberOfGraycodes) == 1408);

// Function 73: the absolute phase of the grey-code sensors.
struct NetAbsPhaseBrenn
{
  std::uint32_t phaseBufferLeft = 0;
  std::uint32_t phaseBufferRight = 0;
  std::uint32_t modulationBufferLeft = 0;
  std::uint32_t modulationBufferRight = 0;
  std::uint32_t graycodeBufferLeft = 0;
  std::uint32_t graycodeBufferRight = 0;
  std::uint32_t resultPhaseBufferLeft = 0;
  std::uint32_t resultPhaseBufferRight = 0;
  std::uint8_t minModulation = 0;
  std::uint8_t padding[3]{};
};
static_assert(sizeof(NetAbsPhaseBrenn) == 36);

// Function 79: combines the grey-level images of several exposures per camera.
struct NetCombineGraylevel
{
  std::uint32_t resultBufferLeft = 0;
  std::uint32_t resultBufferRight = 0;
  std::uint32_t inputBuffersLeft[MAX_SHUTTERS]{};
  std::uint32_t inputBuffersRight[MAX_SHUTTERS]{};
  std::uint32_t count = 0;
  std::uint32_t shutterTimes[MAX_SHUTTERS][2]{}; // seconds, microseconds
};
static_assert(sizeof(NetCombineGraylevel) == 268 && offsetof(NetCombineGraylevel, shutterTimes) == 140);

// Functions 128 and 131: images of a recorded sequence into buffers.
struct NetSequenceFetch
{
  std::uint32_t startBuffers[48]{};
  std::uint32_t numberOfCameras = 0;
  std::uint32_t imagesPerCamera = 0;
  std::uint8_t flag = 0;
  std::uint8_t padding[3]{};
};
static_assert(sizeof(NetSequenceFetch) == 204);

} // namespace Kyb::FG
