#include "kyb_stage_object.h"

#include "test_stage_support.h"

#include <gtest/gtest.h>

using Kyb::StageObject;
using TestSupport::NO_STAGE;
using TestSupport::NONE;
using TestSupport::stages;
using TestSupport::StoredStageList;
using TestSupport::UNINITIALIZED;
using TestSupport::ValueObject;

namespace
{
// An object holding exactly the given stage list, as read from a file.
void restore(ValueObject& object, const StoredStageList& stored)
{
  TestSupport::loadStageList(object, stored.write());
}

StoredStageList storedList(std::uint32_t dataIndexCount, std::vector<std::uint32_t> ids,
                           std::vector<std::pair<std::uint32_t, bool>> entries)
{
  StoredStageList stored;
  stored.count = std::uint32_t(ids.size());
  stored.dataIndexCount = dataIndexCount;
  stored.ids = std::move(ids);
  stored.entries = std::move(entries);
  return stored;
}
} // namespace

TEST(StageObject, NewObjectListsNoStage)
{
  const ValueObject object;
  EXPECT_EQ(object.getNumberOfStages(), 0u);
  EXPECT_EQ(object.getDataIndexCount(), 0u);
  EXPECT_FALSE(object.isNoStageObject());
  EXPECT_FALSE(object.hasValidStages());
  EXPECT_FALSE(object.isStageValid(NO_STAGE));
}

// A no-stage object answers every stage with its one slot, whatever the state
// of that slot; only hasStage looks at the list itself.
TEST(StageObject, NoStageObjectAnswersEveryStage)
{
  ValueObject validSlot;
  validSlot.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  ValueObject invalidSlot;
  invalidSlot.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  invalidSlot.invalidateStage(NO_STAGE, StageObject::INVALIDATE_KEEP_DATA);
  ValueObject withoutSlot;
  withoutSlot.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  withoutSlot.invalidateStage(NO_STAGE, StageObject::INVALIDATE_REMOVE_DATA);
  ASSERT_EQ(invalidSlot.describe(), "NS:0/i");
  ASSERT_EQ(withoutSlot.describe(), "NS:-/i");

  for (const ValueObject* object : {&validSlot, &invalidSlot, &withoutSlot})
  {
    EXPECT_TRUE(object->isNoStageObject());
    EXPECT_TRUE(object->hasValidStages());
    for (const std::uint32_t stage : {0u, 7u, NO_STAGE, UNINITIALIZED})
    {
      std::uint32_t index = 99;
      EXPECT_TRUE(object->getDataIndex(stage, &index)) << stage;
      EXPECT_EQ(index, 0u);
      EXPECT_TRUE(object->isStageValid(stage));
      EXPECT_TRUE(object->hasDataForStage(stage));
      EXPECT_EQ(object->hasStage(stage), stage == NO_STAGE);
    }
  }
}

TEST(StageObject, NoStageBesideOtherStagesIsAnOrdinaryStage)
{
  ValueObject object;
  restore(object, storedList(2, {2, NO_STAGE}, {{0, true}, {1, true}}));
  EXPECT_FALSE(object.isNoStageObject());
  std::uint32_t index = 99;
  EXPECT_FALSE(object.isStageValid(5));
  EXPECT_FALSE(object.hasDataForStage(5));
  EXPECT_FALSE(object.getDataIndex(5, &index));
  EXPECT_TRUE(object.getDataIndex(NO_STAGE, &index));
  EXPECT_EQ(index, 1u);
}

TEST(StageObject, QueriesFollowTheStateOfTheStage)
{
  ValueObject object;
  object.addStage(1, StageObject::ADD_STAGE_NO_DATA);
  object.addStage(2, StageObject::ADD_STAGE_INVALID);
  object.addStage(3, StageObject::ADD_STAGE_VALID);
  ASSERT_EQ(object.describe(), "1:-/i 2:0/i 3:1/v");

  struct Case
  {
    std::uint32_t stage;
    bool listed, hasData, valid;
  };
  for (const Case& c : {Case{1, true, false, false}, Case{2, true, true, false}, Case{3, true, true, true},
                        Case{4, false, false, false}})
  {
    std::uint32_t index = 99;
    EXPECT_EQ(object.hasStage(c.stage), c.listed) << c.stage;
    EXPECT_EQ(object.hasDataForStage(c.stage), c.hasData) << c.stage;
    EXPECT_EQ(object.isStageValid(c.stage), c.valid) << c.stage;
    EXPECT_EQ(object.getDataIndex(c.stage, &index), c.valid) << c.stage;
    EXPECT_EQ(index, c.valid ? 1u : 99u) << "the index is written only for a valid slot";
  }
  EXPECT_TRUE(object.hasValidStages());
  object.invalidateStage(3, StageObject::INVALIDATE_KEEP_DATA);
  EXPECT_FALSE(object.hasValidStages());
}

TEST(StageObject, StageVectorAndIterationAscend)
{
  ValueObject object;
  restore(object, storedList(0, {5, 2, NO_STAGE}, {{NONE, false}, {NONE, false}, {NONE, false}}));
  std::vector<std::uint32_t> ids;
  for (const Kyb::StageIdentifier& stage : object.getStageVector())
    ids.push_back(stage.getIdentifier());
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{2, 5, NO_STAGE}));
  EXPECT_EQ(object.getStageBegin()->first, Kyb::StageIdentifier(2));
  EXPECT_EQ(object.findStage(5)->first, Kyb::StageIdentifier(5));
  EXPECT_TRUE(object.findStage(3) == object.getStageEnd());
}

TEST(StageObject, GetOrInitDataIndexDependsOnTheParameter)
{
  struct Case
  {
    StageObject::AddStageParameter_t parameter;
    bool result;
    const char* state;
  };
  for (const Case& c : {Case{StageObject::ADD_STAGE_VALID, true, "1:0/v 4:1/v"},
                        Case{StageObject::ADD_STAGE_INVALID, false, "1:0/v 4:1/i"},
                        Case{StageObject::ADD_STAGE_NO_DATA, false, "1:0/v 4:-/i"}})
  {
    ValueObject object;
    object.addStage(1, StageObject::ADD_STAGE_VALID);
    std::uint32_t index = 99;
    EXPECT_EQ(object.getOrInitDataIndex(4, &index, c.parameter), c.result) << c.parameter;
    EXPECT_EQ(object.describe(), c.state);
    EXPECT_EQ(object.values.size(), object.getDataIndexCount());
    EXPECT_EQ(index, c.result ? 1u : 99u);
  }
}

TEST(StageObject, GetOrInitDataIndexKeepsTheValuesOfAnInvalidSlot)
{
  ValueObject object;
  object.setValue(3, 42);
  object.invalidateStage(3, StageObject::INVALIDATE_KEEP_DATA);
  std::uint32_t index = 99;
  EXPECT_TRUE(object.getOrInitDataIndex(3, &index, StageObject::ADD_STAGE_VALID));
  EXPECT_EQ(object.values.at(index), 42);
  EXPECT_EQ(object.getDataIndexCount(), 1u);
}

TEST(StageObject, PrintDebugWritesOneLinePerEntry)
{
  ValueObject object;
  object.addStage(3, StageObject::ADD_STAGE_VALID);
  object.addStage(5, StageObject::ADD_STAGE_NO_DATA);
  testing::internal::CaptureStdout();
  object.printDebug();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "stage id: 3valid: 1has data: 1\nstage id: 5valid: 0has data: 0\n");
}

TEST(StageObject, CopyAndAssignmentTakeTheStageList)
{
  ValueObject source;
  source.addStages(stages({4, 9}), StageObject::ADD_STAGE_VALID);
  source.invalidateStage(9, StageObject::INVALIDATE_KEEP_DATA);

  const ValueObject copy(source);
  EXPECT_EQ(copy.describe(), "4:0/v 9:1/i");
  EXPECT_EQ(copy.getDataIndexCount(), 2u);

  ValueObject target;
  target.addStage(1, StageObject::ADD_STAGE_VALID);
  target = source;
  EXPECT_EQ(target.describe(), "4:0/v 9:1/i");
  EXPECT_EQ(target.getDataIndexCount(), 2u);
  EXPECT_TRUE(target.hooks.filter("remove").isEmpty()) << "assignment calls no hook";

  ValueObject& self = target;
  target = self;
  EXPECT_EQ(target.describe(), "4:0/v 9:1/i");
}

// --- stored stage list ----------------------------------------------------

namespace
{
struct Block
{
  std::uint32_t version;
  std::uint32_t size;
  std::vector<std::uint32_t> numbers; // the block's leading numbers
};

// Reads the three blocks back as they lie in the stream.
std::vector<Block> readBlocks(const std::string& bytes, std::uint32_t entries)
{
  std::istringstream input(bytes);
  Kyb::IO::InStream stream(&input);
  std::vector<Block> blocks;
  for (int i = 0; i < 3; ++i)
  {
    stream.openBlock();
    Block block{stream.getBlockVersion(), stream.getBlockSize(), {}};
    const std::uint32_t numbers = i == 0 ? 2 : i == 1 ? 1 + entries : 0;
    for (std::uint32_t n = 0; n < numbers; ++n)
    {
      unsigned int value = 0;
      stream.readUInt(&value);
      block.numbers.push_back(value);
    }
    for (std::uint32_t n = 0; i == 2 && n < entries; ++n)
    {
      unsigned int index = 0;
      bool valid = false;
      stream.readUInt(&index);
      stream.readBool(&valid);
      block.numbers.push_back(index);
      block.numbers.push_back(valid);
    }
    stream.closeBlock();
    blocks.push_back(block);
  }
  return blocks;
}
} // namespace

TEST(StageObjectPersistence, EmptyListWritesThreeBlocks)
{
  ValueObject object;
  const std::vector<Block> blocks = readBlocks(TestSupport::saveStageList(object), 0);
  EXPECT_EQ(blocks[0].version, 1u);
  EXPECT_EQ(blocks[0].size, 8u);
  EXPECT_EQ(blocks[0].numbers, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(blocks[1].size, 4u);
  EXPECT_EQ(blocks[1].numbers, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(blocks[2].version, 1u);
  EXPECT_EQ(blocks[2].size, 0u);

  ValueObject loaded;
  loaded.addStage(2, StageObject::ADD_STAGE_VALID);
  TestSupport::loadStageList(loaded, TestSupport::saveStageList(object));
  EXPECT_EQ(loaded.getNumberOfStages(), 0u);
  EXPECT_EQ(loaded.getDataIndexCount(), 0u);
}

TEST(StageObjectPersistence, NoStageObjectLayout)
{
  ValueObject object;
  object.initStages(stages({NO_STAGE}), StageObject::ADD_STAGE_VALID);
  const std::vector<Block> blocks = readBlocks(TestSupport::saveStageList(object), 1);
  EXPECT_EQ(blocks[0].numbers, (std::vector<std::uint32_t>{1, 1}));
  EXPECT_EQ(blocks[1].size, 8u);
  EXPECT_EQ(blocks[1].numbers, (std::vector<std::uint32_t>{1, NO_STAGE}));
  EXPECT_EQ(blocks[2].size, 5u);
  EXPECT_EQ(blocks[2].numbers, (std::vector<std::uint32_t>{0, 1}));

  ValueObject loaded;
  TestSupport::loadStageList(loaded, TestSupport::saveStageList(object));
  EXPECT_TRUE(loaded.isNoStageObject());
  EXPECT_EQ(loaded.describe(), "NS:0/v");
}

TEST(StageObjectPersistence, EntriesAreStoredInAscendingOrder)
{
  ValueObject object;
  object.addStage(7, StageObject::ADD_STAGE_VALID);
  object.addStage(2, StageObject::ADD_STAGE_NO_DATA);
  const std::vector<Block> blocks = readBlocks(TestSupport::saveStageList(object), 2);
  EXPECT_EQ(blocks[1].numbers, (std::vector<std::uint32_t>{2, 2, 7}));
  EXPECT_EQ(blocks[2].numbers, (std::vector<std::uint32_t>{NONE, 0, 0, 1}));
}

// Renumbering leaves a slot that no entry names; it must survive a round trip.
TEST(StageObjectPersistence, RoundTripKeepsEntriesAndOrphanSlots)
{
  ValueObject object;
  object.addStages(stages({1, 2, 3}), StageObject::ADD_STAGE_VALID);
  object.invalidateStage(3, StageObject::INVALIDATE_KEEP_DATA);
  object.addStage(8, StageObject::ADD_STAGE_NO_DATA);
  object.renumberStage(1, 2);
  ASSERT_EQ(object.describe(), "1:-/i 2:0/v 3:2/i 8:-/i");

  ValueObject loaded;
  loaded.addStages(stages({5, 6}), StageObject::ADD_STAGE_VALID);
  loaded.hooks.clear();
  TestSupport::loadStageList(loaded, TestSupport::saveStageList(object));
  EXPECT_EQ(loaded.describe(), object.describe());
  EXPECT_EQ(loaded.getDataIndexCount(), 3u);
  EXPECT_EQ(loaded.hooks, QStringList{"remove all"}) << "the old values go; the restored slots get no hook";
}

TEST(StageObjectPersistence, VersionZeroBlocksReadLikeVersionOne)
{
  StoredStageList stored = storedList(1, {4}, {{0, true}});
  stored.firstVersion = 0;
  stored.thirdVersion = 0;
  ValueObject object;
  restore(object, stored);
  EXPECT_EQ(object.describe(), "4:0/v");
}

TEST(StageObjectPersistence, DuplicateIdentifierKeepsTheFirstEntry)
{
  ValueObject object;
  restore(object, storedList(2, {4, 4}, {{1, true}, {0, false}}));
  EXPECT_EQ(object.describe(), "4:1/v");
  EXPECT_EQ(object.getDataIndexCount(), 2u);
}

TEST(StageObjectPersistence, NewerBlockVersionIsRefused)
{
  for (const bool firstBlock : {true, false})
  {
    StoredStageList stored = storedList(1, {4}, {{0, true}});
    (firstBlock ? stored.firstVersion : stored.thirdVersion) = 2;
    ValueObject object;
    try
    {
      restore(object, stored);
      ADD_FAILURE() << "version 2 was read";
    }
    catch (const Kyb::IO::StreamException& e)
    {
      EXPECT_EQ(e.getText(), "unknown block version: 2");
    }
    EXPECT_EQ(object.getNumberOfStages(), 0u);
  }
}

// Derived classes index their arrays with the stored indices: a stored list
// that breaks the slot invariants must be refused, never handed on.
TEST(StageObjectPersistence, DamagedStageListIsRefused)
{
  struct Case
  {
    const char* what;
    StoredStageList stored;
  };
  StoredStageList fewerIds = storedList(2, {1}, {{0, true}});
  fewerIds.count = 2;
  StoredStageList moreIds = storedList(2, {1, 2, 3}, {{0, true}, {1, true}, {NONE, false}});
  moreIds.count = 2;
  StoredStageList shortEntries = storedList(2, {1, 2}, {{0, true}});
  const Case cases[] = {
      {"index beyond the count", storedList(2, {1, 2}, {{0, true}, {2, true}})},
      {"index beyond an empty count", storedList(0, {1}, {{0, true}})},
      {"two entries share an index", storedList(2, {1, 2}, {{1, true}, {1, false}})},
      {"fewer identifiers than entries", fewerIds},
      {"more identifiers than entries", moreIds},
      {"entry block too short", shortEntries},
      {"count leaves no free index", storedList(NONE, {1}, {{0, true}})},
  };
  for (const Case& c : cases)
  {
    ValueObject object;
    object.addStage(9, StageObject::ADD_STAGE_VALID);
    EXPECT_THROW(restore(object, c.stored), Kyb::IO::StreamException) << c.what;
    EXPECT_EQ(object.getNumberOfStages(), 0u) << c.what;
    EXPECT_EQ(object.getDataIndexCount(), 0u) << c.what;
    EXPECT_TRUE(object.values.empty()) << c.what;
  }
}

TEST(StageObjectPersistence, TruncatedStreamIsRefused)
{
  ValueObject object;
  object.addStages(stages({1, 2}), StageObject::ADD_STAGE_VALID);
  const std::string bytes = TestSupport::saveStageList(object);
  for (std::size_t cut : {bytes.size() - 1, bytes.size() - 12, bytes.size() - 30})
  {
    ValueObject loaded;
    EXPECT_THROW(TestSupport::loadStageList(loaded, bytes.substr(0, cut)), Kyb::IO::StreamException) << cut;
    EXPECT_EQ(loaded.getNumberOfStages(), 0u);
  }
}
