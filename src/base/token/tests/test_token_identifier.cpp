#include "io_istream.h"
#include "io_ostream.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::TokenValue;

namespace
{
template <typename Write>
std::string streamOf(Write write)
{
  std::ostringstream out;
  Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
  write(writer);
  return out.str();
}

// The text of the StreamException that `load` throws on `stream`.
template <typename Load>
QString loadError(const std::string& stream, Load load)
{
  std::istringstream in(stream);
  Kyb::IO::InStream reader(&in);
  try
  {
    load(reader);
  }
  catch (const Kyb::IO::StreamException& e)
  {
    return e.getText();
  }
  return QString();
}

// One block of the given version holding the numbers.
std::string record(std::uint32_t version, std::initializer_list<std::uint32_t> numbers)
{
  return streamOf([&](Kyb::IO::OutStream& w) {
    w.beginBlock(std::uint32_t(4 * numbers.size()), version);
    for (std::uint32_t n : numbers)
      w.writeUInt(n);
    w.endBlock();
  });
}
} // namespace

TEST(StageIdentifier, ReservedValuesOrderLast)
{
  EXPECT_EQ(StageIdentifier().getIdentifier(), StageIdentifier::UNINITIALIZED);
  EXPECT_NE(StageIdentifier(), StageIdentifier(StageIdentifier::NO_STAGE));
  EXPECT_LT(StageIdentifier(0), StageIdentifier(StageIdentifier::DEFAULT_DATASET));
  EXPECT_LT(StageIdentifier(StageIdentifier::DEFAULT_DATASET), StageIdentifier(StageIdentifier::UNINITIALIZED));
  EXPECT_LT(StageIdentifier(StageIdentifier::UNINITIALIZED), StageIdentifier(StageIdentifier::NO_STAGE));
  ASSERT_EQ(StageIdentifier::NO_STAGE_VEC.size(), 1u);
  EXPECT_EQ(StageIdentifier::NO_STAGE_VEC[0].getIdentifier(), StageIdentifier::NO_STAGE);
}

TEST(IndexIdentifier, ComparisonUsesOnlyMeaningfulEntries)
{
  IndexIdentifier a(5);
  IndexIdentifier b(5);
  a.setIndex(1, 10);
  b.setIndex(2, 20);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(a < b);

  EXPECT_LT(IndexIdentifier(5), IndexIdentifier(0, 0)); // the dimension count decides first
  EXPECT_LT(IndexIdentifier(1, 2, 3), IndexIdentifier(1, 3, 0));
  EXPECT_FALSE(IndexIdentifier(1, 3, 0) < IndexIdentifier(1, 2, 3));

  IndexIdentifier zero(7, 8);
  zero.setDimensions(0);
  EXPECT_EQ(IndexIdentifier::NO_INDEX, zero);
  EXPECT_LT(IndexIdentifier::NO_INDEX, IndexIdentifier(0));
  EXPECT_EQ(zero.getIndex(1), 8u);
}

TEST(IndexIdentifierDeathTest, PositionsAndDimensionsAreBounded)
{
  IndexIdentifier index;
  EXPECT_DEATH(index.setDimensions(4), "Internal program error: Index identifier dimensions out of range");
  EXPECT_DEATH(index.getIndex(3), "Internal program error: Index identifier position out of range");
  EXPECT_DEATH(index.setIndex(3, 0), "Internal program error: Index identifier position out of range");
}

TEST(Identifiers, StreamForms)
{
  EXPECT_EQ(streamOf([](Kyb::IO::OutStream& w) { IndexIdentifier::NO_INDEX.save(&w); }), record(1, {0}));
  EXPECT_EQ(streamOf([](Kyb::IO::OutStream& w) { IndexIdentifier(4, 5).save(&w); }), record(1, {2, 4, 5}));
  EXPECT_EQ(streamOf([](Kyb::IO::OutStream& w) { StageIdentifier(9).save(&w); }), record(1, {9}));
  EXPECT_EQ(streamOf([](Kyb::IO::OutStream& w) { StageIdentifier::saveStageIdentifier(&w, {}); }), record(1, {0}));
  EXPECT_EQ(streamOf([](Kyb::IO::OutStream& w) {
              StageIdentifier::saveStageIdentifier(&w, {3, 1});
            }),
            record(1, {2, 3, 1}));
}

TEST(Identifiers, LoadRoundTrip)
{
  const std::string data = streamOf([](Kyb::IO::OutStream& w) {
    StageIdentifier(StageIdentifier::DEFAULT_DATASET).save(&w);
    IndexIdentifier(1, 2, 3).save(&w);
    StageIdentifier::saveStageIdentifier(&w, {7, 8});
  });
  std::istringstream in(data);
  Kyb::IO::InStream reader(&in);
  StageIdentifier stage;
  stage.load(&reader);
  EXPECT_EQ(stage.getIdentifier(), StageIdentifier::DEFAULT_DATASET);
  IndexIdentifier index;
  index.load(&reader);
  EXPECT_EQ(index, IndexIdentifier(1, 2, 3));
  std::vector<StageIdentifier> stages = {1, 2};
  StageIdentifier::loadStageIdentifier(&reader, &stages);
  EXPECT_EQ(stages, (std::vector<StageIdentifier>{1, 2, 7, 8}));
}

TEST(Identifiers, OtherVersionsAreRefusedBeforeReading)
{
  for (std::uint32_t version : {2u, 3u})
  {
    StageIdentifier stage(4);
    EXPECT_EQ(loadError(record(version, {9}), [&](auto& r) { stage.load(&r); }),
              QStringLiteral("invalid block version"));
    EXPECT_EQ(stage.getIdentifier(), 4u);

    IndexIdentifier index(6);
    EXPECT_EQ(loadError(record(version, {1, 9}), [&](auto& r) { index.load(&r); }),
              QStringLiteral("invalid block version"));
    EXPECT_EQ(index, IndexIdentifier(6));

    std::vector<StageIdentifier> stages = {5};
    EXPECT_EQ(loadError(record(version, {1, 9}), [&](auto& r) { StageIdentifier::loadStageIdentifier(&r, &stages); }),
              QStringLiteral("invalid block version"));
    EXPECT_EQ(stages, std::vector<StageIdentifier>{5});
  }
}

TEST(Identifiers, DamagedCountsAreRefusedBeforeStoring)
{
  IndexIdentifier index(6);
  EXPECT_EQ(loadError(record(1, {4, 1, 2, 3, 4}), [&](auto& r) { index.load(&r); }),
            QStringLiteral("invalid data in file"));
  EXPECT_EQ(index, IndexIdentifier(6));
  EXPECT_EQ(loadError(record(1, {2, 1}), [&](auto& r) { index.load(&r); }),
            QStringLiteral("cannot read data from file"));
  EXPECT_EQ(index, IndexIdentifier(6));

  // A count that does not fill the block exactly must not size the vector.
  std::vector<StageIdentifier> stages;
  for (std::initializer_list<std::uint32_t> numbers :
       {std::initializer_list<std::uint32_t>{0xFFFFFFFF, 1}, std::initializer_list<std::uint32_t>{1, 1, 2}})
    EXPECT_EQ(loadError(record(1, numbers), [&](auto& r) { StageIdentifier::loadStageIdentifier(&r, &stages); }),
              QStringLiteral("invalid data in file"));
  EXPECT_TRUE(stages.empty());
}

TEST(TokenValue, Constructors)
{
  const TokenValue number(QStringLiteral("t"), QStringLiteral("T"), 2.5);
  EXPECT_EQ(number.info.type, TokenInfo::TYPE_DOUBLE);
  EXPECT_EQ(number.info.category, TokenInfo::CAT_NO_CATEGORY);
  EXPECT_EQ(number.info.token, QStringLiteral("t"));
  EXPECT_EQ(number.doubleValue, 2.5);
  EXPECT_TRUE(number.stringValue.isEmpty());
  EXPECT_FALSE(number.boolValue);

  const TokenValue flag(QStringLiteral("t"), QStringLiteral("T"), true);
  EXPECT_EQ(flag.info.type, TokenInfo::TYPE_BOOL);
  EXPECT_TRUE(flag.boolValue);
  EXPECT_EQ(flag.doubleValue, TokenValue::NO_VALUE);

  const TokenValue text(QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("v"));
  EXPECT_EQ(text.info.type, TokenInfo::TYPE_STRING);
  EXPECT_EQ(text.stringValue, QStringLiteral("v"));
  EXPECT_EQ(text.doubleValue, TokenValue::NO_VALUE);

  const TokenValue typed(TokenInfo::TYPE_AREA, QStringLiteral("t"), QStringLiteral("T"));
  EXPECT_EQ(typed.info.type, TokenInfo::TYPE_AREA);
  EXPECT_EQ(typed.info.translation, QStringLiteral("T"));
  EXPECT_EQ(typed.doubleValue, TokenValue::NO_VALUE);

  EXPECT_EQ(TokenValue::NO_VALUE, std::numeric_limits<double>::max());
}
