#include "KybStructRecordVector.h"

#include "record_vector_double.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Vector = Kyb::StructRecordVector<int>;
using Record = Kyb::StructVectorRecord<int>;

std::vector<int> contents(const Vector& v)
{
  std::vector<int> result;
  for (uint32_t i = 0; i < v.size(); ++i)
    result.push_back(v[i]);
  return result;
}

void fill(Vector& v, uint32_t count)
{
  for (uint32_t i = 0; i < count; ++i)
    v.push_back(int(i * 10));
}

// The one change record of a recording.
const Record& recordOf(Kyb::RecordVectorBase& list)
{
  std::vector<Kyb::RecordBase*> all;
  list.appendTo(all);
  EXPECT_EQ(all.size(), 2u);
  return *dynamic_cast<const Record*>(all.back());
}

std::vector<uint8_t> kinds(const Record& record)
{
  return std::vector<uint8_t>(record.getKinds().begin(), record.getKinds().end());
}

struct Recording
{
  Vector vector;
  Kyb::RecordVectorBase list;
  std::vector<int> before;

  Recording(uint32_t size, Kyb::StructRecordVectorMode_t mode)
  {
    fill(vector, size);
    before = contents(vector);
    vector.startRecording(&list, mode);
  }
  // Undo, redo and undo again: the exchange must reverse itself every time.
  void expectUndoRedo()
  {
    const std::vector<int> after = contents(vector);
    list.apply(true);
    EXPECT_EQ(contents(vector), before);
    list.apply(false);
    EXPECT_EQ(contents(vector), after);
    list.apply(true);
    EXPECT_EQ(contents(vector), before);
    list.apply(false);
  }
};
} // namespace

TEST(StructRecordVector, WritesGatherIntoRangesAndValues)
{
  Recording r(100, Kyb::RECORD_CHANGES);
  for (uint32_t i : {5u, 6u, 7u, 20u})
    r.vector[i] = -int(i);
  r.vector.stopRecording();
  const Record& record = recordOf(r.list);
  EXPECT_EQ(kinds(record), (std::vector<uint8_t>{Record::RANGE, Record::VALUE}));
  ASSERT_EQ(record.getRangeEntries().size(), 1u);
  EXPECT_EQ(record.getRangeEntries()[0].first, 5u);
  EXPECT_EQ(record.getRangeEntries()[0].count, 3u);
  EXPECT_EQ(record.getValueEntries()[0].index, 20u);
  EXPECT_EQ(record.getValueEntries()[0].value, 200);
  EXPECT_EQ(r.vector.getRecordingMode(), Kyb::RECORD_READ_ONLY);
  r.expectUndoRedo();
}

TEST(StructRecordVector, AnEntryIsSavedOnce)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  r.vector.set(3, 1);
  r.vector.set(3, 2);
  r.vector[3] = 5;
  r.vector.stopRecording();
  const Record& record = recordOf(r.list);
  EXPECT_EQ(kinds(record), (std::vector<uint8_t>{Record::VALUE}));
  EXPECT_EQ(record.getValueEntries()[0].value, 30);
  r.expectUndoRedo();
}

TEST(StructRecordVector, AppendedEntriesAreUndoneByTheResizeEntry)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  r.vector.push_back(7);
  r.vector.push_back(8);
  r.vector[11] = 9; // above the recorded size: nothing to save
  r.vector.stopRecording();
  const Record& record = recordOf(r.list);
  EXPECT_EQ(kinds(record), (std::vector<uint8_t>{Record::RESIZE}));
  EXPECT_EQ(record.getResizeEntries()[0].from, 10u);
  EXPECT_EQ(record.getResizeEntries()[0].to, 12u);
  r.expectUndoRedo();
  EXPECT_EQ(contents(r.vector).back(), 9);
}

TEST(StructRecordVector, ReductionStoresTheCutOffValues)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  r.vector.resize(4);
  EXPECT_EQ(r.vector.size(), 4u);
  r.vector.stopRecording();
  const Record& record = recordOf(r.list);
  ASSERT_EQ(kinds(record), (std::vector<uint8_t>{Record::RESIZE}));
  const auto& entry = record.getResizeEntries()[0];
  EXPECT_EQ(entry.stored, 6u);
  EXPECT_EQ(entry.mask, nullptr);
  EXPECT_EQ(std::vector<int>(entry.values, entry.values + 6), (std::vector<int>{40, 50, 60, 70, 80, 90}));
  r.expectUndoRedo();
}

TEST(StructRecordVector, ReductionMasksEntriesSavedBefore)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  r.vector[6] = -6;
  r.vector[8] = -8;
  r.vector.resize(4);
  r.vector.stopRecording();
  const auto& entry = recordOf(r.list).getResizeEntries()[0];
  EXPECT_EQ(entry.stored, 4u);
  ASSERT_NE(entry.mask, nullptr);
  EXPECT_EQ(*entry.mask, (std::vector<bool>{false, false, true, false, true, false}));
  EXPECT_EQ(std::vector<int>(entry.values, entry.values + 4), (std::vector<int>{40, 50, 70, 90}));
  r.expectUndoRedo();
}

TEST(StructRecordVector, CompactionIsRecordedAsMoves)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < 10; ++i)
    if (i % 3 != 1)
      r.vector.copyEntry(kept++, i);
  r.vector.resize(kept);
  r.vector.stopRecording();
  EXPECT_EQ(contents(r.vector), (std::vector<int>{0, 20, 30, 50, 60, 80, 90}));
  const Record& record = recordOf(r.list);
  // Moves whose destination was itself moved away need no record at all.
  EXPECT_EQ(record.getMoveEntries().size(), 4u);
  EXPECT_EQ(record.getValueEntries().size() + record.getRangeEntries().size(), 0u);
  r.expectUndoRedo();
}

TEST(StructRecordVector, RetainedEntriesAreReusedAfterAReduction)
{
  Recording r(10, Kyb::RECORD_CHANGES);
  r.vector.resize(5);
  r.vector.push_back(-1); // reuses entry 5, saving its old value
  r.vector.resize(8, 7);
  EXPECT_EQ(contents(r.vector), (std::vector<int>{0, 10, 20, 30, 40, -1, 7, 7}));
  r.vector.stopRecording();
  r.expectUndoRedo();
}

TEST(StructRecordVector, CopyModeSavesTheWholeContentInRanges)
{
  Recording r(70000, Kyb::RECORD_COPY);
  const Record& record = recordOf(r.list);
  ASSERT_EQ(record.getRangeEntries().size(), 3u);
  const uint32_t counts[] = {32768, 32768, 4464};
  for (uint32_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(record.getRangeEntries()[i].first, i * 32768);
    EXPECT_EQ(record.getRangeEntries()[i].count, counts[i]);
  }
  r.vector[3] = 1;
  r.vector.set(69999, 2);
  r.vector.push_back(3);
  r.vector.stopRecording();
  EXPECT_EQ(record.getRangeEntries().size(), 3u); // single writes are not recorded
  r.expectUndoRedo();
}

// Random edits against a plain model; undo must give back the start exactly.
TEST(StructRecordVector, RandomEditsUndoAndRedoExactly)
{
  for (const auto mode : {Kyb::RECORD_CHANGES, Kyb::RECORD_COPY})
  {
    for (unsigned seed = 1; seed <= 30; ++seed)
    {
      std::mt19937 random(seed);
      Recording r(uint32_t(random() % 200), mode);
      std::vector<int> model = r.before;
      for (int step = 0; step < 200; ++step)
      {
        const uint32_t size = uint32_t(model.size());
        const unsigned what = random() % 7;
        const int value = int(random() % 1000);
        if (size == 0 || what == 0)
        {
          r.vector.push_back(value);
          model.push_back(value);
        }
        else if (what == 1)
        {
          const uint32_t i = random() % size;
          r.vector[i] = value;
          model[i] = value;
        }
        else if (what == 2)
        {
          const uint32_t i = random() % size;
          r.vector.set(i, value);
          model[i] = value;
        }
        else if (what == 3)
        {
          const uint32_t d = random() % size, s = random() % size;
          r.vector.copyEntry(d, s);
          model[d] = model[s];
        }
        else if (what == 4)
        {
          const uint32_t a = random() % size, b = random() % size;
          r.vector.swapEntries(a, b);
          std::swap(model[a], model[b]);
        }
        else if (what == 5)
        {
          const uint32_t n = random() % size;
          r.vector.resize(n);
          model.resize(n);
        }
        else
        {
          const uint32_t n = size + random() % 50;
          r.vector.resize(n, value);
          model.resize(n, value);
        }
        ASSERT_EQ(contents(r.vector), model) << "seed " << seed << " step " << step;
      }
      r.vector.stopRecording();
      ASSERT_EQ(contents(r.vector), model);
      r.expectUndoRedo();
    }
  }
}

TEST(StructRecordVector, SuccessiveRecordingsUndoInReverseOrder)
{
  Vector v;
  fill(v, 50);
  const std::vector<int> start = contents(v);
  Kyb::RecordVectorBase first;
  v.startRecording(&first, Kyb::RECORD_CHANGES);
  for (uint32_t i = 0; i < 50; i += 2)
    v[i] = -1;
  v.resize(30);
  v.stopRecording();
  const std::vector<int> middle = contents(v);
  Kyb::RecordVectorBase second;
  v.startRecording(&second, Kyb::RECORD_CHANGES);
  for (uint32_t i = 0; i < 30; ++i)
    v.copyEntry(i, 29 - i);
  v.push_back(5);
  v.stopRecording();
  const std::vector<int> end = contents(v);

  second.apply(true);
  EXPECT_EQ(contents(v), middle);
  first.apply(true);
  EXPECT_EQ(contents(v), start);
  first.apply(false);
  second.apply(false);
  EXPECT_EQ(contents(v), end);
}

TEST(StructRecordVector, ModifiedFlag)
{
  Vector v;
  fill(v, 5);
  v.clearModified();
  v.set(2, 20); // already held
  EXPECT_FALSE(v.isModified());
  v.copyEntry(1, 1);
  EXPECT_FALSE(v.isModified());
  v.resize(5);
  EXPECT_FALSE(v.isModified());
  v.set(2, 21);
  EXPECT_TRUE(v.isModified());
  v.clearModified();
  v.resize(6, 0);
  EXPECT_TRUE(v.isModified());
}

TEST(StructRecordVector, ReadOnlyVectorWarnsOnceAndStillChanges)
{
  Vector v;
  fill(v, 5);
  Kyb::RecordVectorBase list;
  v.startRecording(&list, Kyb::RECORD_CHANGES);
  v.stopRecording();
  ASSERT_EQ(v.getRecordingMode(), Kyb::RECORD_READ_ONLY);
  testing::internal::CaptureStdout();
  v.set(0, 99);
  v.push_back(4);
  v[1] = 3;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Data manipulation not allowed!\n");
  EXPECT_EQ(contents(v), (std::vector<int>{99, 3, 20, 30, 40, 4}));

  Kyb::StructRecordVectorBase::resetAllRecordingModes();
  EXPECT_EQ(v.getRecordingMode(), Kyb::RECORD_NONE);
}
