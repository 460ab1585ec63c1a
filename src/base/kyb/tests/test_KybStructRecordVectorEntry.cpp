#include "KybStructRecordVectorEntry.h"

#include "KybStructRecordVector.h"
#include "record_vector_double.h"

#include <gtest/gtest.h>

namespace
{
using Record = Kyb::StructVectorRecord<double>;

Kyb::StructVector<double> values(uint32_t count)
{
  Kyb::StructVector<double> v;
  for (uint32_t i = 0; i < count; ++i)
    v.push_back(i);
  return v;
}
} // namespace

TEST(StructVectorRecord, JoinsItsListAndCountsItsBytes)
{
  Kyb::RecordVectorBase list;
  Kyb::StructRecordVector<double> vector;
  auto* record = new Record(&list, &vector, QStringLiteral("points"));
  EXPECT_EQ(list.childCount(), 1u);
  EXPECT_EQ(record->memsize(), 0u);
  record->addValue(1, 2.0);                 // 4 + 8
  record->addMove(0, 3, 1.0);               // 8 + 8
  record->addRange(2, 7, values(10), true); // 5 * 8 + 10
  record->addResize(10, 8, values(10), {}); // 2 * 8 + 16
  EXPECT_EQ(record->memsize(), 12u + 16u + 50u + 32u + 4u);
  EXPECT_EQ(record->getRangeEntries()[0].values[0], 2.0);
  record->addRange(2, 4, values(10), false);
  EXPECT_EQ(record->getRangeEntries()[1].values[0], 0.0);

  record->destroy(true);
  EXPECT_EQ(record->getEntryCount(), 0u);
  record->apply(true); // nothing left to apply
}

TEST(StructVectorRecord, PrintInfo)
{
  Kyb::RecordVectorBase list;
  Kyb::StructRecordVector<double> vector;
  auto* record = new Record(&list, &vector, QStringLiteral("normals"));
  testing::internal::CaptureStdout();
  record->printInfo();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // empty record

  for (uint32_t i = 0; i < 200; ++i)
    record->addValue(i, 1.0);
  record->addRange(0, 1000, values(1000), true);
  record->setWriteCount(1234);
  testing::internal::CaptureStdout();
  list.printInfo();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "      entries: 201  writes:    1234  size:    10 kb  name: normals\n"
            "          values:    200  overhead:    0 kb  data:     1 kb  complete:     2 kb\n"
            "          moves:       0  overhead:    0 kb  data:     0 kb  complete:     0 kb\n"
            "          ranges:      1  overhead:    0 kb  data:     7 kb  complete:     7 kb\n"
            "          resize:      0  overhead:    0 kb  data:     0 kb  complete:     0 kb\n");
}

TEST(StructVectorRecordDeathTest, BrokenInvariantsStop)
{
  Kyb::RecordVectorBase list;
  Kyb::StructRecordVector<double> vector;
  auto* record = new Record(&list, &vector, QString());
  const auto big = values(70000);
  EXPECT_DEATH(record->addRange(0, 65536, big, true), "Internal program error: invalid range size");
  EXPECT_DEATH(record->addRange(5, 5, big, true), "Internal program error: invalid size");
  EXPECT_DEATH(record->addResize(5, 5, big, {}), "Internal program error: invalid size");
  record->addRange(0, 65535, big, true); // the largest range
  EXPECT_EQ(record->getRangeEntries()[0].count, 65535u);
}
