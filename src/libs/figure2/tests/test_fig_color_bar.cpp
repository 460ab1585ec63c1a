#include "block_streams.h"
#include "fig_color_bar.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::ColorBar;
using Kyb::Fig2::FillStyle;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Testing::BlockStreams;

TEST(FigColorBar, MinimumSizes)
{
  struct Case
  {
    ColorBar::Side_t side;
    bool variable;
    BaVec2d<double> expected;
  };
  const Case cases[] = {{ColorBar::RIGHT, true, {4.0, 11.0}},
                        {ColorBar::RIGHT, false, {4.0, 5.0}},
                        {ColorBar::TOP, true, {11.0, 4.0}},
                        {ColorBar::Side_t(7), true, {1.0, 1.0}}};
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.side);
    ColorBar bar;
    bar.setWidth(3.0);
    bar.setMinimumLength(4.0);
    bar.setUseVariableLength(item.variable);
    bar.setSide(item.side);
    EXPECT_EQ(bar.computeMinimumSize(), item.expected);
  }
}

TEST(FigColorBar, BlockRoundTripAndDeclaredSize)
{
  ColorBar bar;
  bar.setRange({-2.0, 4.0});
  bar.setValue(2.0, true);
  bar.setColor(Kyb::Color(1, 2, 3));
  bar.setWidth(3.5);
  bar.setUseVariableLength(false);
  bar.setMinimumLength(30.0);
  bar.setSide(ColorBar::BOTTOM);
  bar.setBackground(FillStyle(Kyb::Color(4, 5, 6)));
  BlockStreams streams;
  bar.save(streams.writer());
  Kyb::IO::InStream& in = streams.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 3u);
  EXPECT_EQ(in.getBlockSize(), 50u);
  ColorBar read;
  read.load(streams.reader());
  std::ostringstream expected;
  std::ostringstream actual;
  expected << bar;
  actual << read;
  EXPECT_EQ(actual.str(), expected.str());
}

TEST(FigColorBar, FirstVersionTakesTheWidthFromAVector)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  out.beginBlock(16 + 8 + 4 + 16 + 1 + 4, 1);
  Kyb::IO::writeVec2d(out, {0.0, 1.0});
  out.writeDouble(0.5);
  out.writeColor(Kyb::Color(7, 7, 7));
  Kyb::IO::writeVec2d(out, {2.5, 99.0});
  out.writeBool(true);
  out.writeUInt(ColorBar::LEFT);
  out.endBlock();
  LineStyle().save(out);
  FillStyle().save(out);
  ColorBar read;
  read.setMinimumLength(5.0);
  read.load(streams.reader());
  EXPECT_DOUBLE_EQ(read.getWidth(), 2.5);
  EXPECT_DOUBLE_EQ(read.getMinimumLength(), 0.0);
  EXPECT_TRUE(read.isValueValid());
  EXPECT_EQ(read.getSide(), ColorBar::LEFT);
}

TEST(FigColorBar, NewerBlockIsWrapped)
{
  BlockStreams streams;
  streams.writer().beginBlock(4, 4);
  streams.writer().writeUInt(0);
  streams.writer().endBlock();
  ColorBar bar;
  try
  {
    bar.load(streams.reader());
    FAIL() << "no error";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("cannot load figure color bar: wrong block version"));
  }
}

TEST(FigColorBar, TextFormEndsWithoutBlankAndReadsBack)
{
  ColorBar bar;
  bar.setRange({0.1, 1.0 / 3.0});
  bar.setValue(-0.25, true);
  bar.setSide(ColorBar::TOP);
  std::ostringstream text;
  text << bar;
  ASSERT_NE(text.str().back(), ' ');
  std::istringstream input(text.str());
  ColorBar read;
  input >> read;
  EXPECT_EQ(read.getRange(), bar.getRange());
  EXPECT_EQ(read.getValue(), -0.25);
  EXPECT_TRUE(read.isValueValid());
  EXPECT_EQ(read.getSide(), ColorBar::TOP);

  std::istringstream unknownVersion("5 1 2 3");
  ColorBar untouched;
  untouched.setWidth(9.0);
  unknownVersion >> untouched;
  EXPECT_EQ(untouched.getWidth(), 9.0);
}

TEST(FigColorBar, ParameterText)
{
  ColorBar bar;
  bar.setValue(3.0, false);
  bar.setSide(ColorBar::BOTTOM);
  QString text = bar.getParameterString(QStringLiteral("bar"));
  ColorBar read;
  read.createFromParameterString(text, QStringLiteral("bar"));
  EXPECT_EQ(read.getSide(), ColorBar::BOTTOM);
  EXPECT_FALSE(read.isValueValid());
  // Without the key the value counts as valid.
  QString withoutFlag = QStringLiteral(", bar_value=2.0");
  read.createFromParameterString(withoutFlag, QStringLiteral("bar"));
  EXPECT_TRUE(read.isValueValid());
  QString badSide = QStringLiteral(", bar_side='middle'");
  EXPECT_THROW(read.createFromParameterString(badSide, QStringLiteral("bar")), Kyb::ParamError);
}
