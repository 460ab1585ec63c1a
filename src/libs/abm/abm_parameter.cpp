#include "abm_parameter.h"

#include "BaMath.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <cstddef>

namespace Kyb::ABM
{

// The memory form travels whole to the frame-grabber server.
struct ParameterLayout
{
  static_assert(sizeof(Parameter) == 48);
  static_assert(offsetof(Parameter, residual) == 8);
  static_assert(offsetof(Parameter, maxIter) == 16);
  static_assert(offsetof(Parameter, earlyBreakIter) == 20);
  static_assert(offsetof(Parameter, breakAccuracy) == 24);
  static_assert(offsetof(Parameter, maskLimit1) == 32);
  static_assert(offsetof(Parameter, maskLimit2) == 36);
  static_assert(offsetof(Parameter, interpolationMethod) == 40);
  static_assert(offsetof(Parameter, observations) == 44);
};

namespace
{
constexpr std::uint32_t BLOCK_SIZE = 40;
constexpr std::uint32_t BLOCK_VERSION = 6;
} // namespace

unsigned int Parameter::MAX_ITER_SOLVE = 20;
unsigned int Parameter::EARLY_BREAK = 3;
unsigned int Parameter::MAX_ITER_STARTPOINTS = 30;
unsigned int Parameter::MAX_SAMPLES = 0xFFFFFFFFu;

Parameter::Parameter() : maxIter(MAX_ITER_SOLVE), earlyBreakIter(EARLY_BREAK) {}

bool Parameter::save(IO::OutStream* stream, ErrorLog* log) const
{
  try
  {
    stream->beginBlock(BLOCK_SIZE, BLOCK_VERSION);
    stream->writeDouble(accuracy);
    stream->writeDouble(residual);
    stream->writeDouble(breakAccuracy);
    stream->writeInt(interpolationMethod);
    stream->writeInt(maskLimit1);
    stream->writeInt(maskLimit2);
    stream->writeInt(observations);
    stream->endBlock();
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
  return true;
}

bool Parameter::load(IO::InStream* stream, ErrorLog* log)
{
  try
  {
    stream->openBlock();
    const std::uint32_t version = stream->getBlockVersion();
    if (version < 1 || version > BLOCK_VERSION)
    {
      *log << translate("ABM_IO_err", "unknown parameter block version") << END_LOG;
      return false;
    }
    readBlock(stream, version);
    stream->closeBlock();
  }
  catch (const IO::StreamException& e)
  {
    *log << e.getText() << END_LOG;
    return false;
  }
  return true;
}

// Older versions lack the later fields; those get the values the versions
// stood for.
void Parameter::readBlock(IO::InStream* stream, unsigned int version)
{
  stream->readDouble(&accuracy);
  stream->readDouble(&residual);
  if (version >= 2)
    stream->readDouble(&breakAccuracy);
  else
    breakAccuracy = -1.0;
  if (version >= 3)
  {
    std::int32_t method = 0;
    stream->readInt(&method);
    interpolationMethod = Interpolation_t(method);
  }
  else
    interpolationMethod = INTERPOLATION_BILINEAR;
  if (version < 4)
  {
    maskLimit1 = maskLimit2 = -1;
    return;
  }
  if (version < 6)
  {
    std::int32_t unused = 0;
    stream->readInt(&unused);
  }
  stream->readInt(&maskLimit1);
  stream->readInt(&maskLimit2);
  if (version >= 5)
    stream->readInt(&observations);
}

bool Parameter::operator==(const Parameter& other) const
{
  return isEqual(accuracy, other.accuracy) && isEqual(residual, other.residual) &&
         isEqual(breakAccuracy, other.breakAccuracy) && interpolationMethod == other.interpolationMethod &&
         maskLimit1 == other.maskLimit1 && maskLimit2 == other.maskLimit2 && observations == other.observations;
}

bool Parameter::equivalent(const Parameter& other) const
{
  const bool bothDefaultBreak = breakAccuracy <= 0.0 && other.breakAccuracy <= 0.0;
  if (!bothDefaultBreak && !isEqual(breakAccuracy, other.breakAccuracy))
    return false;
  if ((observations > 0 || other.observations > 0) && observations != other.observations)
    return false;
  return isEqual(accuracy, other.accuracy) && isEqual(residual, other.residual) &&
         interpolationMethod == other.interpolationMethod && maskLimit1 == other.maskLimit1 &&
         maskLimit2 == other.maskLimit2;
}

} // namespace Kyb::ABM
