#pragma once

#include "kyb_data_validator.h"
#include "kyb_object.h"
#include "object_global.h"
#include "token_identifier.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace Kyb
{
// A data object with per-stage values. The base keeps the stage list, which
// maps each listed stage to a dense data index and a valid flag; derived
// classes keep one value record per data index and follow every change of the
// slots through the five protected hooks. Stage identifiers are sparse and may
// be renumbered, so they never index the value arrays themselves.
//
// A no-stage object lists NO_STAGE alone and answers every stage with its one
// slot. None of the stage operations sends a change notification.
class KYBOBJECT_EXPORT StageObject : public Object
{
public:
  static constexpr std::uint32_t NO_STAGE_VALUE = DataValidator::NO_DATA_INDEX;

  enum AddStageParameter_t : std::int32_t
  {
    ADD_STAGE_VALID = 0,   // gets a slot if it has none; valid
    ADD_STAGE_NO_DATA = 1, // only listed; an existing entry stays as it is
    ADD_STAGE_INVALID = 2  // gets a slot if it has none; invalid
  };
  enum InvalidateStageParameter_t : std::int32_t
  {
    INVALIDATE_KEEP_DATA = 0,
    INVALIDATE_REMOVE_DATA = 1
  };

  using StageList = std::map<StageIdentifier, DataValidator>;
  using StageIterator = StageList::iterator;
  using ConstStageIterator = StageList::const_iterator;
  // Old data index → new dense data index of every slot that survives a removal.
  using RemoveIndexHint = std::map<std::uint32_t, std::uint32_t>;

  explicit StageObject(const QString& fileName);
  StageObject(const StageObject& other);
  StageObject& operator=(const StageObject& other);
  ~StageObject() override;

  // Queries. The no-stage rule applies to isStageValid, hasDataForStage and
  // getDataIndex only.
  std::uint32_t getNumberOfStages() const { return std::uint32_t(m_stageList.size()); }
  // Number of slots in use: the length of every derived value array.
  std::uint32_t getDataIndexCount() const { return m_dataIndexCount; }
  ConstStageIterator getStageBegin() const { return m_stageList.begin(); }
  ConstStageIterator getStageEnd() const { return m_stageList.end(); }
  StageIterator getStageBegin() { return m_stageList.begin(); }
  StageIterator getStageEnd() { return m_stageList.end(); }
  ConstStageIterator findStage(const StageIdentifier& stage) const { return m_stageList.find(stage); }
  StageIterator findStage(const StageIdentifier& stage) { return m_stageList.find(stage); }
  bool hasStage(const StageIdentifier& stage) const { return m_stageList.count(stage) != 0; }
  std::vector<StageIdentifier> getStageVector() const;
  bool isNoStageObject() const;
  bool isStageValid(const StageIdentifier& stage) const;
  bool hasDataForStage(const StageIdentifier& stage) const;
  // Writes the index only for a valid stage with a slot (and then answers true).
  bool getDataIndex(const StageIdentifier& stage, std::uint32_t* dataIndex) const;
  // Adds the stage with the parameter unless it is valid, then getDataIndex.
  bool getOrInitDataIndex(const StageIdentifier& stage, std::uint32_t* dataIndex, AddStageParameter_t parameter);
  bool hasValidStages() const;
  void printDebug() const;

  // Stage operations. Stages an object does not list are ignored by removal,
  // invalidation and validation.
  virtual void initStages(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter);
  virtual void addStages(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter);
  void addStage(const StageIdentifier& stage, const AddStageParameter_t& parameter);
  virtual void removeStages(const std::vector<StageIdentifier>& stages);
  void removeStage(const StageIdentifier& stage);
  virtual void removeAllStages();
  // Removes NO_STAGE and UNINITIALIZED entries that sit beside ordinary stages.
  virtual void removeUndefinedStages();
  // Invalid stages keep their entries but lose their slots.
  virtual void removeInvalidStageValues();
  virtual void invalidateStages(const std::vector<StageIdentifier>& stages,
                                const InvalidateStageParameter_t& parameter);
  void invalidateStage(const StageIdentifier& stage, const InvalidateStageParameter_t& parameter);
  virtual void invalidateAllStages(const InvalidateStageParameter_t& parameter);
  virtual void validateStages(const std::vector<StageIdentifier>& stages);
  void validateStage(const StageIdentifier& stage);
  virtual void validateAllStages();
  // The target must be of the same concrete class.
  virtual void copyAllStages(StageObject* target) const;
  virtual void copyStage(const StageIdentifier& sourceStage, const StageIdentifier& targetStage,
                         StageObject* target) const;
  // The slot of the source, values and validity passes to the target; the
  // source stays listed without data. Both must be listed.
  virtual void renumberStage(const StageIdentifier& source, const StageIdentifier& target);
  // The no-stage slot, values and validity pass to the given stage.
  virtual void convertNoStageToStageObject(const StageIdentifier& stage);

protected:
  // The stage list blocks come first among a stage object's blocks.
  void loadData(Kyb::IO::InStream& stream, int a, int b) override;
  void saveData(Kyb::IO::OutStream& stream, int a, int b) override;

  // Hooks for the derived value arrays; each override ends by calling the
  // base class's hook.
  //
  // Append `count` default records: the slots from the old count up.
  virtual void addDefaultStageValuesImp(std::uint32_t count);
  // Keep record i at position hint[i] for every key i; drop all others.
  virtual void removeStageValuesImp(const RemoveIndexHint& hint);
  virtual void removeAllStageValuesImp();
  // Replace the target's arrays by copies of this object's.
  virtual void copyAllStageValuesImp(StageObject* target) const;
  // Copy the record of the source stage, if it is valid, into the target's
  // record of the target stage.
  virtual void copyStageValueImp(const StageIdentifier& sourceStage, const StageIdentifier& targetStage,
                                 StageObject* target) const;

private:
  using DataIndexSet = std::set<std::uint32_t>;

  void addStagesInternal(const std::vector<StageIdentifier>& stages, const AddStageParameter_t& parameter);
  std::vector<StageIdentifier> selectStagesToAdd(const std::vector<StageIdentifier>& stages,
                                                 bool* dropNoStageEntry) const;
  // Gives the entry the next free slot unless it has one.
  void assignSlot(const StageIdentifier& stage, DataValidator* validator, std::vector<StageIdentifier>* newSlots);
  // Appends the records of new slots; without memory for them the stages lose
  // their new slots again before the failure goes on.
  void appendDefaultStageValues(const std::vector<StageIdentifier>& newSlots);
  void validateListedStages(const std::vector<StageIdentifier>& stages);
  bool doRemoveStages(const std::vector<StageIdentifier>& stages, DataIndexSet* removed);
  void compact(const DataIndexSet& removed);
  RemoveIndexHint createRemoveIndexHint(const DataIndexSet& removed) const;
  void updateDataIndicesAfterRemove(const RemoveIndexHint& hint);
  void readStageList(Kyb::IO::InStream& stream);

  StageList m_stageList;
  std::uint32_t m_dataIndexCount = 0;
};

} // namespace Kyb
