#include "leg_legend.h"
#include "leg_templates.h"

#include "legend_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb::Legend2;
using Kyb::Color;
using LegendTest::Block;

namespace
{
const QString LENGTH = QStringLiteral("LENGTH");

LUT lutBlockTable()
{
  LUT lut;
  lut.insertEntry(0, Color(1, 1, 1), true);
  lut.insertEntry(1, Color(2, 2, 2), false);
  return lut;
}

Block lutBlock()
{
  Block block(3);
  block.boolean(false).uint(2).real(0).color(Color(1, 1, 1)).boolean(true).real(1).color(Color(2, 2, 2)).boolean(false);
  return block;
}

// The fields every version from 1 to 8 begins with.
Block oldBlock(std::uint32_t version, bool inverse, bool autoscale, int digits)
{
  Block block(version);
  block.text(QStringLiteral("deform_color_8")).uint(ColorFixedZero).boolean(inverse).boolean(autoscale);
  block.boolean(true).uint(4).real(-2).real(3).integer(digits).uint(6).real(99).text(LENGTH).uint(Kyb::Unit::INCH);
  if (version >= 2)
    block.text(QStringLiteral("ignored with a unit"));
  return block;
}

Block constraintsFields(Block block, Auto_t maxType, Auto_t minType)
{
  return block.uint(maxType).uint(minType).real(4).real(3).real(2).real(1);
}

Block extremaFields(Block block)
{
  return block.boolean(true)
      .color(Color(10, 0, 0))
      .color(Color(20, 0, 0))
      .boolean(false)
      .boolean(true)
      .color(Color(30, 0, 0))
      .boolean(true);
}

Block version9(bool autoscale, Auto_t maxType)
{
  Block block(9);
  block.text(QStringLiteral("tpl")).uint(ColorSymmetric).boolean(autoscale).boolean(false).uint(3).real(-1).real(1);
  block.integer(0).uint(9).text(QStringLiteral("NO_UNIT")).uint(0).text(QStringLiteral("kg"));
  return constraintsFields(extremaFields(block), maxType, AutoAutomatic);
}

Legend loadBlocks(const std::vector<Block>& blocks, Legend legend = Legend())
{
  LegendTest::readStream(LegendTest::blocksBytes(blocks), [&](Kyb::IO::InStream* in) { legend.load(in); });
  return legend;
}

QString loadError(const std::vector<Block>& blocks, Legend* legend)
{
  QString error;
  LegendTest::readStream(LegendTest::blocksBytes(blocks),
                         [&](Kyb::IO::InStream* in) { error = LegendTest::streamError([&] { legend->load(in); }); });
  return error;
}

Legend readText(const std::string& text, Legend legend, bool* good)
{
  std::istringstream in(text);
  in >> legend;
  *good = !in.fail();
  return legend;
}
} // namespace

TEST(LegendBlock, RoundTripAndSize)
{
  Legend source;
  source.setTemplateName(QStringLiteral("mine"));
  source.setMaxTicks(-1);
  source.setFixedMaximum(2e10);
  Legend read;
  LegendTest::blockRoundTrip(source, &read);
  EXPECT_EQ(read, source);
  EXPECT_EQ(read.getFixedMaximum(), 2e10);
  EXPECT_EQ(read.getMaxTicks(), -1);

  const std::string bytes = LegendTest::streamBytes([](Kyb::IO::OutStream* out) { Legend().save(out); });
  LegendTest::readStream(bytes, [](Kyb::IO::InStream* in) {
    in->openBlock();
    EXPECT_EQ(in->getBlockSize(), 97 + Kyb::IO::Stream::sizeOf(QString()) + Kyb::IO::Stream::sizeOf(QString()) +
                                      Kyb::IO::Stream::sizeOf(LENGTH));
    EXPECT_EQ(in->getBlockVersion(), 10u);
    in->closeBlock();
  });

  Legend v602;
  v602.setV602CompatibilityMode(true);
  LegendTest::blockRoundTrip(v602, &read);
  EXPECT_NE(read, v602);
  EXPECT_FALSE(read.getV602CompatibilityMode());
}

TEST(LegendBlock, OldVersions)
{
  // Version 1: system table by name, digits 0 read as automatic, inverse applied.
  const Legend v1 = loadBlocks({oldBlock(1, true, false, 0)});
  LUT inverted(QStringLiteral("deform_color_8"));
  inverted.invertColors();
  EXPECT_EQ(v1.getLUT(), inverted);
  EXPECT_EQ(v1.getDigits(), -1);
  EXPECT_EQ(v1.getScaleMode(), ScaleFixed);
  EXPECT_EQ(v1.getColorMode(), ColorFixedZero);
  EXPECT_EQ(v1.getActiveUnit(), Kyb::Unit::INCH);
  EXPECT_EQ(v1.getMaxTicks(), 6);

  // Version 3 reads the table block that follows.
  EXPECT_EQ(loadBlocks({oldBlock(3, false, true, 2), lutBlock()}).getLUT(), lutBlockTable());

  // Version 5: extrema mode 0 turns the extrema colours off and keeps the flags.
  Legend before;
  before.setMinColor(Color(0, 0, 0), false);
  const Legend v5 =
      loadBlocks({oldBlock(5, false, true, 2).uint(0).color(Color(1, 0, 0)).color(Color(2, 0, 0)), lutBlock()}, before);
  EXPECT_FALSE(v5.getUseExtremaColors());
  EXPECT_FALSE(v5.isMinColorValid());
  EXPECT_EQ(v5.getMaxColor(), Color(2, 0, 0));
  const Legend v6 =
      loadBlocks({oldBlock(6, false, true, 2).uint(1).color(Color(1, 0, 0)).color(Color(2, 0, 0)), lutBlock()});
  EXPECT_TRUE(v6.getUseExtremaColors());
  EXPECT_FALSE(v6.isMaxColorValid());

  // Version 7 decides the scale mode by the constraints the legend had.
  Legend constrained;
  Constraints c;
  c.setMinAutoType(AutoValue);
  constrained.setConstraints(c);
  EXPECT_EQ(loadBlocks({extremaFields(oldBlock(7, false, true, 2)), lutBlock()}, constrained).getScaleMode(),
            ScaleConstraints);

  // Version 8 carries constraints and keeps digits 0.
  const Legend v8 = loadBlocks(
      {constraintsFields(extremaFields(oldBlock(8, false, true, 0)), AutoAutomatic, AutoAutomatic), lutBlock()});
  EXPECT_EQ(v8.getDigits(), 0);
  EXPECT_EQ(v8.getScaleMode(), ScaleAutomatic);
  EXPECT_EQ(v8.getConstraints().getMaxAutoMax(), 4.0);
  EXPECT_EQ(v8.getConstraints().getMinAutoMin(), 1.0);
  EXPECT_EQ(v8.getUncomputedColor(), Color(30, 0, 0));

  // Version 9: autoscale with the stored constraints.
  EXPECT_EQ(loadBlocks({version9(true, AutoValue), lutBlock()}).getScaleMode(), ScaleConstraints);
  const Legend v9 = loadBlocks({version9(true, AutoAutomatic), lutBlock()});
  EXPECT_EQ(v9.getScaleMode(), ScaleAutomatic);
  EXPECT_EQ(v9.getTemplateName(), QStringLiteral("tpl"));
  EXPECT_EQ(v9.getUnit(), nullptr);
  EXPECT_EQ(v9.getUnitName(), QStringLiteral("kg"));
}

TEST(LegendBlock, RefusedBlocksLeaveTheLegend)
{
  Legend named;
  named.setTemplateName(QStringLiteral("kept?"));
  named.setSigma(7);
  EXPECT_EQ(loadError({Block(11)}, &named), QStringLiteral("failed to load legend parameters"));
  EXPECT_EQ(named.getTemplateName(), QString());
  EXPECT_EQ(named.getSigma(), 7u);

  struct Case
  {
    const char* name;
    std::vector<Block> blocks;
    QString error;
  };
  Block badMode(10);
  badMode.text(QString()).uint(7);
  Block unknownUnit(2);
  unknownUnit.text(QStringLiteral("color_lut_256")).uint(0).boolean(false).boolean(false).boolean(false).uint(3);
  unknownUnit.real(0).real(1).integer(0).uint(0).real(0).text(QStringLiteral("NO_SUCH_UNIT")).uint(0).text(QString());
  const std::vector<Case> cases = {
      {"colour mode out of range", {badMode}, QStringLiteral("failed to load legend parameters")},
      {"unknown unit", {unknownUnit}, QStringLiteral("unknown unit identifier")},
      {"truncated", {Block(10).text(QStringLiteral("x"))}, QString()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Legend legend;
    legend.setTemplateName(QStringLiteral("kept"));
    legend.setSigma(7);
    const QString error = loadError(c.blocks, &legend);
    EXPECT_FALSE(error.isEmpty());
    if (!c.error.isEmpty())
    {
      EXPECT_EQ(error, c.error);
    }
    legend.setTemplateName(QStringLiteral("kept"));
    EXPECT_EQ(legend, [] {
      Legend expected;
      expected.setTemplateName(QStringLiteral("kept"));
      expected.setSigma(7);
      return expected;
    }());
  }
}

TEST(DataBlock, RoundTripOldVersionAndRefusal)
{
  Data data;
  data.setDynamicMinimum(-3);
  data.setAverage(1.5);
  Data read;
  LegendTest::blockRoundTrip(data, &read);
  EXPECT_EQ(read, data);

  LegendTest::readStream(LegendTest::blocksBytes({Block(1).real(-1).real(2).integer(77).real(0.5).real(0.25)}),
                         [&](Kyb::IO::InStream* in) { read.load(in); });
  EXPECT_EQ(read.getDynamicMaximum(), 2.0);
  EXPECT_EQ(read.getSigmaValue(), 0.25);

  LegendTest::readStream(LegendTest::blocksBytes({Block(4)}), [&](Kyb::IO::InStream* in) {
    EXPECT_EQ(LegendTest::streamError([&] { read.load(in); }), QStringLiteral("failed to load current legend data"));
  });
}

TEST(LegendText, CurrentRecord)
{
  std::ostringstream out;
  out << Legend();
  EXPECT_EQ(out.str().rfind("9 \\ 0 1 ", 0), 0u) << out.str();
  EXPECT_EQ(out.str().back(), ' ');

  Legend source;
  source.setTemplateName(QStringLiteral("a b"));
  source.setFixedMaximum(1234.5678);
  source.setMaxTicks(-1);
  bool good = false;
  EXPECT_EQ(readText(out.str() + "", Legend(), &good), Legend());
  std::ostringstream exact;
  exact << source;
  const Legend read = readText(exact.str(), Legend(), &good);
  EXPECT_TRUE(good);
  EXPECT_EQ(read, source);
  EXPECT_EQ(read.getFixedMaximum(), 1234.5678);

  // A discrete table gives the fixed range.
  Legend discrete;
  discrete.setLUT(QStringLiteral("color_lut_5"));
  discrete.setFixedMinimum(-50);
  std::ostringstream discreteOut;
  discreteOut << discrete;
  Legend continuous = readText(discreteOut.str(), Legend(), &good);
  EXPECT_EQ(continuous.getFixedMinimum(), -1.0);
}

TEST(LegendText, OldRecordsAndFailures)
{
  const std::string v3Prefix = "3 deform_gray_256 1 0 1 0 4 -2 2e10 0 6 mm ";
  bool good = false;
  const Legend v3 = readText(v3Prefix + "1 1 2 3 255 4 5 6 255", Legend(), &good);
  ASSERT_TRUE(good);
  EXPECT_TRUE(v3.getUseExtremaColors());
  EXPECT_FALSE(v3.isMinColorValid());
  EXPECT_FALSE(v3.isMaxColorValid());
  EXPECT_EQ(v3.getFixedMaximum(), 1e10);
  EXPECT_EQ(v3.getDigits(), -1);
  EXPECT_EQ(v3.getScaleMode(), ScaleAutomatic);
  EXPECT_EQ(v3.getLUT(), LUT(QStringLiteral("deform_gray_256")));
  EXPECT_EQ(v3.getTemplateName(), QString());

  const Legend v3off = readText(v3Prefix + "0 1 2 3 255 4 5 6 255", Legend(), &good);
  EXPECT_FALSE(v3off.getUseExtremaColors());
  EXPECT_TRUE(v3off.isMinColorValid());

  // Version 8: template name, autoscale and a table record.
  const std::string v8 = "8 tpl 0 1 0 3 0 10 2 5 \\ 0 0 0 0 255 0 0 0 255 0 LENGTH 1 1 0 0 0 255 0 1 0 0 0 0 0 "
                         "3 0 2 0 0 0 255 255 1 1 255 0 0 255 1 ";
  const Legend read8 = readText(v8, Legend(), &good);
  ASSERT_TRUE(good);
  EXPECT_EQ(read8.getTemplateName(), QStringLiteral("tpl"));
  EXPECT_EQ(read8.getScaleMode(), ScaleConstraints);
  EXPECT_EQ(read8.getDigits(), 2);
  EXPECT_EQ(read8.getLUT().getNumberOfEntries(), 2u);

  Legend kept;
  kept.setSigma(8);
  for (const std::string& text :
       std::vector<std::string>{"0 x", "10 x", "-1 x", v8.substr(0, 40), "9 \\ 5 1 0 3 0 10 -1 9 "})
  {
    SCOPED_TRACE(text);
    EXPECT_EQ(readText(text, kept, &good), kept);
    EXPECT_FALSE(good);
  }
}

TEST(DataText, RecordAndOldVersion)
{
  std::ostringstream out;
  out << Data();
  EXPECT_EQ(out.str(), "2 0 100 0 0");
  Data data;
  std::istringstream old("1 -1 3e10 17 0.5 0.25");
  old >> data;
  EXPECT_EQ(data.getDynamicMaximum(), 1e10);
  EXPECT_EQ(data.getAverage(), 0.5);
  std::istringstream bad("3 0 0 0 0");
  bad >> data;
  EXPECT_TRUE(bad.fail());
  EXPECT_EQ(data.getAverage(), 0.5);
}

TEST(LegendTemplates, SaveLoadAndFailedSaveKeepsTheFile)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("set.legend"));
  Legend first;
  first.setTemplateName(QStringLiteral("first one"));
  first.setFixedMinimum(0.1);
  Legend second(nullptr);
  second.setTemplateName(QStringLiteral("second"));
  ASSERT_TRUE(saveLegendTemplates(file, {first, second}));
  std::vector<Legend> read;
  ASSERT_TRUE(loadLegendTemplates(file, &read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], first);
  EXPECT_EQ(read[1], second);

  // A save into a directory that does not exist fails and reports it.
  EXPECT_FALSE(saveLegendTemplates(dir.filePath(QStringLiteral("missing/set.legend")), {first}));
  // A save that cannot replace its target reports it and leaves no temporary file behind.
  const QString blocked = dir.filePath(QStringLiteral("blocked.legend"));
  ASSERT_TRUE(QDir().mkdir(blocked));
  EXPECT_FALSE(saveLegendTemplates(blocked, {first}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("set.legend")});
  ASSERT_TRUE(loadLegendTemplates(file, &read));
  EXPECT_EQ(read.size(), 2u);

  QFile broken(dir.filePath(QStringLiteral("broken.legend")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("1 2 a 9 \\ 0 1");
  broken.close();
  EXPECT_FALSE(loadLegendTemplates(broken.fileName(), &read));
  EXPECT_EQ(read.size(), 2u);
}
