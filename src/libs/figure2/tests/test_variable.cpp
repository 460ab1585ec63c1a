#include "block_streams.h"
#include "fig_chart_data.h"
#include "fig_image_data.h"
#include "fig_variable.h"

#include "image8.h"
#include "imagecolor.h"
#include "io_stream.h"
#include "kyb_unit.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

using Kyb::Fig2::Variable;
using Kyb::Fig2::Testing::BlockStreams;

namespace
{
Variable integer(int value)
{
  Variable variable(Kyb::Fig2::VARIABLE_INTEGER);
  variable.setInt(value);
  return variable;
}

Variable length(double millimetres)
{
  Variable variable(Kyb::Fig2::VARIABLE_DOUBLE);
  variable.setDouble(millimetres, Kyb::UnitData(&Kyb::uLength, Kyb::Unit::MM));
  return variable;
}
Variable loadedBack(const Variable& variable)
{
  BlockStreams streams;
  variable.save(streams.writer());
  Variable loaded(Kyb::Fig2::VARIABLE_STRING);
  loaded.load(streams.reader());
  return loaded;
}

// A header of an older version: type number, type hint and display text only.
void writeOldHeader(Kyb::IO::OutStream& out, std::uint32_t version, std::uint32_t type)
{
  out.beginBlock(4 + 2 * Kyb::IO::Stream::sizeOf(QString()), version);
  out.writeUInt(type);
  out.writeString(QString());
  out.writeString(QString());
  out.endBlock();
}
} // namespace

TEST(FigVariable, FormatsValuesWithSignUnitWidthAndDecimals)
{
  Variable plain(Kyb::Fig2::VARIABLE_DOUBLE);
  plain.setDouble(2.5, Kyb::UnitData());
  Variable pi(Kyb::Fig2::VARIABLE_DOUBLE);
  pi.setDouble(3.14159, Kyb::UnitData());
  Variable text(Kyb::Fig2::VARIABLE_STRING);
  text.setString(QStringLiteral("abc"));
  struct Case
  {
    const Variable* variable;
    const char* format;
    const char* expected;
  };
  const Variable seven = integer(7);
  const Variable negative = integer(-7);
  const Variable metre = length(1234.0);
  const Variable none = length(Kyb::TokenValue::NO_VALUE);
  const Case cases[] = {
      {&seven, "", "7"},
      {&seven, "4", "   7"},
      {&seven, "5.2", " 7.00"},
      {&seven, "+4", "  +7"},
      {&negative, "+4", "  -7"},
      {&seven, "[mm]", "illegal unit"},
      {&metre, ".1", "1234.0"},
      {&metre, "", "1234.000000"},
      {&metre, "+8.3[m]", "  +1.234"},
      {&metre, "[m]+8.3", "  +1.234"},
      {&metre, ".1[parsec]", "unknown unit 'parsec'"},
      {&plain, ".1[m]", "2.5"},
      {&pi, "8.2", "    3.14"},
      {&pi, "+.1", "+3.1"},
      {&pi, "", "3.141590"},
      {&none, ".1", "???"},
      {&text, "8.2[mm]", "abc"},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.format);
    EXPECT_EQ(item.variable->toString(QString::fromUtf8(item.format)), QString::fromUtf8(item.expected));
  }
  EXPECT_EQ(Variable(Kyb::Fig2::VARIABLE_CHART).toString(QString()), QStringLiteral("???"));
}

TEST(FigVariable, HugeWidthsAndDecimalsFromStoredTextsAreBounded)
{
  const Variable seven = integer(7);
  EXPECT_EQ(seven.toString(QStringLiteral("999999999")).size(), 1000);
  EXPECT_EQ(seven.toString(QStringLiteral("1.999999999")), QStringLiteral("7.") + QString(99, u'0'));
}

TEST(FigVariable, CopiesOwnTheirImagesAndCharts)
{
  Variable image(Kyb::Fig2::VARIABLE_IMAGE);
  auto* pixels = new Kyb::Image8(4, 3);
  image.setImage(pixels, nullptr, new Kyb::Fig2::ImageData);
  Variable chart(Kyb::Fig2::VARIABLE_CHART);
  chart.setChartData(new Kyb::Fig2::ChartData);

  const Variable imageCopy(image);
  ASSERT_NE(imageCopy.getImage(), nullptr);
  EXPECT_NE(imageCopy.getImage(), pixels);
  EXPECT_EQ(imageCopy.getImage()->getWidth(), 4u);
  EXPECT_NE(imageCopy.getImageData(), image.getImageData());
  EXPECT_EQ(imageCopy.getOverlay(), nullptr);
  const Variable chartCopy(chart);
  ASSERT_NE(chartCopy.getChartData(), nullptr);
  EXPECT_NE(chartCopy.getChartData(), chart.getChartData());
}

TEST(FigVariable, ValuesAndAttributesLoadBack)
{
  Variable text(Kyb::Fig2::VARIABLE_STRING);
  text.setString(QStringLiteral("text"));
  const Variable group(Kyb::Fig2::VARIABLE_GROUP);
  const Variable seven = integer(7);
  const Variable metre = length(1000.0);
  for (const Variable* variable : {&seven, &metre, static_cast<const Variable*>(&text), &group})
  {
    SCOPED_TRACE(variable->getType());
    const Variable loaded = loadedBack(*variable);
    EXPECT_EQ(loaded.getType(), variable->getType());
    EXPECT_EQ(loaded.toString(QStringLiteral(".1[m]")), variable->toString(QStringLiteral(".1[m]")));
    EXPECT_EQ(loaded.getSortIndex(), -1);
  }
  EXPECT_EQ(loadedBack(metre).getUnitData(), metre.getUnitData());
}

TEST(FigVariable, ImagesWithOverlayAndImageDataLoadBack)
{
  Variable variable(Kyb::Fig2::VARIABLE_IMAGE);
  auto* pixels = new Kyb::Image8(5, 2);
  pixels->setPixel(4, 1, 200);
  variable.setImage(pixels, new Kyb::ImageColor(3, 3), new Kyb::Fig2::ImageData);
  const Variable loaded = loadedBack(variable);
  ASSERT_NE(loaded.getImage(), nullptr);
  EXPECT_EQ(loaded.getImage()->getType(), Kyb::Image::TYPE_IMAGE8);
  EXPECT_EQ(static_cast<const Kyb::Image8*>(loaded.getImage())->getPixel(4, 1), 200);
  ASSERT_NE(loaded.getOverlay(), nullptr);
  EXPECT_EQ(loaded.getOverlay()->getWidth(), 3u);
  EXPECT_NE(loaded.getImageData(), nullptr);

  Variable chart(Kyb::Fig2::VARIABLE_CHART);
  chart.setChartData(new Kyb::Fig2::ChartData);
  EXPECT_NE(loadedBack(chart).getChartData(), nullptr);
}

TEST(FigVariable, OlderHeadersCountTypesFromABoolean)
{
  BlockStreams streams;
  writeOldHeader(streams.writer(), 1, 0);
  streams.writer().beginBlock(1, 1);
  streams.writer().writeBool(true);
  streams.writer().endBlock();
  writeOldHeader(streams.writer(), 1, 3);
  streams.writer().beginBlock(Kyb::IO::Stream::sizeOf(QStringLiteral("s")), 1);
  streams.writer().writeString(QStringLiteral("s"));
  streams.writer().endBlock();

  Kyb::IO::InStream& in = streams.reader();
  Variable flag(Kyb::Fig2::VARIABLE_INTEGER);
  flag.load(in);
  EXPECT_EQ(flag.getType(), Kyb::Fig2::VARIABLE_STRING);
  EXPECT_EQ(flag.toString(QString()), QStringLiteral("true"));
  Variable text(Kyb::Fig2::VARIABLE_INTEGER);
  text.load(in);
  EXPECT_EQ(text.getType(), Kyb::Fig2::VARIABLE_STRING);
  EXPECT_EQ(text.toString(QString()), QStringLiteral("s"));
}

TEST(FigVariable, DamagedStreamsFailAsStreamErrors)
{
  struct Case
  {
    const char* name;
    std::uint32_t headerVersion;
    std::uint32_t imageType;
    std::uint32_t length;
  };
  const Case cases[] = {
      {"newer header", 7, 0, 1},
      {"unknown image type", 6, 9, 1},
      {"image length beyond its block", 6, 0, 1000000},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.name);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    out.beginBlock(8 + 5 * Kyb::IO::Stream::sizeOf(QString()), item.headerVersion);
    out.writeUInt(Kyb::Fig2::VARIABLE_IMAGE);
    for (int i = 0; i < 2; ++i)
      out.writeString(QString());
    out.writeInt(-1);
    for (int i = 0; i < 3; ++i)
      out.writeString(QString());
    out.endBlock();
    out.beginBlock(12, 2);
    out.writeUInt(item.imageType);
    out.writeBool(true);
    out.writeBool(false);
    out.writeBool(false);
    out.writeUInt(item.length);
    out.writeBool(false);
    out.endBlock();
    Variable variable(Kyb::Fig2::VARIABLE_INTEGER);
    EXPECT_THROW(variable.load(streams.reader()), Kyb::IO::StreamException);
  }
}
