#include "token_functor_map.h"

#include <gtest/gtest.h>

using Kyb::TokenFunctorMap;
using Kyb::Value;

namespace
{
// Answers a fixed number and counts its deletions.
class CountingFunctor : public Kyb::TokenFunctor
{
public:
  CountingFunctor(int answer, int* deletions) : m_answer(answer), m_deletions(deletions) {}
  ~CountingFunctor() override { ++*m_deletions; }
  Value operator()() const override { return Value(m_answer); }

private:
  int m_answer;
  int* m_deletions;
};
} // namespace

TEST(TokenFunctorMap, AnswersThroughItsFunctors)
{
  int deletions = 0;
  TokenFunctorMap map;
  map.addFunctor(QStringLiteral("count"), new CountingFunctor(7, &deletions));

  Value value(QStringLiteral("untouched"));
  EXPECT_FALSE(map.getValue(QStringLiteral("Count"), &value));
  EXPECT_EQ(value, Value(QStringLiteral("untouched")));
  EXPECT_TRUE(map.getValue(QStringLiteral("count"), &value));
  EXPECT_EQ(value, Value(7));
}

TEST(TokenFunctorMap, ReplacingDeletesTheOldFunctorOnce)
{
  int oldDeletions = 0;
  int newDeletions = 0;
  {
    TokenFunctorMap map;
    auto* first = new CountingFunctor(1, &oldDeletions);
    map.addFunctor(QStringLiteral("n"), first);
    map.addFunctor(QStringLiteral("n"), first);
    EXPECT_EQ(oldDeletions, 0);
    map.addFunctor(QStringLiteral("n"), new CountingFunctor(2, &newDeletions));
    EXPECT_EQ(oldDeletions, 1);

    Value value;
    ASSERT_TRUE(map.getValue(QStringLiteral("n"), &value));
    EXPECT_EQ(value, Value(2));
    EXPECT_EQ(newDeletions, 0);
  }
  EXPECT_EQ(oldDeletions, 1);
  EXPECT_EQ(newDeletions, 1);
}
