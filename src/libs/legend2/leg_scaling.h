#pragma once

#include "leg_global.h"
#include "leg_types.h"

#include <vector>

namespace Kyb::Legend2
{
// Where the ticks lie that divide a value range into the blocks of a legend or
// chart axis, and how many decimals print them. Stateless.
class KYBLEGEND2_EXPORT Scaling
{
public:
  // Ascending ticks from min to max for n blocks; `force` demands exactly n
  // blocks. Always true.
  static bool computeDistribution(double min, double max, unsigned int n, bool force, ColorMode_t mode,
                                  std::vector<double>* result);
  // The distribution of legends that carry the V602 compatibility flag.
  static bool computeV602Distribution(double min, double max, unsigned int n, bool force, ColorMode_t mode,
                                      std::vector<double>* result);
  static unsigned int getNumberOfDigits(const std::vector<double>& values);

private:
  static unsigned int getNumberOfDigits(double value, unsigned int precision);
  static double getNiceStep(double step);
  static unsigned int getNumberOfBlocks(double min, double max, double step, bool centred, double tolerance);
  static bool computeNiceStep(double min, double max, int n, bool centred, double tolerance, double* step);
  static bool computeLessNiceStep(double min, double max, int n, bool centred, double tolerance, double* step);
  static void compute(double min, double max, int n, bool allowFallbacks, bool allowCentring, double tolerance,
                      double* offset, double* step);
  static bool isDegenerate(double min, double max, unsigned int n, std::vector<double>* result);

  static constexpr double _nice_values[9] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 7.5, 10.0};
  static constexpr unsigned int _num_nice_values = 9;
  static constexpr double _epsilon = 1e-11;
  static constexpr double _end_epsilon = 50.0;
};

} // namespace Kyb::Legend2
