#pragma once

#include "abm_global.h"

#include <cstdint>

namespace Kyb
{
class ErrorLog;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace ABM
{

enum Interpolation_t : std::int32_t
{
  INTERPOLATION_BILINEAR = 0,
  INTERPOLATION_BSPLINE = 1,
  INTERPOLATION_MITCHELL = 2,
  INTERPOLATION_CATMULL = 3
};

// Settings of area-based matching. The field order is also the 48-byte
// memory record that the online tracker sends to the frame-grabber server.
class KYBABM_EXPORT Parameter
{
public:
  static unsigned int MAX_ITER_SOLVE;
  static unsigned int EARLY_BREAK;
  static unsigned int MAX_ITER_STARTPOINTS;
  static unsigned int MAX_SAMPLES;

  Parameter();

  double getAccuracy() const { return accuracy; }
  void setAccuracy(double value) { accuracy = value; }
  double getResidual() const { return residual; }
  void setResidual(double value) { residual = value; }
  unsigned int getMaxIter() const { return maxIter; }
  void setMaxIter(unsigned int value) { maxIter = value; }
  unsigned int getEarlyBreakIter() const { return earlyBreakIter; }
  void setEarlyBreakIter(unsigned int value) { earlyBreakIter = value; }
  double getBreakAccuracy() const { return breakAccuracy; }
  void setBreakAccuracy(double value) { breakAccuracy = value; }
  Interpolation_t getInterpolationMethod() const { return interpolationMethod; }
  void setInterpolationMethod(Interpolation_t value) { interpolationMethod = value; }
  int getObservations() const { return observations; }
  void setObservations(int value) { observations = value; }
  void setMaskLimits(int first, int second)
  {
    maskLimit1 = first;
    maskLimit2 = second;
  }
  void getMaskLimits(int& first, int& second) const
  {
    first = maskLimit1;
    second = maskLimit2;
  }

  bool save(IO::OutStream* stream, ErrorLog* log) const;
  bool load(IO::InStream* stream, ErrorLog* log);

  bool operator==(const Parameter& other) const;
  bool operator!=(const Parameter& other) const { return !(*this == other); }
  // Whether results computed with other still hold for this parameter set:
  // unset break accuracies and observation counts agree with each other.
  bool equivalent(const Parameter& other) const;

private:
  void readBlock(IO::InStream* stream, unsigned int version);

  double accuracy = 0.001;
  double residual = 10.0;
  std::uint32_t maxIter;
  std::uint32_t earlyBreakIter;
  double breakAccuracy = -1.0;
  std::int32_t maskLimit1 = 1;
  std::int32_t maskLimit2 = 99;
  Interpolation_t interpolationMethod = INTERPOLATION_BILINEAR;
  std::int32_t observations = 0;

  friend struct ParameterLayout;
};

} // namespace ABM
} // namespace Kyb
