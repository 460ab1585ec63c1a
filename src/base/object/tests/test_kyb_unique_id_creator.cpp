#include "kyb_unique_id_creator.h"

#include <gtest/gtest.h>

TEST(UniqueIdCreator, IdsFollowTheFirstRequest)
{
  Kyb::UniqueIdCreator ids;
  EXPECT_EQ(ids.getUniqueId("b"), 0u);
  EXPECT_EQ(ids.getUniqueId("a"), 1u);
  EXPECT_EQ(ids.getUniqueId("b"), 0u);
  EXPECT_EQ(ids.getIdText(1), "a");
  EXPECT_EQ(ids.getIdText(0), "b");
  EXPECT_TRUE(ids.getIdText(5).isEmpty());
  EXPECT_TRUE(ids.existUniqueId("a"));
  EXPECT_FALSE(ids.existUniqueId("c"));

  const Kyb::UniqueIdCreator copy = ids;
  EXPECT_EQ(copy.getIdText(1), "a");
}
