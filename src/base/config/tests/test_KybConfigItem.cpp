#include "KybConfigItem.h"

#include "kyb_cfg_template.h"
#include "kyb_dir.h"

#include "cfg_item_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Kyb;
using CfgTest::nextToken;
using CfgTest::savedLine;

namespace
{
// The node has read "<key> =" before it hands the stream to the item.
std::istringstream lineAfterKey(const std::string& text)
{
  return std::istringstream(text);
}

} // namespace

TEST(CfgItem, LocalKeyIsThePartAfterTheLastSlash)
{
  EXPECT_EQ(CfgBool("Root/MSysScript/OutputWidget/MaxLines", "", true, 0).getLocalKey(), "MaxLines");
  EXPECT_EQ(CfgBool("MaxLines", "", true, 0).getLocalKey(), "MaxLines");
  EXPECT_EQ(CfgBool("Root/", "", true, 0).getLocalKey(), "");
}

TEST(CfgItem, KeyCharacterSet)
{
  for (const char* key : {"", "A-z_0+9*#$&.,:;!?()^~|/x", "\xc3\x84rger", "Winkel\xc2\xb0",
                          "Stra\xc3\x9f"
                          "e"})
    EXPECT_EQ(CfgBool(key, "", false, 0).getKey(), key);
}

TEST(CfgItemDeathTest, BadKeyCharactersAreFatal)
{
  EXPECT_DEATH(CfgBool("Root/a b", "", false, 0), "Internal program error: Bad characters in key 'Root/a b'");
  EXPECT_DEATH(CfgBool("a=b", "", false, 0), "Bad characters in key 'a=b'\n.*Kyb::CfgItem::CfgItem\n.*KybConfigItem");
  for (const char* key : {"a<b", "a\"b", "a%b", "a[b", "a{b", "a\\b", "a\tb",
                          "a\xe2\x82\xac"
                          "b"})
    EXPECT_DEATH(CfgBool(key, "", false, 0), "Bad characters in key 'a") << key;
}

TEST(CfgItem, FlagsLevelAndModified)
{
  CfgBool item("Root/Item", "Item name", true, 10);
  EXPECT_EQ(item.getLevel(), 2);
  EXPECT_TRUE(item.getFlags() & CfgItem::NotSaved);
  EXPECT_EQ(CfgBool("K", "", true, 5).getLevel(), 1);
  EXPECT_FALSE(CfgBool("K", "", true, 5).getFlags() & CfgItem::NotSaved);

  EXPECT_FALSE(item.getModified());
  item.reset();
  EXPECT_TRUE(item.getModified()) << "reset marks modified even without a change";

  const CfgBool copy(item);
  EXPECT_TRUE(copy.getModified());
  EXPECT_EQ(copy.getKey(), "Root/Item");
  EXPECT_EQ(copy.getName(), QStringLiteral("Item name"));
  EXPECT_EQ(copy.getFlags(), 10u);

  CfgBool fresh("Other", "", false, 1);
  item = fresh;
  EXPECT_FALSE(item.getModified()) << "assignment from an unmodified item clears the flag";
  EXPECT_EQ(item.getKey(), "Other");
  EXPECT_FALSE(item.getValue());
}

TEST(CfgItem, SaveWritesOneLineWithTheLocalKey)
{
  EXPECT_EQ(savedLine(CfgBool("Root/Sub/Flag", "", true, 0)), "Flag = 1\n");
  EXPECT_EQ(savedLine(CfgBool("Flag", "", false, 0)), "Flag = 0\n");
}

TEST(CfgItem, SaveReportsAFailedStream)
{
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_FALSE(CfgBool("K", "", true, 0).save(out));
}

TEST(CfgItem, LoadDiscardsFurtherWordsOfTheLine)
{
  CfgBool item("K", "", false, 0);
  auto in = lineAfterKey(" 1 and more words\nNext = 0\n");
  EXPECT_TRUE(item.load(in, 2));
  EXPECT_TRUE(item.getValue());
  EXPECT_EQ(nextToken(in), "Next");
}

TEST(CfgBool, TextOtherThanZeroOrOneFailsThePlainLoad)
{
  CfgBool item("K", "", true, 0);
  auto in = lineAfterKey("true\n");
  EXPECT_FALSE(item.load(in, 2));
  EXPECT_TRUE(item.getModified()) << "a plain load marks modified even when the parse failed";
  EXPECT_TRUE(item.getValue()) << "a failed parse keeps the value";
}

TEST(CfgColor, LoadTakesAllFourNumbersOrFails)
{
  CfgColor item("K", "", Color(1, 2, 3, 4), 0);
  EXPECT_EQ(savedLine(item), "K = 1 2 3 4\n");

  auto good = lineAfterKey("10 20 300 40\n");
  EXPECT_TRUE(item.load(good, 2));
  EXPECT_EQ(item.getValue(), Color(10, 20, 44, 40));

  auto threeNumbers = lineAfterKey("5 6 7\nNext = 1\n");
  EXPECT_FALSE(item.load(threeNumbers, 2));
  EXPECT_EQ(item.getValue(), Color(10, 20, 44, 40));
}

TEST(CfgFont, RoundTripThroughItsParameterString)
{
  const Font font(QString::fromUtf8("Times New R\xc3\xb6man"), 10.5, Font::BOLD);
  CfgFont item("K", "", Font(), 0);
  item.setValue(font);
  const std::string line = savedLine(item);
  EXPECT_EQ(line.find(' ', 4), std::string::npos) << line;

  CfgFont other("K", "", Font(), 0);
  auto in = lineAfterKey(line.substr(4));
  EXPECT_TRUE(other.load(in, 2));
  EXPECT_EQ(other.getValue(), font);
}

TEST(CfgString, ValueTexts)
{
  struct Case
  {
    QString value;
    std::string text;
  };
  const Case cases[] = {
      {QString(), "\\"},
      {QStringLiteral("two words"), "two\\_words"},
      {QString::fromUtf8("\xc3\xa4"), "\\xc3\\xa4"},
      {QStringLiteral("line 1\nline 2"), "line\\_1\\nline\\_2"},
      {QStringLiteral("back\\slash"), "back\\\\slash"},
  };
  for (const Case& c : cases)
  {
    CfgString item("Root/Text", "", QStringLiteral("default"), 3, 0);
    item.setValue(c.value);
    EXPECT_EQ(savedLine(item), "Text = " + c.text + "\n");

    auto in = lineAfterKey(c.text + "\n");
    item.reset();
    EXPECT_TRUE(item.load(in, 2));
    EXPECT_EQ(item.getValue(), c.value) << c.text;
  }
}

TEST(CfgString, Version1FilesHoldLatin1)
{
  CfgString item("K", "", QString(), 1, 0);
  auto in = lineAfterKey("\\xc3\\xa4\n");
  EXPECT_TRUE(item.load(in, 1));
  EXPECT_EQ(item.getValue(), QString::fromLatin1("\xc3\xa4"));
}

TEST(CfgString, LinesDefaultsAndMissingValue)
{
  EXPECT_EQ(CfgString("K", "", QString(), 0, 0).getLines(), 1u);
  EXPECT_EQ(CfgString("K", "", QString(), 4, 0).getLines(), 4u);

  CfgString item("K", "", QStringLiteral("kept"), 1, 0);
  auto empty = lineAfterKey("");
  EXPECT_FALSE(item.load(empty, 2)) << "the end of the file fails the plain load";
  EXPECT_EQ(item.getValue(), QStringLiteral("kept"));
  EXPECT_EQ(item.getDefault(), QStringLiteral("kept"));
}

TEST(CfgStringVector, SaveAndLoad)
{
  CfgStringVector item("Root/List", "", {QStringLiteral("one"), QString()}, 0);
  const std::string line = savedLine(item);
  EXPECT_EQ(line, "List = 1 2 one \\ \n");

  CfgStringVector other("K", "", {}, 0);
  auto in = lineAfterKey(line.substr(7) + "Next = 1\n");
  EXPECT_TRUE(other.load(in, 2));
  EXPECT_EQ(other.getValue(), (std::vector<QString>{QStringLiteral("one"), QString()}));
  EXPECT_EQ(nextToken(in), "Next");

  EXPECT_EQ(savedLine(CfgStringVector("L", "", {}, 0)), "L = 1 0 \n");
}

TEST(CfgStringVector, OtherMarksAndVersions)
{
  CfgStringVector item("K", "", {QStringLiteral("old")}, 0);
  auto mark2 = lineAfterKey("2 1 x\nNext\n");
  EXPECT_TRUE(item.load(mark2, 2));
  EXPECT_TRUE(item.getValue().empty());
  EXPECT_TRUE(item.getModified());
  EXPECT_EQ(nextToken(mark2), "Next");

  auto latin1 = lineAfterKey("1 1 \\xe4\n");
  EXPECT_TRUE(item.load(latin1, 1));
  EXPECT_EQ(item.getValue(), std::vector<QString>{QString::fromLatin1("\xe4")});
}

TEST(CfgStringVector, DamagedCountEndsWithTheStream)
{
  CfgStringVector item("K", "", {}, 0);
  auto in = lineAfterKey("1 4294967295 a b\n");
  EXPECT_FALSE(item.load(in, 2));
  EXPECT_EQ(item.getValue(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(CfgStringVector, BaseOperatorsDecodeUtf8)
{
  const std::vector<QString> list{QString::fromUtf8("\xc3\xa4 b"), QString()};
  std::stringstream text;
  text << list;
  EXPECT_EQ(text.str(), "1 2 \\xc3\\xa4\\_b \\ ");

  std::vector<QString> read{QStringLiteral("stale")};
  text >> read;
  EXPECT_EQ(read, list);

  CfgSimple<std::vector<QString>> simple("K", "", {}, 0);
  std::istringstream in("1 1 \\xc3\\xa4\n");
  EXPECT_TRUE(simple.load(in, 1));
  EXPECT_EQ(simple.getValue(), std::vector<QString>{QString::fromUtf8("\xc3\xa4")});
}

TEST(CfgFileName, DocumentsFolderIsWrittenAsTilde)
{
  const QString documents = Dir::documentsPath();
  ASSERT_FALSE(documents.isEmpty());
  const QString inside = documents + QStringLiteral("/scans/part 1.kyf");

  CfgFileName item("Root/File", "", inside, FILE_SAVE, 0);
  EXPECT_EQ(item.getFileMode(), FILE_SAVE);
  EXPECT_EQ(savedLine(item), "File = ~/scans/part\\_1.kyf\n");
  EXPECT_EQ(item.getValue(), inside) << "saving does not change the value";

  CfgFileName other("K", "", QString(), FILE_ANY, 0);
  auto in = lineAfterKey("~/scans/part\\_1.kyf\n");
  EXPECT_TRUE(other.load(in, 2));
  EXPECT_EQ(other.getValue(), inside);
  EXPECT_TRUE(other.getModified());

  item.setValue(QStringLiteral("/opt/data/x.kyf"));
  EXPECT_EQ(savedLine(item), "File = /opt/data/x.kyf\n");
  item.reset();
  EXPECT_EQ(item.getValue(), inside);
}

TEST(CfgSimple, ValueTypesOfOtherLibrariesBringTheirOperators)
{
  Cfg::Template value;
  value.setName(QStringLiteral("Edge scan"));
  value.setConfigLevel(Cfg::PROFILE_LEVEL);
  CfgSimple<Cfg::Template> item("Root/Template", "", value, 0);
  const std::string line = savedLine(item);
  EXPECT_EQ(line, "Template = 1 Edge\\_scan 1\n");

  CfgSimple<Cfg::Template> read("K", "", Cfg::Template(), 0);
  auto in = lineAfterKey(line.substr(11));
  EXPECT_TRUE(read.load(in, 2));
  EXPECT_EQ(read.getValue(), value);

  auto damaged = lineAfterKey("1 Other\nNext = 1\n");
  EXPECT_FALSE(read.load(damaged, 2));
  EXPECT_EQ(read.getValue(), value) << "a failed plain load keeps the value";
}
