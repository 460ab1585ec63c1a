#include "block_streams.h"
#include "fig_chart_data.h"
#include "fig_data_interface.h"
#include "fig_variable.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_unit.h"
#include "leg_unit_data.h"

#include <gtest/gtest.h>

using Kyb::Fig2::ChartData;
using Kyb::Fig2::DataInterface;
using Kyb::Fig2::DataReferenceInterface;
using Kyb::Fig2::Token_t;
using Kyb::Fig2::Testing::BlockStreams;

namespace
{
const QString NAME = QStringLiteral("n");

Token_t token(const QString& name, Kyb::Fig2::Variable_t type)
{
  return Token_t(name, type);
}

// Supplies one chart for every chart reference and records the releases.
class ChartSupplier : public DataReferenceInterface
{
public:
  ChartSupplier() : DataReferenceInterface(nullptr) {}
  bool getChartReference(const QString&, const ChartData** chartData) const override
  {
    *chartData = &chart;
    return true;
  }
  void releaseReferenceData(const Token_t& released) const override { releases.push_back(released.getName()); }

  ChartData chart;
  mutable std::vector<QString> releases;
};
} // namespace

TEST(FigDataInterface, OneNameHoldsSeveralTypesListedInOrder)
{
  DataInterface data;
  data.setString(NAME, QStringLiteral("text"));
  data.setInt(NAME, 3);
  data.setSortIndex(token(NAME, Kyb::Fig2::VARIABLE_STRING), 4);
  EXPECT_EQ(data.getTokenTypes(NAME),
            (std::vector<Kyb::Fig2::Variable_t>{Kyb::Fig2::VARIABLE_INTEGER, Kyb::Fig2::VARIABLE_STRING}));
  EXPECT_EQ(data.toString(), QStringLiteral("Token: token='n', type=INTEGER, value='3.00', text='', sort_index='-1', "
                                            "group=''\n"
                                            "Token: token='n', type=STRING, value='text', text='', sort_index='4', "
                                            "group=''\n"));
}

TEST(FigDataInterface, CountersRiseForChangedValuesAndEveryAttributeChange)
{
  DataInterface data;
  const Token_t integer = token(NAME, Kyb::Fig2::VARIABLE_INTEGER);
  data.setInt(NAME, 1);
  data.setInt(NAME, 1);
  EXPECT_EQ(data.getModifiedCounter(integer), 0u);
  data.setInt(NAME, 2);
  EXPECT_EQ(data.getModifiedCounter(integer), 1u);
  data.setDisplayText(integer, QString());
  data.setDisplayText(integer, QString());
  EXPECT_EQ(data.getModifiedCounter(integer), 3u);
  data.setDouble(NAME, 1.0, &Kyb::uLength);
  data.setDouble(NAME, 1.0, nullptr);
  EXPECT_EQ(data.getModifiedCounter(token(NAME, Kyb::Fig2::VARIABLE_DOUBLE)), 1u);
  data.setGroup(NAME);
  data.setGroup(NAME);
  EXPECT_EQ(data.getModifiedCounter(token(NAME, Kyb::Fig2::VARIABLE_GROUP)), 1u);
}

TEST(FigDataInterface, SubInterfacesAnswerReadsButNotChanges)
{
  DataInterface sub;
  sub.setInt(NAME, 5);
  DataInterface data;
  data.registerSubDataInterface(&sub);
  const Token_t integer = token(NAME, Kyb::Fig2::VARIABLE_INTEGER);
  EXPECT_EQ(data.getInt(NAME), 5);
  EXPECT_TRUE(data.tokenExists(integer));
  EXPECT_EQ(data.getModifiedCounter(integer), 0u);
  EXPECT_DEATH(data.setDisplayText(integer, QStringLiteral("x")), "Token not registered");
  EXPECT_DEATH(data.removeToken(integer), "Token not registered");
  EXPECT_DEATH(data.registerSubDataInterface(&sub), "Interface is already registered");
  data.unregisterSubDataInterface(&sub);
  EXPECT_FALSE(data.tokenExists(integer));
  EXPECT_DEATH(data.getInt(NAME), "Token not registered");
}

TEST(FigDataInterface, ReleasingReferencesNotifiesEveryReferenceInterface)
{
  ChartSupplier first;
  ChartSupplier second;
  DataInterface data;
  data.setChartReference(NAME);
  data.setInt(NAME, 1);
  data.registerReferenceInterface(&first);
  data.registerReferenceInterface(&second);
  const ChartData* chart = nullptr;
  ASSERT_TRUE(data.getChartReference(NAME, &chart));
  EXPECT_EQ(chart, &first.chart);
  EXPECT_TRUE(data.releaseReferenceData(token(NAME, Kyb::Fig2::VARIABLE_CHART_REFERENCE)));
  EXPECT_EQ(first.releases.size(), 1u);
  EXPECT_EQ(second.releases.size(), 1u);
  EXPECT_DEATH(data.releaseReferenceData(token(NAME, Kyb::Fig2::VARIABLE_INTEGER)),
               "Trying to release a non-reference token");
  EXPECT_DEATH(data.releaseReferenceData(token(QStringLiteral("unknown"), Kyb::Fig2::VARIABLE_CHART_REFERENCE)),
               "Token not registered");
}

TEST(FigDataInterface, MergeResolvesOrKeepsReferences)
{
  ChartSupplier supplier;
  DataInterface other;
  other.setChartReference(NAME);
  other.registerReferenceInterface(&supplier);

  DataInterface resolved;
  resolved.merge(other, false, DataInterface::MERGE_RESOLVE_REFERENCES);
  const ChartData* chart = nullptr;
  resolved.getChart(NAME, &chart);
  ASSERT_NE(chart, nullptr);
  EXPECT_NE(chart, &supplier.chart);
  EXPECT_FALSE(resolved.tokenExists(token(NAME, Kyb::Fig2::VARIABLE_CHART_REFERENCE)));
  EXPECT_EQ(supplier.releases, std::vector<QString>{NAME});

  DataInterface kept;
  kept.merge(other, false, DataInterface::MERGE_KEEP_REFERENCES);
  EXPECT_TRUE(kept.tokenExists(token(NAME, Kyb::Fig2::VARIABLE_CHART_REFERENCE)));
  EXPECT_FALSE(kept.tokenExists(token(NAME, Kyb::Fig2::VARIABLE_CHART)));
}

TEST(FigDataInterface, MergeOverwritesValuesOnlyWhenAskedButAlwaysTakesAttributes)
{
  DataInterface other;
  other.setInt(NAME, 2);
  const Token_t integer = token(NAME, Kyb::Fig2::VARIABLE_INTEGER);
  other.setDisplayText(integer, QStringLiteral("shown"));
  other.setSortIndex(integer, 7);
  for (const bool overwrite : {false, true})
  {
    SCOPED_TRACE(overwrite);
    DataInterface data;
    data.setInt(NAME, 1);
    data.merge(other, overwrite, DataInterface::MERGE_KEEP_REFERENCES);
    EXPECT_EQ(data.getInt(NAME), overwrite ? 2 : 1);
    EXPECT_EQ(data.getDisplayText(integer), QStringLiteral("shown"));
    EXPECT_EQ(data.getSortIndex(integer), 7);
  }
}

TEST(FigDataInterface, EntriesLoadBackAndNewerBlocksAreRefused)
{
  DataInterface data;
  data.setString(NAME, QStringLiteral("text"));
  data.setDouble(QStringLiteral("d"), 2.5, &Kyb::uLength);
  data.setGroup(QStringLiteral("g"));
  data.setDisplayText(token(NAME, Kyb::Fig2::VARIABLE_STRING), QStringLiteral("shown"));
  BlockStreams streams;
  data.save(streams.writer(), -1, -1);
  DataInterface loaded;
  loaded.setInt(QStringLiteral("stale"), 1);
  loaded.load(streams.reader(), -1, -1);
  EXPECT_EQ(loaded.toString(), data.toString());

  BlockStreams newer;
  newer.writer().beginBlock(4, 2);
  newer.writer().writeUInt(0);
  newer.writer().endBlock();
  try
  {
    loaded.load(newer.reader(), -1, -1);
    FAIL() << "a newer block loaded";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("cannot load figure data interface: wrong block version"));
  }

  BlockStreams damaged;
  damaged.writer().beginBlock(4, 1);
  damaged.writer().writeUInt(0xFFFFFFFFu);
  damaged.writer().endBlock();
  EXPECT_THROW(loaded.load(damaged.reader(), -1, -1), Kyb::IO::StreamException);
}

TEST(FigDataInterface, StoredImageEntriesWithoutAnImageMerge)
{
  DataInterface other;
  other.addVariable(token(NAME, Kyb::Fig2::VARIABLE_IMAGE), new Kyb::Fig2::Variable(Kyb::Fig2::VARIABLE_IMAGE));
  BlockStreams streams;
  other.save(streams.writer(), -1, -1);
  DataInterface loaded;
  loaded.load(streams.reader(), -1, -1);

  DataInterface data;
  data.merge(loaded, true, DataInterface::MERGE_KEEP_REFERENCES);
  const Kyb::Image* image = nullptr;
  const Kyb::ImageColor* overlay = nullptr;
  const Kyb::Fig2::ImageData* imageData = nullptr;
  data.getImage(NAME, &image, &overlay, &imageData);
  EXPECT_EQ(image, nullptr);
}
