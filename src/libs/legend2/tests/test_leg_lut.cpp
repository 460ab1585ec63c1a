#include "leg_lut.h"

#include "legend_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::Color;
using Kyb::Legend2::ColorFixedZero;
using Kyb::Legend2::ColorFullRange;
using Kyb::Legend2::ColorSymmetric;
using Kyb::Legend2::LUT;
using Kyb::Legend2::LutEntry;
using LegendTest::Block;

namespace
{
const Color BLUE(0, 0, 255), CYAN(0, 255, 255), GREEN(0, 255, 0), YELLOW(255, 255, 0), RED(255, 0, 0);

std::vector<double> valuesOf(const LUT& lut)
{
  std::vector<double> values;
  for (unsigned int i = 0; i < lut.getNumberOfEntries(); ++i)
    values.push_back(lut.getEntry(i).getValue());
  return values;
}

std::vector<Color> colorsOf(const LUT& lut)
{
  std::vector<Color> colors;
  for (unsigned int i = 0; i < lut.getNumberOfEntries(); ++i)
    colors.push_back(lut.getEntry(i).getColor());
  return colors;
}

LUT blueToRed()
{
  LUT lut;
  lut.insertEntry(0, BLUE, true);
  lut.insertEntry(1, RED, true);
  return lut;
}
} // namespace

TEST(LutSystemTables, UnknownAndEmptyIdsGiveTheDefaultTable)
{
  const LUT reference(QStringLiteral("color_lut_256"));
  EXPECT_FALSE(reference.isDiscrete());
  EXPECT_EQ(valuesOf(reference), (std::vector<double>{0, 0.25, 0.3125, 0.5, 0.6875, 0.75, 1}));
  EXPECT_EQ(LUT(QStringLiteral("no such table")), reference);
  EXPECT_EQ(LUT(QString()), reference);
  EXPECT_TRUE(LUT(QStringLiteral("go_nogo_lut")).isDiscrete());
  EXPECT_EQ(reference.getEstimatedMemorySize(), 96u);
  EXPECT_EQ(LUT().getEstimatedMemorySize(), 5u);
}

TEST(LutColorBar, FullRangeNeverSamplesTheTopColour)
{
  const LUT lut(QStringLiteral("color_lut_256"));
  EXPECT_EQ(lut.getColorBar(ColorFullRange, false, 0, 10, 4), (std::vector<Color>{BLUE, CYAN, GREEN, YELLOW}));
}

TEST(LutColorBar, ChannelsAreCutNotRounded)
{
  const LUT gray(QStringLiteral("deform_gray_256"));
  const std::vector<Color> bar = gray.getColorBar(ColorFullRange, false, 0, 1, 8);
  EXPECT_EQ(bar[3], Color(127, 127, 127)); // 60 + 180 * 0.375 = 127.5
  EXPECT_EQ(bar[4], Color(150, 150, 150));
}

TEST(LutColorBar, ModesPlaceTheSamplesAsSpecified)
{
  const LUT gray(QStringLiteral("deform_gray_256"));
  const auto grayAt = [](double position) {
    const auto level = std::uint8_t(60 + 180 * position);
    return Color(level, level, level);
  };
  // Zero stays in the middle of the scale.
  EXPECT_EQ(gray.getColorBar(ColorFixedZero, false, -2, 8, 5),
            (std::vector<Color>{grayAt(0.375), grayAt(0.5), grayAt(0.625), grayAt(0.75), grayAt(0.875)}));
  // Colour by magnitude: -2 and 2 share a colour.
  EXPECT_EQ(gray.getColorBar(ColorSymmetric, false, -4, 4, 4),
            (std::vector<Color>{grayAt(1), grayAt(0.5), grayAt(0), grayAt(0.5)}));
  // A range ending at zero runs downwards, except in the V602 mode.
  EXPECT_EQ(gray.getColorBar(ColorSymmetric, false, -3, 0, 4).front(), grayAt(1));
  EXPECT_EQ(gray.getColorBar(ColorSymmetric, true, -3, 0, 4).front(), grayAt(0));
}

TEST(LutColorBar, EqualBoundsGiveOneColour)
{
  const LUT gray(QStringLiteral("deform_gray_256"));
  EXPECT_EQ(gray.getColorBar(ColorFixedZero, false, 5, 5, 3), std::vector<Color>(3, Color(240, 240, 240)));
  EXPECT_EQ(gray.getColorBar(ColorFixedZero, false, -5, -5, 3), std::vector<Color>(3, Color(60, 60, 60)));
  EXPECT_EQ(gray.getColorBar(ColorFixedZero, false, 0, 0, 2), std::vector<Color>(2, Color(150, 150, 150)));
  EXPECT_EQ(gray.getColorBar(ColorFixedZero, true, 5, 5, 2), std::vector<Color>(2, Color(60, 60, 60)));
}

TEST(LutColorBar, TableWithoutEnclosingSegmentGivesTheLastColour)
{
  LUT flat;
  flat.insertEntry(1, BLUE, true);
  flat.insertEntry(1, RED, true);
  EXPECT_EQ(flat.getColorBar(ColorFullRange, false, 0, 1, 2), (std::vector<Color>{BLUE, RED}));
}

TEST(LutColorBarDeathTest, DiscreteAndEmptyTablesAreProgrammingErrors)
{
  EXPECT_DEATH(LUT(QStringLiteral("go_nogo_lut")).getColorBar(ColorFullRange, false, 0, 1, 4),
               "Internal program error: discrete LUTs are not supported");
  EXPECT_DEATH(LUT().getColorBar(ColorFullRange, false, 0, 1, 4),
               "Internal program error: undefined LUTs are not supported");
}

TEST(LutEdits, InsertAndSetEntryKeepTheOrder)
{
  LUT lut(QStringLiteral("color_lut_256"));
  EXPECT_EQ(lut.insertEntry(0.25, RED, true), 2u);
  EXPECT_EQ(LUT(QStringLiteral("color_lut_256")).insertEntry(-1, RED, true), 0u);
  EXPECT_EQ(LUT(QStringLiteral("color_lut_256")).insertEntry(2, RED, true), 7u);

  LUT moved(QStringLiteral("color_lut_256"));
  EXPECT_EQ(moved.setEntry(0, LutEntry(0.6, RED)), 3u);
  EXPECT_EQ(valuesOf(moved), (std::vector<double>{0.25, 0.3125, 0.5, 0.6, 0.6875, 0.75, 1}));
  EXPECT_EQ(moved.setEntry(3, LutEntry(0.1, BLUE)), 0u);
}

TEST(LutEdits, WholeTableEdits)
{
  LUT eight(QStringLiteral("deform_color_8"));
  eight.normalize();
  EXPECT_EQ(valuesOf(eight), (std::vector<double>{0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}));
  eight.setRange(-5, 5);
  EXPECT_EQ(valuesOf(eight), (std::vector<double>{-5, -3.75, -2.5, -1.25, 0, 1.25, 2.5, 3.75, 5}));

  LUT even(QStringLiteral("color_lut_256"));
  even.equalize();
  ASSERT_EQ(even.getNumberOfEntries(), 7u);
  for (unsigned int k = 0; k < 7; ++k)
    EXPECT_DOUBLE_EQ(even.getEntry(k).getValue(), k / 6.0);
  EXPECT_EQ(colorsOf(even), colorsOf(LUT(QStringLiteral("color_lut_256"))));

  LUT single;
  single.insertEntry(3, RED, true);
  single.setRange(-1, 1);
  EXPECT_EQ(valuesOf(single), std::vector<double>{-1});
}

TEST(LutEdits, InvertColoursReversesTheClassesOfDiscreteTables)
{
  LUT goNogo(QStringLiteral("go_nogo_lut"));
  goNogo.invertColors();
  EXPECT_EQ(colorsOf(goNogo), (std::vector<Color>{RED, GREEN, RED, RED}));
  LUT five(QStringLiteral("color_lut_5"));
  five.invertColors();
  EXPECT_EQ(colorsOf(five), (std::vector<Color>{RED, YELLOW, GREEN, CYAN, BLUE, BLUE}));
  LUT continuous = blueToRed();
  continuous.invertColors();
  EXPECT_EQ(colorsOf(continuous), (std::vector<Color>{RED, BLUE}));
}

TEST(LutEditsDeathTest, BadIndicesAndValueSeries)
{
  LUT lut = blueToRed();
  EXPECT_DEATH(lut.getEntry(2), "Internal program error: invalid LUT index");
  EXPECT_DEATH(lut.deleteEntry(5), "Internal program error: invalid LUT index");
  EXPECT_DEATH(lut.setValues({0}), "Internal program error: invalid number of LUT values");
  LUT three(QStringLiteral("go_nogo_lut"));
  three.deleteEntry(3);
  EXPECT_DEATH(three.setValues({0, 1, 0.5}), "Internal program error: invalid series of LUT values");
  three.setValues({0, 0, 1});
  EXPECT_EQ(valuesOf(three), (std::vector<double>{0, 0, 1}));
}

TEST(LutEquality, ValuesCompareRelativeToTheOtherTable)
{
  LUT a = blueToRed();
  LUT b = blueToRed();
  b.setEntry(1, LutEntry(1 + 1e-9, RED));
  EXPECT_EQ(a, b);
  b.setEntry(1, LutEntry(1 + 1e-7, RED));
  EXPECT_NE(a, b);
  b = a;
  b.setEntry(1, LutEntry(1, RED, false));
  EXPECT_NE(a, b);
  b = a;
  b.setDiscrete(true);
  EXPECT_NE(a, b);
}

TEST(LutParameters, RoundTripAndChecks)
{
  LUT source(QStringLiteral("color_lut_5"));
  source.setEntry(2, LutEntry(-0.2, GREEN, false));
  QString text = source.getParameterString();
  LUT read;
  read.createFromParameterString(text);
  EXPECT_EQ(read, source);

  struct Case
  {
    QString text;
    QString error;
  };
  const std::vector<Case> cases = {
      {", lut_values=[0.0, 1.0, 0.5]", "LUT values must be monotonic increasing"},
      {", lut_values=[0.0, 0.0, 1.0], lut_colors=[zuv.Color (0, 0, 0, 255), zuv.Color (1, 1, 1, 255)]",
       "Different vector sizes for LUT values and colors"},
      {", lut_values=[0.0, 1.0], lut_flags=[True]", "Different vector sizes for LUT values and flags"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text.toStdString());
    LUT lut = blueToRed();
    QString text = c.text;
    EXPECT_EQ(LegendTest::paramError([&] { lut.createFromParameterString(text); }), c.error);
    EXPECT_EQ(lut, blueToRed());
  }
}

TEST(LutParameters, MissingKeysKeepWhatTheTableHas)
{
  LUT lut = blueToRed();
  QString discreteOnly = QStringLiteral(", lut_discrete=True");
  lut.createFromParameterString(discreteOnly);
  EXPECT_TRUE(lut.isDiscrete());
  EXPECT_EQ(valuesOf(lut), (std::vector<double>{0, 1}));

  // Values without colours: kept colours, new entries black.
  LUT grown = blueToRed();
  QString values = QStringLiteral(", lut_values=[0.0, 0.5, 1.0]");
  grown.createFromParameterString(values);
  EXPECT_EQ(colorsOf(grown), (std::vector<Color>{BLUE, RED, Color(0, 0, 0)}));
}

TEST(LutBlock, SizesVersionsAndDamage)
{
  const std::string bytes = LegendTest::streamBytes([](Kyb::IO::OutStream* out) { blueToRed().save(out); });
  LegendTest::readStream(bytes, [](Kyb::IO::InStream* in) {
    in->openBlock();
    EXPECT_EQ(in->getBlockSize(), 31u);
    EXPECT_EQ(in->getBlockVersion(), 3u);
    in->closeBlock();
  });
  LUT read;
  LegendTest::blockRoundTrip(blueToRed(), &read);
  EXPECT_EQ(read, blueToRed());

  Block version2(2);
  version2.boolean(false).uint(3);
  for (double value : {0.0, 0.5, 1.0})
    version2.real(value).color(GREEN);
  LUT old;
  LegendTest::readStream(LegendTest::blocksBytes({version2}), [&](Kyb::IO::InStream* in) { old.load(in); });
  ASSERT_EQ(old.getNumberOfEntries(), 3u);
  EXPECT_TRUE(old.getEntry(2).isValid());

  LUT newer = blueToRed();
  LegendTest::readStream(LegendTest::blocksBytes({Block(4)}), [&](Kyb::IO::InStream* in) {
    EXPECT_EQ(LegendTest::streamError([&] { newer.load(in); }), "invalid block version for LUT");
  });
  EXPECT_EQ(newer.getNumberOfEntries(), 0u);

  // A count beyond the block's bytes is refused before anything is allocated.
  LUT damaged = blueToRed();
  LegendTest::readStream(
      LegendTest::blocksBytes({Block(3).boolean(false).uint(0xFFFFFFF0u)}),
      [&](Kyb::IO::InStream* in) { EXPECT_FALSE(LegendTest::streamError([&] { damaged.load(in); }).isEmpty()); });
  EXPECT_EQ(damaged, blueToRed());
}

TEST(LutText, WritesReadsAndToleratesOldVersions)
{
  std::ostringstream out;
  out << blueToRed();
  EXPECT_EQ(out.str(), "3 0 2 0 0 0 255 255 1 1 255 0 0 255 1 ");
  LUT read;
  std::istringstream in(out.str());
  in >> read;
  EXPECT_EQ(read, blueToRed());

  // Values keep every digit of the double.
  LUT fine = blueToRed();
  fine.setEntry(0, LutEntry(0.1, BLUE));
  std::ostringstream fineOut;
  fineOut << fine;
  LUT fineRead;
  std::istringstream fineIn(fineOut.str());
  fineIn >> fineRead;
  EXPECT_EQ(fineRead.getEntry(0).getValue(), 0.1);

  std::istringstream old("2 1 2 -1 0 0 255 255 1 255 0 0 255 ");
  old >> read;
  EXPECT_TRUE(read.isDiscrete());
  EXPECT_EQ(valuesOf(read), (std::vector<double>{-1, 1}));

  std::istringstream zero("0 1 2");
  zero >> read;
  EXPECT_EQ(read.getNumberOfEntries(), 0u);
  int next = 0;
  EXPECT_TRUE(zero >> next);
  EXPECT_EQ(next, 1);

  // A huge count reads only the entries that are there.
  std::istringstream huge("3 0 4294967295 0 0 0 255 255 1");
  huge >> read;
  EXPECT_TRUE(huge.fail());
  EXPECT_EQ(read.getNumberOfEntries(), 1u);
}
