#include "kyb_parse_types.h"

#include <gtest/gtest.h>

using namespace Kyb;

TEST(ParseTypesTest, FileTypesCompareInOrder)
{
  const Parse::File::Type text{"Text", "*.txt"};
  const Parse::File::Type all{"All", "*"};
  EXPECT_EQ(Parse::File("a", {text, all}), Parse::File("a", {text, all}));
  EXPECT_NE(Parse::File("a", {text, all}), Parse::File("a", {all, text}));
  EXPECT_NE(Parse::File("a", {text}), Parse::File("a", {text, all}));
  EXPECT_NE(Parse::File("a", {text}), Parse::File("b", {text}));
  EXPECT_NE(Parse::Date(1, 2, 2009), Parse::Date(2, 1, 2009));
}

TEST(ParseTypesTest, KindNames)
{
  EXPECT_EQ(getParseKindName(0), "unknown");
  EXPECT_EQ(getParseKindName(18), "list vector");
  EXPECT_EQ(getParseKindName(34), "binary vector");
  EXPECT_EQ(getParseKindName(35), "selection");
  EXPECT_EQ(getParseKindName(36), "");
  EXPECT_EQ(getParseKindName(-1), "");
}

namespace
{
class FixedSelection : public GetSelectionInterface
{
public:
  std::vector<QString> getSelectedData(const char*) override { return {"Point 1"}; }
};
} // namespace

TEST(ParseTypesTest, SelectionInterfaceRegistersOneInstanceAtATime)
{
  EXPECT_EQ(GetSelectionInterface::getInterface(), nullptr);
  EXPECT_TRUE(GetSelectionInterface::getEnabled());
  {
    FixedSelection selection;
    EXPECT_EQ(GetSelectionInterface::getInterface(), &selection);
    EXPECT_DEATH(FixedSelection(), "Internal program error: Singleton, only one instance allowed");
  }
  EXPECT_EQ(GetSelectionInterface::getInterface(), nullptr);
  FixedSelection next;
  EXPECT_EQ(GetSelectionInterface::getInterface(), &next);
}

TEST(ParseTypesTest, BufferBoundsAreChecked)
{
  ParseBuffer buffer(3);
  buffer[0] = 'a';
  buffer[2] = 'c';
  EXPECT_EQ(buffer.data()[2], 'c');
  EXPECT_DEATH(buffer[3], "Internal program error: Array bound violation");
  EXPECT_DEATH(buffer[-1], "Internal program error: Array bound violation");
}
