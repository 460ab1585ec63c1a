#include "Polygon2d.h"
#include "fig_painter.h"
#include "fig_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "recording_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using namespace Kyb::Fig2;

namespace
{
// Writes blocks with the given writer and returns a reader positioned after the header.
std::string writeBlocks(const std::function<void(Kyb::IO::OutStream&)>& write)
{
  std::ostringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    write(out);
    out.close();
  }
  return bytes.str();
}

QString streamError(const std::string& bytes, const std::function<void(Kyb::IO::InStream&)>& read)
{
  std::istringstream source(bytes);
  Kyb::IO::InStream in(&source);
  try
  {
    read(in);
  }
  catch (const Kyb::IO::StreamException& error)
  {
    return error.getText();
  }
  return QString();
}
} // namespace

TEST(FigLineStyle, NegativeWidthReadsAsOneAndVersionOneKeepsCapStyle)
{
  const std::string bytes = writeBlocks([](Kyb::IO::OutStream& out) {
    out.beginBlock(16, 1);
    out.writeDouble(-3.0);
    out.writeUInt(LineStyle::DASHED);
    out.writeColor(Kyb::Color(1, 2, 3));
    out.endBlock();
  });
  std::istringstream source(bytes);
  Kyb::IO::InStream in(&source);
  LineStyle style;
  style.setCapStyle(LineStyle::ROUND);
  style.load(in);
  EXPECT_EQ(style.getWidth(), 1.0);
  EXPECT_EQ(style.getStyle(), LineStyle::DASHED);
  EXPECT_EQ(style.getCapStyle(), LineStyle::ROUND);
}

TEST(FigLineStyle, StyleOutsideTableIsRefused)
{
  const std::string bytes = writeBlocks([](Kyb::IO::OutStream& out) {
    out.beginBlock(20, 2);
    out.writeDouble(1.0);
    out.writeUInt(7);
    out.writeColor(Kyb::Color(1, 2, 3));
    out.writeUInt(0);
    out.endBlock();
  });
  EXPECT_TRUE(streamError(bytes, [](Kyb::IO::InStream& in) {
                LineStyle().load(in);
              }).startsWith("cannot load figure line style: "));
}

TEST(FigLineStyle, ParameterKeysCarryThePrefixAndReadBack)
{
  LineStyle style(0.5, LineStyle::DASH_DOTTED, Kyb::Color(10, 20, 30));
  style.setCapStyle(LineStyle::ROUND);
  QString text = style.getParameterString("border");
  const int width = text.indexOf("border_width");
  const int color = text.indexOf("border_color");
  const int kind = text.indexOf("border_style");
  const int cap = text.indexOf("border_cap_style");
  EXPECT_TRUE(width >= 0 && width < color && color < kind && kind < cap);
  LineStyle read;
  read.createFromParameterString(text, "border");
  EXPECT_EQ(read, style);
}

TEST(FigLineStyle, TextFormRoundTripsExactly)
{
  LineStyle style(0.1 + 0.2, LineStyle::DOTTED, Kyb::Color(1, 2, 3, 4));
  std::stringstream text;
  text << style;
  LineStyle read;
  text >> read;
  EXPECT_EQ(read, style);
}

TEST(FigSymbol, VersionThreeUsesTheOldNumbering)
{
  struct Case
  {
    std::uint32_t stored;
    Symbol::Type expected;
  };
  for (const Case& c : {Case{0, Symbol::NONE}, Case{1, Symbol::CIRCLE}, Case{11, Symbol::CORNERS}})
  {
    SCOPED_TRACE(c.stored);
    const std::string bytes = writeBlocks([&](Kyb::IO::OutStream& out) {
      out.beginBlock(25, 3);
      out.writeUInt(c.stored);
      out.writeDouble(2.0);
      out.writeColor(Kyb::Color(0, 0, 0));
      out.writeBool(false);
      out.writeUInt(2);
      out.writeUInt(0);
      out.endBlock();
      Tools::save(out, Kyb::Font());
    });
    std::istringstream source(bytes);
    Kyb::IO::InStream in(&source);
    Symbol symbol;
    symbol.load(in);
    EXPECT_EQ(symbol.getType(), c.expected);
  }
}

TEST(FigSymbol, UnknownTypeWordNamesTheWord)
{
  try
  {
    Symbol::getTypeFromId("Circle");
    FAIL();
  }
  catch (const Kyb::ParamError& error)
  {
    EXPECT_EQ(error.getText(), "unknown symbol type: Circle");
  }
}

TEST(FigRotation, QuarterTurnAndBack)
{
  const Rotation rotation({0, 0}, M_PI / 2);
  const auto turned = rotation.applyTo({1, 0});
  EXPECT_NEAR(turned.x, 0, 1e-15);
  EXPECT_NEAR(turned.y, -1, 1e-15);
  const auto back = rotation.removeFrom(turned);
  EXPECT_NEAR(back.x, 1, 1e-15);
  EXPECT_NEAR(back.y, 0, 1e-15);
  EXPECT_EQ(Rotation({5, 5}, 1e-60).applyTo({1, 2}), Kyb::BaVec2d<double>(1, 2));
}

TEST(FigTools, ArrowHeadAndBasePoint)
{
  Kyb::Polygon2d head;
  Kyb::BaVec2d<double> base;
  Tools::getArrowHead({0, 0}, {10, 0}, 2, M_PI / 2, &head, &base);
  ASSERT_EQ(head.getNumberOfPoints(), 3u);
  EXPECT_NEAR(head.getPoint(1).x, 2, 1e-12);
  EXPECT_NEAR(std::fabs(head.getPoint(1).y), std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(head.getPoint(2).x, 2, 1e-12);
  EXPECT_NEAR(head.getPoint(1).y, -head.getPoint(2).y, 1e-12);
  EXPECT_NEAR(base.x, 1.9, 1e-12);
  EXPECT_NEAR(base.y, 0, 1e-12);
}

TEST(FigTools, StringHelpers)
{
  EXPECT_EQ(Tools::stripCRLF("abc\r\n\r"), "abc");
  EXPECT_EQ(Tools::stripRTFTags("<b>bold</b> x"), "bold x");
  QString value;
  EXPECT_TRUE(Tools::parseRTFAttribute("color:#ff0000; font-size:12pt;", "color", &value));
  EXPECT_EQ(value, "#ff0000");
  EXPECT_FALSE(Tools::parseRTFAttribute("a:b", "a", &value));
  EXPECT_EQ(Tools::replaceString("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(Tools::insertString("abcd", "XY", 2), "abXYcd");
}

TEST(FigTools, BlocksOfPolygonAndFont)
{
  Kyb::Polygon2d triangle;
  triangle.addPoint({0, 0});
  triangle.addPoint({1, 0});
  triangle.addPoint({0, 1});
  const std::string bytes = writeBlocks([&](Kyb::IO::OutStream& out) { Tools::save(out, triangle); });
  std::istringstream source(bytes);
  Kyb::IO::InStream in(&source);
  in.openBlock();
  EXPECT_EQ(in.getBlockSize(), 52u);
  in.skipBlock();

  const std::string font = writeBlocks([](Kyb::IO::OutStream& out) {
    out.beginBlock(Kyb::IO::Stream::sizeOf(QStringLiteral("X")) + 12, 2);
    out.writeString(QStringLiteral("X"));
    out.writeDouble(1);
    out.writeUInt(0);
    out.endBlock();
  });
  Kyb::Font read;
  EXPECT_EQ(streamError(font, [&](Kyb::IO::InStream& reader) { Tools::load(reader, &read); }),
            "cannot load figure font: wrong block version");
}

TEST(FigTools, PolygonCountBeyondTheBlockIsRefused)
{
  const std::string bytes = writeBlocks([](Kyb::IO::OutStream& out) {
    out.beginBlock(4, 1);
    out.writeUInt(0xFFFFFFFFu);
    out.endBlock();
  });
  Kyb::Polygon2d polygon;
  EXPECT_FALSE(streamError(bytes, [&](Kyb::IO::InStream& in) { Tools::load(in, &polygon); }).isEmpty());
}

TEST(FigPainter, SymbolsRectanglesAndArrowHeads)
{
  Testing::RecordingPainter painter;
  painter.drawSymbol({10, 10}, Symbol(Symbol::BOX, 2, false), LineStyle(), FillStyle(), Rotation::null);
  painter.drawSymbol({10, 10}, Symbol(Symbol::NONE, 2, false), LineStyle(), FillStyle(), Rotation::null);
  painter.drawArrowHead({0, 0}, 2, 1, Rotation::null, Kyb::Color(1, 2, 3));
  const auto& calls = painter.getCalls();
  ASSERT_EQ(calls.size(), 3u);
  const std::vector<Kyb::BaVec2d<double>> box{{11, 9}, {11, 11}, {9, 11}, {9, 9}};
  EXPECT_EQ(calls[0].points, box);
  EXPECT_TRUE(calls[0].closed);
  EXPECT_TRUE(calls[1].points.empty());
  EXPECT_NEAR(calls[2].points[2].x, 2 * std::atan(0.5), 1e-15);
  EXPECT_EQ(calls[2].line, LineStyle::null);
  EXPECT_TRUE(calls[2].fill.getFilled());
}

TEST(FigPainter, ClippingRectangleCornersInOrder)
{
  Testing::RecordingPainter painter;
  painter.setClipping({1, 2}, {3, 4}, Rotation::null);
  const std::vector<Kyb::BaVec2d<double>> corners{{1, 2}, {4, 2}, {4, 6}, {1, 6}};
  EXPECT_EQ(painter.getCalls().at(0).points, corners);
}

TEST(FigPainter, CacheIdStack)
{
  Testing::RecordingPainter painter;
  painter.pushCacheId("a");
  painter.pushCacheId("b");
  EXPECT_EQ(painter.getStackedCacheId(), "a_b");
  painter.popCacheId();
  painter.popCacheId();
  EXPECT_DEATH(painter.popCacheId(), "Cache ID stack is empty");
}
