#pragma once

#include "object_global.h"

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Base of the per-stage value records that stage objects keep in arrays
// indexed by data index.
class KYBOBJECT_EXPORT StageValueBase
{
public:
  StageValueBase() = default;
  StageValueBase(const StageValueBase&) = default;
  StageValueBase& operator=(const StageValueBase&) = default;
  virtual ~StageValueBase();

  // The target is a record of the same concrete class.
  virtual void copyStageValue(StageValueBase* target) const = 0;
  virtual void saveStream(Kyb::IO::OutStream& stream, int a, int b) const = 0;
  virtual void loadStream(Kyb::IO::InStream& stream, int a, int b) = 0;
};

} // namespace Kyb
