#include "block_streams.h"
#include "fake_calculator.h"
#include "fig_axis.h"
#include "fig_tools.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::Axis;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Testing::BlockStreams;
using Kyb::Fig2::Testing::FakeCalculator;

namespace
{
// An axis block of an older version with the given range-mode and digits fields.
void writeOldAxis(Kyb::IO::OutStream& out, std::uint32_t version, bool autoMin, bool autoMax, bool optimumMin,
                  bool optimumMax, int digits)
{
  std::uint32_t size = 4 + 8 + 2 + 1 + 16 + 8 + 4 + 4;
  if (version >= 4)
    size += 2;
  if (version == 6)
    size += 4;
  if (version >= 3)
    size += 4;
  out.beginBlock(size, version);
  out.writeUInt(Axis::VERTICAL_RIGHT);
  out.writeDouble(80.0);
  out.writeBool(autoMin);
  out.writeBool(autoMax);
  if (version >= 4)
  {
    out.writeBool(optimumMin);
    out.writeBool(optimumMax);
  }
  out.writeBool(false);
  Kyb::IO::writeVec2d(out, {-1.0, 1.0});
  out.writeDouble(2.0);
  out.writeInt(7);
  out.writeInt(digits);
  if (version == 6)
    out.writeInt(12345);
  if (version >= 3)
    out.writeColor(Kyb::Color(10, 20, 30));
  out.endBlock();
  LineStyle(0.3, LineStyle::DASHED, Kyb::Color(1, 1, 1)).save(out);
  Kyb::Fig2::Tools::save(out, Kyb::Font(QStringLiteral("Arial"), 9.0));
  if (version >= 2)
    Kyb::UnitData().save(&out);
  out.beginBlock(4, 1); // what follows must still be found
  out.writeUInt(77);
  out.endBlock();
}
} // namespace

TEST(FigAxis, DefaultHorizontalLayoutWithTheStandByCalculator)
{
  Axis axis(Axis::HORIZONTAL_BOTTOM);
  axis.setLength(100.0);
  axis.setRange({0.0, 10.0});
  axis.setRangeModeMin(Axis::RANGE_MANUAL);
  axis.update(0.0, 0.0, 0);
  EXPECT_DOUBLE_EQ(axis.getMargin(), 0.5);
  EXPECT_EQ(axis.getMinimumSize(), BaVec2d<double>(1.0, 3.0 + 1.0 + Axis::SPACING));
  ASSERT_FALSE(axis.getTickPositions().empty());
  EXPECT_DOUBLE_EQ(axis.getTickPositions().front(), 0.5);
  EXPECT_DOUBLE_EQ(axis.getTickPositions().back(), 99.5);
  EXPECT_EQ(axis.getVisibleRange(), BaVec2d<double>(0.0, 10.0));
  EXPECT_EQ(axis.getSize(), BaVec2d<double>(100.0, axis.getMinimumSize().y));
}

TEST(FigAxis, VerticalAxesTakeTheMinimumWidthOfTheirSide)
{
  FakeCalculator fake({4.0, 2.0});
  Axis left(Axis::VERTICAL_LEFT);
  left.setLength(50.0);
  left.setRange({0.0, 1.0});
  left.update(30.0, 40.0, 0);
  EXPECT_DOUBLE_EQ(left.getMinimumSize().x, 30.0);
  EXPECT_DOUBLE_EQ(left.getMargin(), 1.0);
  Axis right(Axis::VERTICAL_RIGHT);
  right.setLength(50.0);
  right.setRange({0.0, 1.0});
  right.update(30.0, 0.0, 0);
  EXPECT_DOUBLE_EQ(right.getMinimumSize().x, 3.0 + 4.0 + Axis::SPACING);
  EXPECT_EQ(right.getSize(), BaVec2d<double>(right.getMinimumSize().x, 50.0));
}

TEST(FigAxis, ModeNames)
{
  EXPECT_EQ(Axis::getDigitsModeFromName(QStringLiteral("3d")), Axis::DIGITS_3D);
  EXPECT_THROW(Axis::getDigitsModeFromName(QStringLiteral("four")), Kyb::ParamError);
  EXPECT_THROW(Axis::getRangeModeFromName(QStringLiteral("maximal")), Kyb::ParamError);
  EXPECT_TRUE(Axis::getTypeName(Axis::Type(4)).isEmpty());
  EXPECT_EQ(Axis(Axis::Type(9)).getSize(), BaVec2d<double>(0.0, 0.0));
}

TEST(FigAxis, DefaultBlockBytes)
{
  BlockStreams streams;
  Axis(Axis::HORIZONTAL_BOTTOM).save(streams.writer());
  Kyb::IO::InStream& in = streams.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 8u);
  ASSERT_EQ(in.getBlockSize(), 61u);
  std::string payload(61, '\0');
  in.readData(payload.data(), 61);
  const std::string expected = std::string("\x01\0\0\0", 4) + std::string(8, '\0') + std::string("\x01\0\0\0", 4) +
                               std::string("\x01\0\0\0", 4) + std::string("\x01", 1) + std::string(16, '\0') +
                               std::string("\0\0\0\0\0\0\x08\x40", 8) + std::string("\x0a\0\0\0", 4) +
                               std::string("\x02\0\0\0", 4) + std::string("\0\0\0\0", 4) + std::string("\0\0\0\xff", 4);
  EXPECT_EQ(payload, expected);
}

TEST(FigAxis, BlockRoundTrip)
{
  Axis axis(Axis::VERTICAL_RIGHT);
  axis.setLength(42.0);
  axis.setRangeModeMin(Axis::RANGE_OPTIMUM);
  axis.setRangeModeMax(Axis::RANGE_MANUAL);
  axis.setVisible(false);
  axis.setRange({-3.0, 7.5});
  axis.setTickLength(0.0);
  axis.setTicks(4);
  axis.setDigits(5);
  axis.setDigitsMode(Axis::DIGITS_AUTO);
  axis.setFontColor(Kyb::Color(9, 8, 7));
  axis.setFont(Kyb::Font(QStringLiteral("Mono"), 8.0, Kyb::Font::BOLD));
  BlockStreams streams;
  axis.save(streams.writer());
  Axis read(Axis::HORIZONTAL_TOP);
  read.load(streams.reader());
  std::ostringstream expected;
  std::ostringstream actual;
  expected << axis;
  actual << read;
  EXPECT_EQ(actual.str(), expected.str());
}

TEST(FigAxis, OldBlocks)
{
  struct Case
  {
    std::uint32_t version;
    bool autoMin, autoMax, optimumMin, optimumMax;
    int digits;
    Axis::RangeMode modeMin, modeMax;
    Axis::DigitsMode digitsMode;
    Kyb::Color fontColor;
  };
  const Kyb::Color black(0, 0, 0);
  const Kyb::Color stored(10, 20, 30);
  const Case cases[] = {
      {4, false, true, false, true, 2, Axis::RANGE_MANUAL, Axis::RANGE_OPTIMUM, Axis::DIGITS_MANUAL, stored},
      {3, true, true, true, true, 2, Axis::RANGE_AUTO, Axis::RANGE_AUTO, Axis::DIGITS_MANUAL, stored},
      {1, true, false, false, false, -1, Axis::RANGE_AUTO, Axis::RANGE_MANUAL, Axis::DIGITS_AUTO, black},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.version);
    BlockStreams streams;
    writeOldAxis(streams.writer(), item.version, item.autoMin, item.autoMax, item.optimumMin, item.optimumMax,
                 item.digits);
    Axis axis(Axis::HORIZONTAL_BOTTOM);
    Kyb::IO::InStream& in = streams.reader();
    axis.load(in);
    EXPECT_EQ(axis.getType(), Axis::VERTICAL_RIGHT);
    EXPECT_EQ(axis.getRangeModeMin(), item.modeMin);
    EXPECT_EQ(axis.getRangeModeMax(), item.modeMax);
    EXPECT_EQ(axis.getDigitsMode(), item.digitsMode);
    EXPECT_EQ(axis.getFontColor(), item.fontColor);
    EXPECT_EQ(axis.getTicks(), 7);
    EXPECT_EQ(axis.getFont().getFamily(), QStringLiteral("Arial"));
    unsigned int next = 0;
    in.openBlock();
    in.readUInt(&next);
    EXPECT_EQ(next, 77u);
  }
}

TEST(FigAxis, VersionSixAndSevenCarryDigitsByTheirSign)
{
  for (std::uint32_t version : {5u, 6u, 7u})
  {
    SCOPED_TRACE(version);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    out.beginBlock(4 + 8 + 8 + 1 + 16 + 8 + 4 + 4 + (version == 6 ? 4 : 0) + 4, version);
    out.writeUInt(Axis::HORIZONTAL_BOTTOM);
    out.writeDouble(10.0);
    out.writeUInt(Axis::RANGE_OPTIMUM);
    out.writeUInt(Axis::RANGE_MANUAL);
    out.writeBool(true);
    Kyb::IO::writeVec2d(out, {0.0, 1.0});
    out.writeDouble(3.0);
    out.writeInt(10);
    out.writeInt(-1);
    if (version == 6)
      out.writeInt(99);
    out.writeColor(Kyb::Color(5, 5, 5));
    out.endBlock();
    LineStyle().save(out);
    Kyb::Fig2::Tools::save(out, Kyb::Font());
    Kyb::UnitData().save(&out);
    Axis axis(Axis::HORIZONTAL_BOTTOM);
    axis.load(streams.reader());
    EXPECT_EQ(axis.getRangeModeMin(), Axis::RANGE_OPTIMUM);
    EXPECT_EQ(axis.getDigitsMode(), Axis::DIGITS_AUTO);
    EXPECT_EQ(axis.getFontColor(), Kyb::Color(5, 5, 5));
  }
}

TEST(FigAxis, NewerBlockIsWrapped)
{
  BlockStreams streams;
  streams.writer().beginBlock(4, 9);
  streams.writer().writeUInt(0);
  streams.writer().endBlock();
  Axis axis(Axis::HORIZONTAL_BOTTOM);
  try
  {
    axis.load(streams.reader());
    FAIL() << "no error";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("cannot load figure axis data: wrong block version"));
  }
}

TEST(FigAxis, TextFormRoundTripKeepsDoublesExactly)
{
  Axis axis(Axis::VERTICAL_LEFT);
  axis.setLength(123456.7);
  axis.setRange({0.1, 1.0 / 3.0});
  axis.setDigits(-1);
  axis.setDigitsMode(Axis::DIGITS_AUTO);
  std::stringstream text;
  axis.saveToStream(text);
  Axis read(Axis::HORIZONTAL_BOTTOM);
  read.loadFromStream(text);
  EXPECT_EQ(read.getType(), Axis::VERTICAL_LEFT);
  EXPECT_EQ(read.getLength(), 123456.7);
  EXPECT_EQ(read.getRange(), BaVec2d<double>(0.1, 1.0 / 3.0));
  EXPECT_EQ(read.getDigitsMode(), Axis::DIGITS_AUTO);
  std::istringstream newer("3 0");
  EXPECT_THROW(read.loadFromStream(newer), Kyb::IO::StreamException);
}

TEST(FigAxis, ParameterText)
{
  Axis axis(Axis::HORIZONTAL_TOP);
  axis.setRange({1.0, 2.0});
  axis.setTicks(3);
  QString text = axis.getParameterString(QStringLiteral("axis_x"));
  EXPECT_TRUE(text.contains(QStringLiteral("axis_x_type='horizontal_top'"))) << text.toStdString();
  Axis read(Axis::VERTICAL_LEFT);
  read.createFromParameterString(text, QStringLiteral("axis_x"));
  EXPECT_EQ(read.getType(), Axis::HORIZONTAL_TOP);
  EXPECT_EQ(read.getRange(), BaVec2d<double>(1.0, 2.0));
  EXPECT_EQ(read.getTicks(), 3);

  QString digits = QStringLiteral(", a_digits=-1");
  read.createFromParameterString(digits, QStringLiteral("a"));
  EXPECT_EQ(read.getDigitsMode(), Axis::DIGITS_AUTO);
  QString old = QStringLiteral(", a_auto_min=False, a_optimum_max=True");
  read.setRangeModeMin(Axis::RANGE_MANUAL);
  read.createFromParameterString(old, QStringLiteral("a"));
  EXPECT_EQ(read.getRangeModeMin(), Axis::RANGE_MANUAL);
  EXPECT_EQ(read.getRangeModeMax(), Axis::RANGE_OPTIMUM);
  QString badType = QStringLiteral(", a_type='diagonal'");
  EXPECT_THROW(read.createFromParameterString(badType, QStringLiteral("a")), Kyb::ParamError);
  QString badMode = QStringLiteral(", a_range_mode_min='sometimes'");
  EXPECT_THROW(read.createFromParameterString(badMode, QStringLiteral("a")), Kyb::ParamError);
}
