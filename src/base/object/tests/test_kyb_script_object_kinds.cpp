#include "kyb_script_object_kinds.h"

#include "kyb_tobject.h"
#include "token_info.h"
#include "token_interface.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <type_traits>

using Kyb::IndexContainerScriptObject;
using Kyb::IndexIdentifier;
using Kyb::NoTokenScriptObject;
using Kyb::SingleElementScriptObject;
using Kyb::StageElementScriptObject;
using Kyb::StageIdentifier;
using Kyb::TokenInterfaceScriptObject;

namespace
{
// Counts its deletion in a flag that outlives it.
class WatchedTokens : public Kyb::TokenInterface
{
public:
  explicit WatchedTokens(bool* deleted = nullptr) : m_deleted(deleted) {}
  ~WatchedTokens() override
  {
    if (m_deleted)
      *m_deleted = true;
  }
  void getTokens(std::vector<Kyb::TokenInfo>*) const override {}
  Kyb::Value getValue(QString, const IndexIdentifier&, const StageIdentifier&) const override
  {
    return Kyb::Value::UNKNOWN;
  }

private:
  bool* m_deleted;
};

// A data object that carries a token interface of its own.
struct ObjectWithTokens
{
  ObjectWithTokens() { object.setTokenInterface(tokens); }
  Kyb::TObject object;
  WatchedTokens* tokens = new WatchedTokens;
};
} // namespace

static_assert(!std::is_copy_constructible_v<TokenInterfaceScriptObject>);
static_assert(!std::is_copy_constructible_v<IndexContainerScriptObject>);

TEST(SingleElementScriptObject, TokensAreTheDataObjects)
{
  SingleElementScriptObject node;
  EXPECT_EQ(node.getTokenInterface(), nullptr);
  ObjectWithTokens data;
  node.setTObject(&data.object);
  EXPECT_EQ(node.getTokenInterface(), data.tokens);
  EXPECT_FALSE(node.isIndexed());
}

TEST(NoTokenScriptObject, AllShareOneEmptyContainer)
{
  const NoTokenScriptObject a;
  const NoTokenScriptObject b(a);
  ASSERT_NE(a.getTokenInterface(), nullptr);
  EXPECT_EQ(a.getTokenInterface(), b.getTokenInterface());
  std::vector<Kyb::TokenInfo> tokens(1);
  a.getTokenInterface()->getTokens(&tokens);
  EXPECT_TRUE(tokens.empty());
}

TEST(TokenInterfaceScriptObject, OwnsItsInterface)
{
  bool deleted = false;
  auto* tokens = new WatchedTokens(&deleted);
  {
    const TokenInterfaceScriptObject node(tokens);
    EXPECT_EQ(node.getTokenInterface(), tokens);
  }
  EXPECT_TRUE(deleted);
  const TokenInterfaceScriptObject empty(nullptr);
  EXPECT_EQ(empty.getTokenInterface(), nullptr);
}

TEST(IndexContainerScriptObject, IndicesFollowTheCount)
{
  IndexContainerScriptObject node(nullptr);
  EXPECT_TRUE(node.isIndexed());
  EXPECT_EQ(node.getIndexCount(), 0u);
  const std::pair<const char*, IndexIdentifier> emptyCases[] = {{"0", IndexIdentifier::NO_INDEX},
                                                                {"x", IndexIdentifier::NO_INDEX}};
  for (const auto& [name, index] : emptyCases)
    EXPECT_EQ(node.getIndexByName(QString::fromLatin1(name)), index) << name;

  node.setIndexCount(4);
  EXPECT_EQ(node.getIndex(3), IndexIdentifier(3));
  EXPECT_EQ(node.getIndex(4), IndexIdentifier::NO_INDEX);
  const std::pair<const char*, IndexIdentifier> cases[] = {
      {"2", IndexIdentifier(2)},        {"3", IndexIdentifier(3)},         {"4", IndexIdentifier::NO_INDEX},
      {"7", IndexIdentifier::NO_INDEX}, {"no number", IndexIdentifier(0)}, {"-1", IndexIdentifier(0)},
  };
  for (const auto& [name, index] : cases)
    EXPECT_EQ(node.getIndexByName(QString::fromLatin1(name)), index) << name;

  node.setIndexCount(3);
  std::vector<IndexIdentifier> indices{IndexIdentifier(9)};
  node.getAllIndices(&indices);
  EXPECT_EQ(indices, (std::vector<IndexIdentifier>{IndexIdentifier(9), IndexIdentifier(0), IndexIdentifier(1),
                                                   IndexIdentifier(2)}));
}

TEST(IndexContainerScriptObject, OwnInterfaceFirstThenTheDataObjects)
{
  ObjectWithTokens data;
  IndexContainerScriptObject fallback(nullptr);
  EXPECT_EQ(fallback.getTokenInterface(), nullptr);
  fallback.setTObject(&data.object);
  EXPECT_EQ(fallback.getTokenInterface(), data.tokens);

  bool deleted = false;
  auto* own = new WatchedTokens(&deleted);
  {
    IndexContainerScriptObject node(own);
    node.setTObject(&data.object);
    EXPECT_EQ(node.getTokenInterface(), own);
  }
  EXPECT_TRUE(deleted);
}

TEST(StageElementScriptObject, StageIsKeptAndCopied)
{
  StageElementScriptObject node(StageIdentifier(5));
  EXPECT_EQ(node.getStageIdentifier(), StageIdentifier(5));
  node.setName(QStringLiteral("n"));
  node.setStageIdentifier(StageIdentifier(6));

  const StageElementScriptObject copy(node);
  EXPECT_EQ(copy.getStageIdentifier(), StageIdentifier(6));
  EXPECT_EQ(copy.getName(), QStringLiteral("n"));
  EXPECT_NE(copy.getItem(IndexIdentifier::NO_INDEX), node.getItem(IndexIdentifier::NO_INDEX));

  ObjectWithTokens data;
  node.setTObject(&data.object);
  EXPECT_EQ(node.getTokenInterface(), data.tokens);
}
