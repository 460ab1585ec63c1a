#include "token_container.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_unit.h"
#include "test_token_support.h"
#include "token_filter.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenContainer;
using Kyb::TokenInfo;
using Kyb::Value;
using TokenTest::info;
using TokenTest::text;
using TokenTest::tokenNames;

namespace
{
const QString FILE_TYPE = QStringLiteral("TOKENS");

// Leaves out the tokens of one type.
class TypeFilter : public Kyb::TokenFilter
{
public:
  explicit TypeFilter(TokenInfo::Type_t type) : m_type(type) {}
  bool isFiltered(const TokenInfo& info) const override { return info.type == m_type; }

private:
  TokenInfo::Type_t m_type;
};

template <typename Write>
std::string streamBytes(Write write)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, FILE_TYPE, 1);
  write(&out);
  out.close();
  return bytes.str();
}

TokenContainer loaded(const std::string& bytes)
{
  std::istringstream input(bytes);
  Kyb::IO::InStream in(&input);
  TokenContainer container;
  container.insertToken(info("stale"), text("stale"));
  container.load(&in);
  return container;
}

QString loadError(const std::string& bytes)
{
  try
  {
    loaded(bytes);
  }
  catch (const Kyb::IO::StreamException& e)
  {
    return e.getText();
  }
  return QString();
}

Value valueOf(const TokenContainer& container, const char* name)
{
  return container.getValue(QString::fromUtf8(name), IndexIdentifier::NO_INDEX,
                            StageIdentifier(StageIdentifier::NO_STAGE));
}

// Holds "a" with a value, "+8.3[mm]len" with a length, and "[mm" without a value.
TokenContainer filledByHand()
{
  TokenContainer container;
  container.insertToken(info("a"), text("first"));
  container.insertToken(info("+8.3[mm]len", TokenInfo::TYPE_LENGTH), Value(2.5, &Kyb::uLength));
  container.insertToken(info("[mm"), text("lost"));
  return container;
}
} // namespace

TEST(TokenContainer, SnapshotKeepsPassingParsableTokensOfOneStage)
{
  TokenTest::FixedTokenInterface source;
  source.add(info("+2[mm]len", TokenInfo::TYPE_LENGTH), Value(1.5, &Kyb::uLength))
      .add(info("note"), text("n"))
      .add(info("skipped", TokenInfo::TYPE_BOOL), Value(true))
      .add(info("[broken"), text("x"))
      .add(info("5note"), text("n2"));
  const StageIdentifier stage(3);

  const TokenContainer snapshot(&source, TypeFilter(TokenInfo::TYPE_BOOL), stage);

  EXPECT_EQ(tokenNames(snapshot), (std::vector<QString>{"+2[mm]len", "note", "5note"}));
  EXPECT_EQ(valueOf(snapshot, "len"), Value(1.5, &Kyb::uLength));
  // A later description of the same bare name takes over the value.
  EXPECT_EQ(valueOf(snapshot, "note"), text("n2"));
  EXPECT_EQ(valueOf(snapshot, "skipped"), Value::UNKNOWN);
  EXPECT_EQ(source.lastStage, stage);
  EXPECT_EQ(source.lastIndex, IndexIdentifier::NO_INDEX);
  EXPECT_EQ(snapshot.getModifiedCounter(QStringLiteral("len")), 0u);

  EXPECT_EQ(tokenNames(TokenContainer(&source, Kyb::TokenAllPassFilter(), stage)).size(), 4u);
}

TEST(TokenContainer, AFullyFilteredSnapshotIsEmpty)
{
  TokenTest::FixedTokenInterface source;
  source.add(info("a"), text("1")).add(info("b"), text("2"));
  const TokenContainer snapshot(&source, TypeFilter(TokenInfo::TYPE_STRING), StageIdentifier(0));
  EXPECT_EQ(tokenNames(snapshot), std::vector<QString>());
  EXPECT_EQ(valueOf(snapshot, "a"), Value::UNKNOWN);
}

TEST(TokenContainer, AnswersOnlyWithoutIndexWhateverTheStage)
{
  const TokenContainer container = filledByHand();
  for (const std::uint32_t stage : {0u, 7u, StageIdentifier::NO_STAGE, StageIdentifier::UNINITIALIZED})
    EXPECT_EQ(container.getValue(QStringLiteral("a"), IndexIdentifier::NO_INDEX, StageIdentifier(stage)),
              text("first"));
  for (const IndexIdentifier& index : {IndexIdentifier(0), IndexIdentifier(1, 2), IndexIdentifier(0, 0, 0)})
  {
    EXPECT_EQ(container.getValue(QStringLiteral("a"), index, StageIdentifier(0)), Value::INVALID);
    EXPECT_EQ(container.getValue(QStringLiteral("zzz"), index, StageIdentifier(0)), Value::UNKNOWN);
  }
  EXPECT_EQ(valueOf(container, "+8.3[mm]len"), Value::UNKNOWN);
  EXPECT_EQ(valueOf(container, "len"), Value(2.5, &Kyb::uLength));
  // The unparsable name is listed but holds no value.
  EXPECT_EQ(tokenNames(container), (std::vector<QString>{"a", "+8.3[mm]len", "[mm"}));
  EXPECT_EQ(valueOf(container, "[mm"), Value::UNKNOWN);
  EXPECT_EQ(valueOf(container, ""), Value::UNKNOWN);
}

TEST(TokenContainer, InsertAlwaysAppendsSetValueOnlyForNewNames)
{
  TokenContainer inserted;
  inserted.insertToken(info("a"), text("1"));
  inserted.insertToken(info("a"), text("2"));
  EXPECT_EQ(tokenNames(inserted), (std::vector<QString>{"a", "a"}));
  EXPECT_EQ(valueOf(inserted, "a"), text("2"));

  TokenContainer set;
  set.setValue(info("a"), text("1"));
  set.setValue(info("a"), text("2"));
  set.setValue(info("[bad"), text("3"));
  EXPECT_EQ(tokenNames(set), (std::vector<QString>{"a"}));
  EXPECT_EQ(valueOf(set, "a"), text("2"));
}

TEST(TokenContainer, GetTokensReplacesTheCallersList)
{
  std::vector<TokenInfo> infos{info("old")};
  filledByHand().getTokens(&infos);
  EXPECT_EQ(tokenNames(infos), (std::vector<QString>{"a", "+8.3[mm]len", "[mm"}));
}

TEST(TokenContainer, OnlyUpdateChangesTheCounterAndOnlyAssignmentCopiesIt)
{
  TokenContainer container = filledByHand();
  container.updateModifiedCounter();
  container.updateModifiedCounter();
  container.setValue(info("b"), text("b"));
  EXPECT_EQ(container.getModifiedCounter(QStringLiteral("anything")), 2u);

  const TokenContainer copy(container);
  EXPECT_EQ(copy.getModifiedCounter(QString()), 0u);
  EXPECT_EQ(valueOf(copy, "b"), text("b"));
  TokenContainer assigned;
  assigned = container;
  EXPECT_EQ(assigned.getModifiedCounter(QString()), 2u);
  EXPECT_EQ(tokenNames(assigned), tokenNames(container));

  container.clear();
  EXPECT_EQ(container.getModifiedCounter(QString()), 2u);
  EXPECT_EQ(tokenNames(container), std::vector<QString>());
  EXPECT_EQ(valueOf(container, "a"), Value::UNKNOWN);
}

TEST(TokenContainer, EmptyContainerIsOneBlockOfTwoZeros)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream* out) { TokenContainer().save(out); });
  std::istringstream input(bytes);
  Kyb::IO::InStream in(&input);
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 2u);
  EXPECT_EQ(in.getBlockSize(), 8u);
  in.closeBlock();
  // Header, block header, 8 data bytes and the checksum, nothing after.
  const std::string header = streamBytes([](Kyb::IO::OutStream*) {});
  EXPECT_EQ(bytes.size(), header.size() + 8 + 8 + 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 10, 8), std::string(8, '\0'));
}

TEST(TokenContainer, SaveAndLoadKeepValuesAndDescriptions)
{
  TokenContainer original = filledByHand();
  original.insertToken(info("b"), Value(Value::TranslatedBool(true, QStringLiteral("yes"))));
  original.updateModifiedCounter();
  const std::string bytes = streamBytes([&](Kyb::IO::OutStream* out) { original.save(out); });

  const TokenContainer copy = loaded(bytes);
  EXPECT_EQ(tokenNames(copy), (std::vector<QString>{"a", "+8.3[mm]len", "[mm", "b"}));
  std::vector<TokenInfo> infos;
  copy.getTokens(&infos);
  EXPECT_EQ(infos[1].type, TokenInfo::TYPE_LENGTH);
  EXPECT_EQ(infos[1].category, TokenInfo::CAT_INFO);
  EXPECT_EQ(infos[1].translation, QStringLiteral("shown"));
  for (const char* name : {"a", "len", "b"})
    EXPECT_EQ(valueOf(copy, name), valueOf(original, name)) << name;
  // The counter is no part of the stream.
  EXPECT_EQ(copy.getModifiedCounter(QString()), 0u);
}

TEST(TokenContainer, OldBlocksHoldValuesOnlyAndTheFirstOfTwoKeysStays)
{
  const std::string bytes = streamBytes([](Kyb::IO::OutStream* out) {
    const QString key = QStringLiteral("k");
    out->beginBlock(4 + 2 * Kyb::IO::Stream::sizeOf(key), 1);
    out->writeUInt(2);
    out->writeString(key);
    out->writeString(key);
    out->endBlock();
    text("first").save(out);
    text("second").save(out);
  });
  const TokenContainer container = loaded(bytes);
  EXPECT_EQ(tokenNames(container), std::vector<QString>());
  EXPECT_EQ(valueOf(container, "k"), text("first"));
  EXPECT_EQ(valueOf(container, "stale"), Value::UNKNOWN);
}

TEST(TokenContainer, CountsBeyondTheBlockAreRefused)
{
  const std::string tooManyKeys = streamBytes([](Kyb::IO::OutStream* out) {
    out->beginBlock(8, 2);
    out->writeUInt(0xFFFFFFFFu);
    out->writeUInt(0);
    out->endBlock();
  });
  EXPECT_EQ(loadError(tooManyKeys), QStringLiteral("invalid data in file"));

  // Descriptions are read one by one: a missing one ends in a stream error.
  const std::string missingInfos = streamBytes([](Kyb::IO::OutStream* out) {
    out->beginBlock(8, 2);
    out->writeUInt(0);
    out->writeUInt(0xFFFFFFFFu);
    out->endBlock();
  });
  EXPECT_FALSE(loadError(missingInfos).isEmpty());
}
