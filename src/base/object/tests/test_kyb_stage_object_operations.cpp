#include "kyb_stage_object.h"

#include "KybNotificationObject.h"
#include "test_object_support.h"
#include "test_stage_support.h"

#include <gtest/gtest.h>

using Kyb::StageObject;
using TestSupport::DEFAULT_DATASET;
using TestSupport::NO_STAGE;
using TestSupport::NONE;
using TestSupport::stages;
using TestSupport::UNINITIALIZED;
using TestSupport::ValueObject;

namespace
{
// Stages 1, 2, 3 with slots 0, 1, 2 holding 10, 20, 30.
void fillThreeStages(ValueObject& object)
{
  object.addStages(stages({1, 2, 3}), StageObject::ADD_STAGE_VALID);
  for (const std::uint32_t stage : {1u, 2u, 3u})
    object.setValue(stage, int(stage) * 10);
  object.hooks.clear();
}

void expectArraysInStep(const ValueObject& object)
{
  EXPECT_EQ(object.values.size(), object.getDataIndexCount()) << object.describe().toStdString();
}
} // namespace

TEST(StageOperations, InitStagesWithNoStageAloneGivesAValidSlot)
{
  ValueObject object;
  object.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_NO_DATA);
  EXPECT_EQ(object.describe(), "NS:0/v");
  EXPECT_EQ(object.hooks, QStringList{"add 1"});
  expectArraysInStep(object);
}

TEST(StageOperations, InitStagesReplacesEveryEarlierStage)
{
  ValueObject object;
  fillThreeStages(object);
  object.initStages(stages({NO_STAGE, 3}), StageObject::ADD_STAGE_VALID);
  EXPECT_EQ(object.describe(), "3:0/v") << "NO_STAGE is skipped in a list of two";
  EXPECT_EQ(object.hooks, (QStringList{"remove all", "add 1"}));
  EXPECT_EQ(object.values, std::vector<int>{0});
}

TEST(StageOperations, AddStagesByParameter)
{
  struct Case
  {
    StageObject::AddStageParameter_t parameter;
    const char* state;
  };
  for (const Case& c : {Case{StageObject::ADD_STAGE_VALID, "1:0/v 2:2/v 3:1/i 4:3/v"},
                        Case{StageObject::ADD_STAGE_INVALID, "1:0/i 2:2/i 3:1/i 4:3/i"},
                        Case{StageObject::ADD_STAGE_NO_DATA, "1:0/v 2:-/i 3:1/i 4:-/i"},
                        Case{StageObject::AddStageParameter_t(7), "1:0/v 2:-/i 3:1/i 4:-/i"}})
  {
    ValueObject object;
    object.addStages(stages({1, 3}), StageObject::ADD_STAGE_VALID);
    object.invalidateStage(3, StageObject::INVALIDATE_KEEP_DATA);
    object.setValue(1, 11);
    object.hooks.clear();

    object.addStages(stages({2, 1, 4, 2}), c.parameter);
    EXPECT_EQ(object.describe(), c.state) << c.parameter;
    EXPECT_EQ(object.values.at(0), 11) << "an existing slot keeps its values";
    expectArraysInStep(object);
    const bool newSlots = c.parameter == StageObject::ADD_STAGE_VALID || c.parameter == StageObject::ADD_STAGE_INVALID;
    EXPECT_EQ(object.hooks, newSlots ? QStringList{"add 2"} : QStringList{}) << "one call for all new slots";
  }
}

TEST(StageOperations, OrdinaryStageReplacesTheNoStageEntry)
{
  ValueObject object;
  object.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  object.setValue(NO_STAGE, 5);
  object.hooks.clear();
  object.addStage(4, StageObject::ADD_STAGE_VALID);
  EXPECT_EQ(object.describe(), "4:0/v");
  EXPECT_EQ(object.hooks, (QStringList{"remove all", "add 1"}));
  EXPECT_EQ(object.values, std::vector<int>{0}) << "the no-stage values are discarded";
}

TEST(StageOperations, AddingUndefinedStagesChangesNothing)
{
  for (const auto& list :
       {stages({NO_STAGE}), stages({UNINITIALIZED}), stages({DEFAULT_DATASET}), stages({NO_STAGE, UNINITIALIZED})})
  {
    ValueObject object;
    object.addStage(2, StageObject::ADD_STAGE_VALID);
    object.hooks.clear();
    object.addStages(list, StageObject::ADD_STAGE_VALID);
    EXPECT_EQ(object.describe(), "2:0/v");
    EXPECT_TRUE(object.hooks.isEmpty());
  }
  ValueObject empty;
  empty.addStages(stages({UNINITIALIZED, DEFAULT_DATASET}), StageObject::ADD_STAGE_VALID);
  EXPECT_EQ(empty.getNumberOfStages(), 0u);
}

TEST(StageOperations, NoStageJoinsAnEmptyObjectOrANoStageObject)
{
  ValueObject object;
  object.addStage(NO_STAGE, StageObject::ADD_STAGE_INVALID);
  EXPECT_EQ(object.describe(), "NS:0/i");
  object.addStage(NO_STAGE, StageObject::ADD_STAGE_VALID);
  EXPECT_EQ(object.describe(), "NS:0/v");
  expectArraysInStep(object);
}

TEST(StageOperations, RemovingCompactsTheSlots)
{
  ValueObject object;
  fillThreeStages(object);
  object.removeStages(stages({2, 8}));
  EXPECT_EQ(object.describe(), "1:0/v 3:1/v");
  EXPECT_EQ(object.lastHint, (StageObject::RemoveIndexHint{{0, 0}, {2, 1}}));
  EXPECT_EQ(object.values, (std::vector<int>{10, 30}));
  EXPECT_EQ(object.getDataIndexCount(), 2u);
}

TEST(StageOperations, RemovingEntriesWithoutSlotsCallsNoHook)
{
  ValueObject object;
  fillThreeStages(object);
  object.addStage(5, StageObject::ADD_STAGE_NO_DATA);
  object.hooks.clear();
  object.removeStage(5);
  object.removeStage(6);
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v 3:2/v");
  EXPECT_TRUE(object.hooks.isEmpty());
}

TEST(StageOperations, RemoveAllStages)
{
  ValueObject object;
  fillThreeStages(object);
  object.removeAllStages();
  EXPECT_EQ(object.getNumberOfStages(), 0u);
  EXPECT_EQ(object.getDataIndexCount(), 0u);
  EXPECT_EQ(object.hooks, QStringList{"remove all"});
  expectArraysInStep(object);
}

TEST(StageOperations, RemoveUndefinedStagesKeepsDefaultDataset)
{
  TestSupport::StoredStageList stored;
  stored.count = 4;
  stored.dataIndexCount = 3;
  stored.ids = {1, DEFAULT_DATASET, UNINITIALIZED, NO_STAGE};
  stored.entries = {{0, true}, {NONE, false}, {1, true}, {2, false}};
  ValueObject object;
  TestSupport::loadStageList(object, stored.write());
  object.values = {10, 20, 30};

  object.removeUndefinedStages();
  EXPECT_EQ(object.describe(), QStringLiteral("1:0/v %1:-/i").arg(DEFAULT_DATASET));
  EXPECT_EQ(object.values, std::vector<int>{10});

  ValueObject noStage;
  noStage.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  noStage.removeUndefinedStages();
  EXPECT_EQ(noStage.describe(), "NS:0/v");
}

TEST(StageOperations, RemoveInvalidStageValuesKeepsTheEntries)
{
  ValueObject object;
  fillThreeStages(object);
  object.invalidateStages(stages({1, 3}), StageObject::INVALIDATE_KEEP_DATA);
  object.removeInvalidStageValues();
  EXPECT_EQ(object.describe(), "1:-/i 2:0/v 3:-/i");
  EXPECT_EQ(object.values, std::vector<int>{20});
}

TEST(StageOperations, InvalidateStages)
{
  ValueObject object;
  fillThreeStages(object);
  object.addStage(4, StageObject::ADD_STAGE_NO_DATA);
  object.hooks.clear();

  object.invalidateStages(stages({1, 4, 9}), StageObject::INVALIDATE_KEEP_DATA);
  EXPECT_EQ(object.describe(), "1:0/i 2:1/v 3:2/v 4:-/i");
  EXPECT_TRUE(object.hooks.isEmpty());

  object.invalidateStage(2, StageObject::INVALIDATE_REMOVE_DATA);
  EXPECT_EQ(object.describe(), "1:0/i 2:-/i 3:1/v 4:-/i");
  EXPECT_EQ(object.values, (std::vector<int>{10, 30}));
  EXPECT_EQ(object.getDataIndexCount(), 2u);
}

// An entry without slot is valid only when a file says so.
TEST(StageOperations, InvalidatingAllReachesEntriesWithoutSlot)
{
  TestSupport::StoredStageList stored;
  stored.count = 2;
  stored.dataIndexCount = 1;
  stored.ids = {1, 4};
  stored.entries = {{0, true}, {NONE, true}};
  ValueObject object;
  TestSupport::loadStageList(object, stored.write());
  object.values = {10};

  object.invalidateStage(4, StageObject::INVALIDATE_KEEP_DATA);
  EXPECT_EQ(object.describe(), "1:0/v 4:-/v");
  object.invalidateAllStages(StageObject::INVALIDATE_KEEP_DATA);
  EXPECT_EQ(object.describe(), "1:0/i 4:-/i");
  EXPECT_EQ(object.values, std::vector<int>{10});
}

TEST(StageOperations, InvalidateAllStagesRemovingData)
{
  ValueObject object;
  fillThreeStages(object);
  object.addStage(4, StageObject::ADD_STAGE_NO_DATA);
  object.hooks.clear();
  object.invalidateAllStages(StageObject::INVALIDATE_REMOVE_DATA);
  EXPECT_EQ(object.describe(), "1:-/i 2:-/i 3:-/i 4:-/i");
  EXPECT_EQ(object.hooks, QStringList{"remove all"});
  EXPECT_EQ(object.getDataIndexCount(), 0u);
  expectArraysInStep(object);
}

TEST(StageOperations, ValidateStages)
{
  ValueObject object;
  fillThreeStages(object);
  object.addStage(4, StageObject::ADD_STAGE_NO_DATA);
  object.invalidateStage(2, StageObject::INVALIDATE_KEEP_DATA);
  object.hooks.clear();

  object.validateStage(9);
  EXPECT_TRUE(object.hooks.isEmpty());
  EXPECT_FALSE(object.hasStage(9));

  object.validateStages(stages({2, 4}));
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v 3:2/v 4:3/v");
  EXPECT_EQ(object.values, (std::vector<int>{10, 20, 30, 0}));
  EXPECT_EQ(object.hooks, QStringList{"add 1"});

  object.invalidateAllStages(StageObject::INVALIDATE_REMOVE_DATA);
  object.validateAllStages();
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v 3:2/v 4:3/v");
  expectArraysInStep(object);
}

// Derived classes extend both validations; each must run its override once.
TEST(StageOperations, ValidateAllStagesDoesNotPassThroughTheListOperation)
{
  class ForwardingObject : public ValueObject
  {
  public:
    void validateStages(const std::vector<Kyb::StageIdentifier>& list) override
    {
      hooks << QStringLiteral("validate list");
      ValueObject::validateStages(list);
    }
  };
  ForwardingObject object;
  object.addStages(stages({1, 2}), StageObject::ADD_STAGE_NO_DATA);
  object.validateAllStages();
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v");
  EXPECT_EQ(object.hooks, QStringList{"add 2"});
}

TEST(StageOperations, CopyAllStages)
{
  ValueObject source;
  fillThreeStages(source);
  source.invalidateStage(2, StageObject::INVALIDATE_KEEP_DATA);
  ValueObject target;
  target.addStage(7, StageObject::ADD_STAGE_VALID);
  target.hooks.clear();

  source.copyAllStages(&target);
  EXPECT_EQ(target.describe(), "1:0/v 2:1/i 3:2/v");
  EXPECT_EQ(target.values, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(source.hooks, QStringList{"copy all"});
  EXPECT_TRUE(target.hooks.isEmpty());

  source.copyAllStages(&source);
  EXPECT_EQ(source.describe(), "1:0/v 2:1/i 3:2/v");
  EXPECT_EQ(source.values, (std::vector<int>{10, 20, 30}));
}

TEST(StageOperations, CopyStage)
{
  ValueObject source;
  fillThreeStages(source);
  ValueObject target;
  target.addStage(5, StageObject::ADD_STAGE_VALID);

  source.copyStage(2, 8, &target);
  EXPECT_EQ(target.describe(), "5:0/v 8:1/v");
  EXPECT_EQ(target.valueOf(8), 20);

  source.copyStage(6, 9, &target);
  EXPECT_EQ(target.valueOf(9), 0) << "an unlisted source stage leaves the default record";
}

TEST(StageOperations, RenumberStageMovesTheSlot)
{
  ValueObject object;
  fillThreeStages(object);
  object.addStage(4, StageObject::ADD_STAGE_NO_DATA);
  object.hooks.clear();

  object.renumberStage(1, 4);
  EXPECT_EQ(object.describe(), "1:-/i 2:1/v 3:2/v 4:0/v");
  EXPECT_EQ(object.valueOf(4), 10);
  EXPECT_TRUE(object.hooks.isEmpty());

  // Onto a stage with a slot of its own: that slot stays counted, owned by no
  // entry, and compactions keep it.
  object.renumberStage(2, 3);
  EXPECT_EQ(object.describe(), "1:-/i 2:-/i 3:1/v 4:0/v");
  EXPECT_EQ(object.getDataIndexCount(), 3u);
  object.removeStage(4);
  EXPECT_EQ(object.describe(), "1:-/i 2:-/i 3:0/v");
  EXPECT_EQ(object.values, (std::vector<int>{20, 30}));
  EXPECT_EQ(object.valueOf(3), 20);
}

TEST(StageOperations, RenumberStageOntoItselfKeepsTheSlot)
{
  ValueObject object;
  fillThreeStages(object);
  object.renumberStage(2, 2);
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v 3:2/v");
}

TEST(StageOperationsDeathTest, RenumberStageNeedsBothStages)
{
  ValueObject object;
  object.addStage(1, StageObject::ADD_STAGE_VALID);
  EXPECT_DEATH(object.renumberStage(5, 1), "Internal program error: Source stage does not exist");
  EXPECT_DEATH(object.renumberStage(1, 5), "Internal program error: Target stage does not exist");
}

TEST(StageOperations, ConvertNoStageObjectKeepsItsSlot)
{
  ValueObject object;
  object.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  object.setValue(NO_STAGE, 77);
  object.hooks.clear();

  object.convertNoStageToStageObject(NO_STAGE);
  EXPECT_EQ(object.describe(), "NS:0/v");

  object.convertNoStageToStageObject(6);
  EXPECT_EQ(object.describe(), "6:0/v");
  EXPECT_EQ(object.valueOf(6), 77);
  EXPECT_TRUE(object.hooks.isEmpty());
}

TEST(StageOperationsDeathTest, ConvertNeedsANoStageObject)
{
  ValueObject object;
  object.addStages(stages({1, 2}), StageObject::ADD_STAGE_VALID);
  EXPECT_DEATH(object.convertNoStageToStageObject(3), "Internal program error: Objekt ist kein NoStage-Objekt");
}

// Without memory for the new records the stages lose their new slots again,
// the arrays shrink back and the failure reaches the caller.
TEST(StageOperations, MemoryFailureWhileAddingGivesTheSlotsBack)
{
  ValueObject object;
  object.addStages(stages({1, 2, 3, 4, 5}), StageObject::ADD_STAGE_VALID);
  object.hooks.clear();
  object.failNextAdd = true;

  EXPECT_THROW(object.addStages(stages({6, 7}), StageObject::ADD_STAGE_VALID), std::bad_alloc);
  EXPECT_EQ(object.describe(), "1:0/v 2:1/v 3:2/v 4:3/v 5:4/v 6:-/i 7:-/i");
  EXPECT_EQ(object.getDataIndexCount(), 5u);
  EXPECT_EQ(object.lastHint, (StageObject::RemoveIndexHint{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  expectArraysInStep(object);

  object.failNextAdd = true;
  EXPECT_THROW(object.validateStage(6), std::bad_alloc);
  EXPECT_EQ(object.findStage(6)->second, Kyb::DataValidator());
  expectArraysInStep(object);
}

TEST(StageOperations, OtherHookFailuresPassWithoutRecovery)
{
  class FailingObject : public ValueObject
  {
  protected:
    void addDefaultStageValuesImp(std::uint32_t) override { throw std::runtime_error("hook"); }
  };
  FailingObject object;
  EXPECT_THROW(object.addStage(1, StageObject::ADD_STAGE_VALID), std::runtime_error);
  EXPECT_EQ(object.describe(), "1:0/v");
}

TEST(StageOperations, SendNoNotifications)
{
  QStringList log;
  ValueObject object;
  auto hub = std::make_shared<Kyb::NotificationObject>();
  object.setNotificationObject(hub);
  TestSupport::RecordingObject dependent(&log, QStringLiteral("dependent"), true);
  hub->registerDependingObject(&dependent);

  object.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  object.convertNoStageToStageObject(1);
  object.addStages(stages({2, 3}), StageObject::ADD_STAGE_VALID);
  object.renumberStage(2, 3);
  object.invalidateStage(1, StageObject::INVALIDATE_REMOVE_DATA);
  object.validateAllStages();
  object.removeStage(2);
  object.removeInvalidStageValues();
  object.invalidateAllStages(StageObject::INVALIDATE_REMOVE_DATA);
  object.removeAllStages();
  EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();
  hub->deregisterDependingObject(&dependent);
}
