#include "kyb_stage_object.h"

#include "kyb_error.h"

#include <new>

namespace Kyb
{
namespace
{
const StageIdentifier NO_STAGE(StageIdentifier::NO_STAGE);

[[noreturn]] void failStageOperation(const char* function, unsigned int line, const char* message)
{
  Kyb::progError(function, "kyb_stage_object", line, message);
}

bool isUndefinedStage(const StageIdentifier& stage)
{
  return stage == StageIdentifier(StageIdentifier::UNINITIALIZED) ||
         stage == StageIdentifier(StageIdentifier::DEFAULT_DATASET);
}
} // namespace

// Compaction: the released slots leave the derived arrays first, then the
// entries take their new dense indices.
void StageObject::compact(const DataIndexSet& removed)
{
  if (removed.empty())
    return;
  const RemoveIndexHint hint = createRemoveIndexHint(removed);
  removeStageValuesImp(hint);
  updateDataIndicesAfterRemove(hint);
  m_dataIndexCount -= std::uint32_t(removed.size());
}

StageObject::RemoveIndexHint StageObject::createRemoveIndexHint(const DataIndexSet& removed) const
{
  RemoveIndexHint hint;
  std::uint32_t next = 0;
  for (std::uint32_t index = 0; index < m_dataIndexCount; ++index)
    if (removed.count(index) == 0)
      hint.emplace_hint(hint.end(), index, next++);
  return hint;
}

void StageObject::updateDataIndicesAfterRemove(const RemoveIndexHint& hint)
{
  for (auto& entry : m_stageList)
  {
    const auto moved = hint.find(entry.second.getDataIndex());
    if (moved != hint.end())
      entry.second.setDataIndex(moved->second);
  }
}

void StageObject::assignSlot(const StageIdentifier& stage, DataValidator* validator,
                             std::vector<StageIdentifier>* newSlots)
{
  if (validator->hasData())
    return;
  validator->setDataIndex(m_dataIndexCount++);
  newSlots->push_back(stage);
}

void StageObject::appendDefaultStageValues(const std::vector<StageIdentifier>& newSlots)
{
  if (newSlots.empty())
    return;
  try
  {
    addDefaultStageValuesImp(std::uint32_t(newSlots.size()));
  }
  catch (const std::bad_alloc&)
  {
    invalidateStages(newSlots, INVALIDATE_REMOVE_DATA);
    throw;
  }
}

// NO_STAGE joins only as the sole stage of an object without other stages;
// any ordinary stage turns a no-stage object into a staged one.
std::vector<StageIdentifier> StageObject::selectStagesToAdd(const std::vector<StageIdentifier>& stages,
                                                            bool* dropNoStageEntry) const
{
  const bool noStageObject = isNoStageObject();
  const bool noStageAllowed = stages.size() == 1 && (m_stageList.empty() || noStageObject);
  std::vector<StageIdentifier> selected;
  *dropNoStageEntry = false;
  for (const StageIdentifier& stage : stages)
  {
    if (isUndefinedStage(stage))
      continue;
    if (stage == NO_STAGE)
    {
      if (noStageAllowed)
        selected.push_back(stage);
      continue;
    }
    selected.push_back(stage);
    *dropNoStageEntry = *dropNoStageEntry || noStageObject;
  }
  return selected;
}

void StageObject::addStagesInternal(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter)
{
  bool dropNoStageEntry = false;
  const std::vector<StageIdentifier> selected = selectStagesToAdd(stages, &dropNoStageEntry);
  if (dropNoStageEntry)
    removeAllStages();

  std::vector<StageIdentifier> newSlots;
  for (const StageIdentifier& stage : selected)
  {
    DataValidator& validator = m_stageList[stage];
    if (parameter != ADD_STAGE_VALID && parameter != ADD_STAGE_INVALID)
      continue;
    assignSlot(stage, &validator, &newSlots);
    validator.setValid(parameter == ADD_STAGE_VALID);
  }
  appendDefaultStageValues(newSlots);
}

void StageObject::initStages(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter)
{
  if (!m_stageList.empty())
    removeAllStages();
  addStagesInternal(stages, parameter);
  if (isNoStageObject())
    validateStage(NO_STAGE);
}

void StageObject::addStages(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter)
{
  addStagesInternal(stages, parameter);
}

void StageObject::addStage(const StageIdentifier& stage, const AddStageParameter_t& parameter)
{
  addStages({stage}, parameter);
}

bool StageObject::doRemoveStages(const std::vector<StageIdentifier>& stages, DataIndexSet* removed)
{
  removed->clear();
  for (const StageIdentifier& stage : stages)
  {
    const auto entry = m_stageList.find(stage);
    if (entry == m_stageList.end())
      continue;
    if (entry->second.hasData())
      removed->insert(entry->second.getDataIndex());
    m_stageList.erase(entry);
  }
  return !removed->empty();
}

void StageObject::removeStages(const std::vector<StageIdentifier>& stages)
{
  DataIndexSet removed;
  if (doRemoveStages(stages, &removed))
    compact(removed);
}

void StageObject::removeStage(const StageIdentifier& stage)
{
  removeStages({stage});
}

void StageObject::removeAllStages()
{
  m_stageList.clear();
  m_dataIndexCount = 0;
  removeAllStageValuesImp();
}

void StageObject::removeUndefinedStages()
{
  if (isNoStageObject())
    return;
  std::vector<StageIdentifier> undefined;
  for (const StageIdentifier stage : {NO_STAGE, StageIdentifier(StageIdentifier::UNINITIALIZED)})
    if (hasStage(stage))
      undefined.push_back(stage);
  removeStages(undefined);
}

void StageObject::removeInvalidStageValues()
{
  DataIndexSet removed;
  for (auto& entry : m_stageList)
  {
    DataValidator& validator = entry.second;
    if (!validator.hasData() || validator.isValid())
      continue;
    removed.insert(validator.getDataIndex());
    validator.setDataIndex(NO_STAGE_VALUE);
  }
  compact(removed);
}

void StageObject::invalidateStages(const std::vector<StageIdentifier>& stages,
                                   const InvalidateStageParameter_t& parameter)
{
  DataIndexSet removed;
  for (const StageIdentifier& stage : stages)
  {
    const auto entry = m_stageList.find(stage);
    if (entry == m_stageList.end() || !entry->second.hasData())
      continue;
    DataValidator& validator = entry->second;
    validator.setValid(false);
    if (parameter != INVALIDATE_REMOVE_DATA)
      continue;
    removed.insert(validator.getDataIndex());
    validator.setDataIndex(NO_STAGE_VALUE);
  }
  compact(removed);
}

void StageObject::invalidateStage(const StageIdentifier& stage, const InvalidateStageParameter_t& parameter)
{
  invalidateStages({stage}, parameter);
}

void StageObject::invalidateAllStages(const InvalidateStageParameter_t& parameter)
{
  const bool removeData = parameter == INVALIDATE_REMOVE_DATA;
  for (auto& entry : m_stageList)
  {
    entry.second.setValid(false);
    if (removeData)
      entry.second.setDataIndex(NO_STAGE_VALUE);
  }
  if (!removeData)
    return;
  removeAllStageValuesImp();
  m_dataIndexCount = 0;
}

void StageObject::validateStages(const std::vector<StageIdentifier>& stages)
{
  validateListedStages(stages);
}

// Shared by both validations, so that an override of one is not reached
// through the other.
void StageObject::validateListedStages(const std::vector<StageIdentifier>& stages)
{
  std::vector<StageIdentifier> newSlots;
  for (const StageIdentifier& stage : stages)
  {
    const auto entry = m_stageList.find(stage);
    if (entry == m_stageList.end())
      continue;
    assignSlot(stage, &entry->second, &newSlots);
    entry->second.setValid(true);
  }
  appendDefaultStageValues(newSlots);
}

void StageObject::validateStage(const StageIdentifier& stage)
{
  validateStages({stage});
}

void StageObject::validateAllStages()
{
  validateListedStages(getStageVector());
}

void StageObject::copyAllStages(StageObject* target) const
{
  copyAllStageValuesImp(target);
  if (target != this)
    target->m_stageList = m_stageList;
  target->m_dataIndexCount = m_dataIndexCount;
}

void StageObject::copyStage(const StageIdentifier& sourceStage, const StageIdentifier& targetStage,
                            StageObject* target) const
{
  target->addStage(targetStage, ADD_STAGE_VALID);
  copyStageValueImp(sourceStage, targetStage, target);
}

void StageObject::renumberStage(const StageIdentifier& source, const StageIdentifier& target)
{
  const auto sourceEntry = m_stageList.find(source);
  if (sourceEntry == m_stageList.end())
    failStageOperation("Kyb::StageObject::renumberStage", __LINE__, "Source stage does not exist");
  const auto targetEntry = m_stageList.find(target);
  if (targetEntry == m_stageList.end())
    failStageOperation("Kyb::StageObject::renumberStage", __LINE__, "Target stage does not exist");
  // Onto itself the slot would end up owned by no stage.
  if (source == target)
    return;
  targetEntry->second = sourceEntry->second;
  sourceEntry->second = DataValidator();
}

void StageObject::convertNoStageToStageObject(const StageIdentifier& stage)
{
  if (!isNoStageObject())
    failStageOperation("Kyb::StageObject::convertNoStageToStageObject", __LINE__, "Objekt ist kein NoStage-Objekt");
  if (stage == NO_STAGE)
    return;
  const DataValidator noStageSlot = m_stageList.begin()->second;
  m_stageList.clear();
  m_stageList.emplace(stage, noStageSlot);
}

void StageObject::addDefaultStageValuesImp(std::uint32_t) {}

void StageObject::removeStageValuesImp(const RemoveIndexHint&) {}

void StageObject::removeAllStageValuesImp() {}

void StageObject::copyAllStageValuesImp(StageObject*) const {}

void StageObject::copyStageValueImp(const StageIdentifier&, const StageIdentifier&, StageObject*) const {}

} // namespace Kyb
