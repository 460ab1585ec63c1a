#include "tiff_test_support.h"

#include <gtest/gtest.h>

using namespace KybTest;

TEST(TiffComment, writesFlagsBitDepthTimeAndComment)
{
  TiffImage16 deep;
  deep.setBpp(12);
  deep.setTime(Kyb::Time(100, 25));
  deep.setComment(QStringLiteral("abc"));
  EXPECT_EQ(deep.createTiffComment(), "ATTRIBUTES2: 96 12 100 25 abc");

  TiffImage32 wide;
  EXPECT_EQ(wide.createTiffComment(), "ATTRIBUTES2: 96 32 0 0 ");

  TiffImage8 grey;
  EXPECT_EQ(grey.createTiffComment(), "ATTRIBUTES2: 64 0 0 ");
  TiffImageColor colour;
  colour.setTime(Kyb::Time(4000000000u, 999999));
  colour.setComment(QStringLiteral("two words"));
  EXPECT_EQ(colour.createTiffComment(), "ATTRIBUTES2: 64 4000000000 999999 two words");
}

TEST(TiffComment, commentsBeyondAsciiComeBackUnchanged)
{
  TiffImage8 grey;
  grey.setComment(QStringLiteral("Maß 5 µm"));
  const Kyb::TString written = grey.createTiffComment();
  EXPECT_EQ(written.substr(0, 13), "ATTRIBUTES3: ");
  TiffImage8 read;
  read.parseTiffComment(written);
  EXPECT_EQ(read.getComment(), QStringLiteral("Maß 5 µm"));
}

TEST(TiffComment, parsesEveryDescriptionForm)
{
  struct Case
  {
    const char* description;
    const char* comment;
    Kyb::Time time;
  };
  const Case cases[] = {
      {"ATTRIBUTES2: 64 10 20  hello world", "hello world", {10, 20}},
      // Skipped fields: three numbers, then two numbers with unit words of up to three characters.
      {"ATTRIBUTES2: 95 1.5 -2 3e2 4.5 mm 6 sec 7 8 text", "text", {7, 8}},
      {"ATTRIBUTES2: 88 4.5 m 6 s 7 8 short units", "short units", {7, 8}},
      {"ATTRIBUTES2: 0 no time", "no time", {1, 1}},
      {"ATTRIBUTES2: 64 0 0 caf\xe9", "caf\xc3\xa9", {0, 0}},
      {"ATTRIBUTES3: 64 0 0 caf\xc3\xa9", "caf\xc3\xa9", {0, 0}},
      {"ATTRIBUTES: 25 1 2 3 4 5 6 7 rest", "rest", {6, 7}},
      {"ATTRIBUTES: 0 4 5   older", "older", {4, 5}},
      {"Time: 30 40\nType: raw\nComment:   my text\nGain: 1\nOffset: 2\nSensitivity: 3\nAD-Channel0: 4\n"
       "AD-Channel1: 5\n",
       "my text",
       {30, 40}},
      {"Time: 30 40\nType: raw\nComment:   my text\nOffset: 2\nSensitivity: 3\nAD-Channel0: 4\nAD-Channel1: 5",
       "Offset: 2Sensitivity: 3AD-Channel0: 4AD-Channel1: 5",
       {30, 40}},
      {"Time: 30 40\nType: raw\nComment:\nGain: 1\n", "", {30, 40}},
      {"Time: 30 40\nType: raw", "old", {30, 40}}, // the text may end after any line
      {"EMD 01234567890123456789012345678901emd comment", "emd comment", {1, 1}},
      {"EMD short", "", {1, 1}},
      {"line one\r\nline two", "line one\n\nline two", {1, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.description);
    TiffImage8 image;
    image.setTime(Kyb::Time(1, 1));
    image.setComment(QStringLiteral("old"));
    image.parseTiffComment(c.description);
    EXPECT_EQ(image.getComment(), QString::fromUtf8(c.comment));
    EXPECT_EQ(image.getTime(), c.time);
  }
}

TEST(TiffComment, unreadableNumbersEndTheParseWithoutInventingValues)
{
  const char* descriptions[] = {
      "ATTRIBUTES2: xx 1 2 comment",    "ATTRIBUTES2: 64 -1 2 comment",   "ATTRIBUTES2: 64 5",
      "ATTRIBUTES2: 96 zz 1 2 comment", "ATTRIBUTES: 1 oops 1 2 comment", "Time: soon\nComment: x",
  };
  for (const char* description : descriptions)
  {
    SCOPED_TRACE(description);
    TiffImage16 image;
    image.setTime(Kyb::Time(1, 1));
    image.setComment(QStringLiteral("old"));
    image.parseTiffComment(description);
    EXPECT_EQ(image.getComment(), QStringLiteral("old"));
    EXPECT_EQ(image.getTime(), Kyb::Time(1, 1));
    EXPECT_EQ(image.getBpp(), 16u);
  }
}

TEST(TiffComment, bitDepthSetsTheGreatestValidValueOfDeepImagesOnly)
{
  struct Case
  {
    const char* description;
    std::uint32_t bpp;
    std::uint32_t maxValidGray;
  };
  const Case cases[] = {
      {"ATTRIBUTES2: 32 12 ", 12, 4094},  {"ATTRIBUTES2: 32 16 ", 16, 65518},
      {"ATTRIBUTES2: 32 1 ", 1, 0},       {"ATTRIBUTES2: 32 0 ", 16, 65000}, // no largest value: ignored
      {"ATTRIBUTES2: 32 40 ", 16, 65000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.description);
    TiffImage16 image;
    image.parseTiffComment(c.description);
    EXPECT_EQ(image.getBpp(), c.bpp);
    EXPECT_EQ(image.getMaxValidGray(), c.maxValidGray);
  }
  TiffImage32 wide;
  wide.parseTiffComment("ATTRIBUTES2: 32 32 ");
  EXPECT_EQ(wide.getMaxValidGray(), 4293918462u);

  TiffImage8 grey;
  grey.parseTiffComment("ATTRIBUTES2: 96 12 5 6 grey");
  EXPECT_EQ(grey.getBpp(), 8u);
  EXPECT_EQ(grey.getMaxValidGray(), 254u);
  EXPECT_EQ(grey.getTime(), Kyb::Time(5, 6));
}
