#include "kyb_record_manager_base.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_never_destroyed.h"

#include <set>

namespace Kyb
{
namespace
{
struct Registry
{
  Mutex lock{"Kyb::StructRecordVectorBase registry", KYB_SOURCE_NAME, __LINE__};
  std::set<StructRecordVectorBase*> vectors;
};

// Built on first use, because vectors may be made during static initialisation,
// and never destroyed, because static vectors may outlive any static here.
Registry& registry()
{
  static NeverDestroyed<Registry> instance;
  return instance.get();
}
} // namespace

StructRecordVectorBase::StructRecordVectorBase()
{
  Registry& r = registry();
  AutoMutex lock(&r.lock);
  r.vectors.insert(this);
}

StructRecordVectorBase::~StructRecordVectorBase()
{
  Registry& r = registry();
  AutoMutex lock(&r.lock);
  r.vectors.erase(this);
}

void StructRecordVectorBase::resetAllRecordingModes()
{
  Registry& r = registry();
  AutoMutex lock(&r.lock);
  for (StructRecordVectorBase* vector : r.vectors)
    vector->resetRecordingMode();
}

RecordManagerBase* RecordManagerBase::_manager_base = nullptr;
uint32_t RecordManagerBase::_next_record_id = 0;

RecordManagerBase::RecordManagerBase()
{
  if (_manager_base)
    progError("Kyb::RecordManagerBase::RecordManagerBase", "kyb_record_manager", __LINE__, "only one manager allowed");
  _manager_base = this;
}

RecordManagerBase::~RecordManagerBase() = default;

} // namespace Kyb
