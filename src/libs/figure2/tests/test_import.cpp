#include "fig_axis.h"
#include "fig_chart.h"
#include "fig_color_bar.h"
#include "fig_grid.h"
#include "fig_group.h"
#include "fig_image.h"
#include "fig_image_data.h"
#include "fig_image_data_visualisation.h"
#include "fig_import.h"
#include "fig_label.h"
#include "fig_legend.h"
#include "fig_polygon.h"
#include "fig_style.h"
#include "fig_transformation.h"
#include "old_figure_writer.h"
#include "stream_test_tools.h"

#include "KybCALCamera.h"
#include "image16.h"
#include "image8.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::Fig2;
using Kyb::Fig2::Testing::OldFigureWriter;

namespace
{
// A marker block after a record shows that the reader stopped at its end.
constexpr int END_MARK = 0x0dd;

std::string oldBytes(const std::function<void(OldFigureWriter&)>& write)
{
  return Testing::writeStream([&](IO::OutStream& out) {
    OldFigureWriter writer(out);
    write(writer);
    out.beginBlock(4, 1);
    out.writeInt(END_MARK);
    out.endBlock();
  });
}

void expectEndMark(IO::InStream& in)
{
  in.openBlock();
  int mark = 0;
  in.readInt(&mark);
  in.closeBlock();
  EXPECT_EQ(mark, END_MARK);
}

// A 3 x 2 picture whose pixel (x, y) holds 10 y + x.
struct SamplePicture : Image8
{
  SamplePicture() : Image8(3, 2)
  {
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = 0; x < 3; ++x)
        setPixel(x, y, static_cast<unsigned char>(10 * y + x));
  }
};

OldFigureWriter::Camera sampleCamera()
{
  OldFigureWriter::Camera camera;
  camera.orientation[0] = 12.5;
  camera.r0 = 3.25;
  camera.offsetX = -4;
  camera.offsetY = 7;
  camera.width = 640;
  camera.height = 480;
  camera.translation = {1.0, 2.0, 3.0};
  return camera;
}

Import::OldImage readImage(const std::string& bytes)
{
  Import::OldImage image;
  Testing::readStream(bytes, [&](IO::InStream& in) {
    image = Import::importImageVariable(in);
    expectEndMark(in);
  });
  return image;
}
} // namespace

TEST(ImportImage, PictureAndCameraOfEveryVersionSurvive)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  for (std::uint32_t version : {1u, 2u, 3u})
  {
    SCOPED_TRACE(version);
    const bool withData = version >= 2;
    const Import::OldImage image = readImage(oldBytes([&](OldFigureWriter& writer) {
      writer.writeImage(version, Kyb::Image::TYPE_IMAGE8, &picture, withData ? &camera : nullptr);
    }));
    auto* read = dynamic_cast<Image8*>(image.picture.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getWidth(), 3u);
    ASSERT_EQ(read->getHeight(), 2u);
    EXPECT_EQ(read->getPixel(2, 1), 12);
    ASSERT_EQ(image.imageData != nullptr, withData);
    if (!withData)
      continue;
    auto* transformation = dynamic_cast<const CameraTransformation*>(image.imageData->getTransformation());
    ASSERT_NE(transformation, nullptr);
    const Cal::Camera& readCamera = transformation->getCamera();
    EXPECT_EQ(readCamera.getOrientation().c, 12.5);
    EXPECT_EQ(readCamera.getR0(), 3.25);
    EXPECT_EQ(readCamera.getHPXOffset(), -4);
    EXPECT_EQ(readCamera.getHPYOffset(), 7);
    EXPECT_EQ(readCamera.getImageWidth(), 640u);
    EXPECT_EQ(readCamera.getImageHeight(), 480u);
  }
}

TEST(ImportImage, UnknownKindOfCompressedRecordGivesNoPictureAndConsumesItsBytes)
{
  const Image16 picture(4, 4);
  const Import::OldImage image =
      readImage(oldBytes([&](OldFigureWriter& writer) { writer.writeImage(3, 4, &picture, nullptr); }));
  EXPECT_EQ(image.picture, nullptr);
}

TEST(ImportImage, DamagedRecordsGiveStreamErrors)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  struct Case
  {
    const char* name;
    std::function<void(OldFigureWriter&)> write;
    QString error;
  };
  const std::vector<Case> cases = {
      {"image version", [&](OldFigureWriter& w) { w.writeImage(4, 0, &picture, nullptr); }, "unknown image version: 4"},
      {"unknown kind before a picture", [&](OldFigureWriter& w) { w.writeImage(1, 7, &picture, nullptr); },
       "unknown image kind: 7"},
      {"compressed bytes of another kind", [&](OldFigureWriter& w) { w.writeImage(3, 1, &picture, nullptr); },
       "uncompressing image failed"},
      {"camera version", [&](OldFigureWriter& w) { w.writeImage(2, 0, &picture, &camera, 2); },
       "unhandled camera version: 2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string bytes = Testing::writeStream([&](IO::OutStream& out) {
      OldFigureWriter writer(out);
      c.write(writer);
    });
    EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { Import::importImageVariable(in); }), c.error);
  }
}

TEST(ImportImage, EveryTruncationFails)
{
  const SamplePicture picture;
  const OldFigureWriter::Camera camera = sampleCamera();
  for (std::uint32_t version : {2u, 3u})
  {
    const std::string bytes = Testing::writeStream(
        [&](IO::OutStream& out) { OldFigureWriter(out).writeImage(version, 0, &picture, &camera); });
    EXPECT_TRUE(Testing::everyTruncationFails(bytes, 3, [](IO::InStream& in) { Import::importImageVariable(in); }));
  }
}

TEST(ImportLegend, BothVersionsReadAndOthersAreRefused)
{
  for (std::uint32_t version : {3u, 4u})
    Testing::readStream(oldBytes([&](OldFigureWriter& w) { w.writeLegend(version); }), [](IO::InStream& in) {
      Import::importLegendVariable(in);
      expectEndMark(in);
    });
  const std::string bytes = oldBytes([](OldFigureWriter& w) { w.writeLegend(5); });
  EXPECT_EQ(Testing::readStreamError(bytes, [](IO::InStream& in) { Import::importLegendVariable(in); }),
            "unhandled legend data version: 5");
}

TEST(ImportChart, NameComesFromLaterVersionsAndDatasetsAreSkipped)
{
  struct Case
  {
    std::uint32_t version;
    int datasets;
    QString name;
  };
  for (const Case& c : {Case{1, 2, ""}, Case{2, 3, "chart A"}, Case{3, -5, "chart B"}})
  {
    SCOPED_TRACE(c.version);
    QString name;
    Testing::readStream(oldBytes([&](OldFigureWriter& w) { w.writeChart(c.version, c.name, c.datasets); }),
                        [&](IO::InStream& in) {
                          name = Import::importChartVariable(in);
                          expectEndMark(in);
                        });
    EXPECT_EQ(name, c.name);
  }
}

TEST(ImportChart, DamagedChartsGiveStreamErrors)
{
  EXPECT_EQ(Testing::readStreamError(oldBytes([](OldFigureWriter& w) { w.writeChart(4, "c", 0); }),
                                     [](IO::InStream& in) { Import::importChartVariable(in); }),
            "unhandled chart version: 4");
  EXPECT_EQ(Testing::readStreamError(oldBytes([](OldFigureWriter& w) { w.writeChart(2, "c", 1, 6); }),
                                     [](IO::InStream& in) { Import::importChartVariable(in); }),
            "unhandled chart dataset version: 6");
  // A count far beyond the data runs into the end of the stream, not into memory.
  EXPECT_FALSE(Testing::readStreamError(Testing::writeStream([](IO::OutStream& out) {
                                          out.beginBlock(4, 1);
                                          out.writeInt(0x7fffffff);
                                          out.endBlock();
                                        }),
                                        [](IO::InStream& in) { Import::importChartVariable(in); })
                   .isEmpty());
}

TEST(ImportLabelText, PlainTextsBecomeRichText)
{
  struct Case
  {
    QString text;
    QString expected;
  };
  for (const Case& c : {Case{"a\nb", "a<br>\nb"}, Case{"a\n\n", "a<br>\n<br>\n"}, Case{"<p>a\nb", "<p>a\nb"},
                        Case{"x<br>y\nz", "x<br>y\nz"}, Case{"<UL>\n", "<UL><br>\n"}, Case{"", ""}})
    EXPECT_EQ(Import::convertUnformattedLabelText(c.text), c.expected) << c.text.toStdString();
}

TEST(ImportFileTest, StreamsAreRecognisedByTheirFileType)
{
  for (const char* type : {"FIGURE-GRAPHICS", "FIGURE-GRAPHICS-2", "KYB-IMAGE"})
  {
    std::ostringstream bytes;
    {
      IO::OutStream out(&bytes, QString::fromLatin1(type), 3);
    }
    std::istringstream input(bytes.str());
    IO::InStream in(&input);
    EXPECT_EQ(Import::canImportFile(&in), std::string(type) == "FIGURE-GRAPHICS") << type;
  }
}

TEST(ImportFileTest, ByteProbeFindsTheTypeAnywhere)
{
  const std::string type = "FIGURE-GRAPHICS";
  struct Case
  {
    std::string bytes;
    bool expected;
  };
  for (const Case& c :
       {Case{type, true}, Case{std::string("\0\0x", 3) + type + "\0", true}, Case{"FIGURE-GRAPHIC", false},
        Case{std::string("FIGURE-\0GRAPHICS", 16), false}, Case{"", false}})
    EXPECT_EQ(Import::canImportFile(std::vector<char>(c.bytes.begin(), c.bytes.end())), c.expected);
}

namespace
{
using Header = OldFigureWriter::ElementHeader;

std::unique_ptr<Element> readElement(const std::string& bytes)
{
  std::unique_ptr<Element> element;
  Testing::readStream(bytes, [&](IO::InStream& in) {
    element.reset(Import::importElement(&in));
    expectEndMark(in);
  });
  return element;
}

Header header(int kind, std::uint32_t version = 3)
{
  Header h;
  h.kind = kind;
  h.version = version;
  h.origin = {5.0, 6.0};
  h.lineWidth = 0.25;
  h.lineColor = Color(10, 20, 30);
  h.lineStyle = 3;
  h.fillColor = Color(200, 100, 50);
  h.filled = true;
  h.id = 42;
  return h;
}
} // namespace

TEST(ImportElement, HeaderGivesOriginBorderAndBackgroundInEveryVersion)
{
  for (std::uint32_t version : {1u, 2u, 3u})
  {
    SCOPED_TRACE(version);
    auto rectangle = readElement(oldBytes([&](OldFigureWriter& w) {
      w.writeElementHeader(header(Import::OLD_RECTANGLE, version));
      w.writeRectangle(30.0, 40.0);
    }));
    ASSERT_EQ(rectangle->getType(), Element::RECTANGLE);
    EXPECT_EQ(rectangle->getOrigin(), BaVec2d<double>(5.0, 6.0));
    EXPECT_EQ(rectangle->getSize(), BaVec2d<double>(30.0, 40.0));
    EXPECT_EQ(rectangle->getBorder().getWidth(), 0.25);
    EXPECT_EQ(rectangle->getBorder().getStyle(), LineStyle::DASHED);
    EXPECT_EQ(rectangle->getBorder().getColor(), Color(10, 20, 30));
    EXPECT_EQ(rectangle->getBackground(), FillStyle(Color(200, 100, 50)));
  }
}

TEST(ImportElement, GroupsHoldTheirChildrenButNoHeaderStyle)
{
  auto element = readElement(oldBytes([](OldFigureWriter& w) {
    w.writeElementHeader(header(Import::OLD_GROUP));
    w.writeGroup(2);
    w.writeElementHeader(header(Import::OLD_CIRCLE));
    w.writeCircle(5.0);
    Header unknownStyle = header(Import::OLD_POLYGON);
    unknownStyle.lineStyle = 9;
    w.writeElementHeader(unknownStyle);
    w.writePolygon(2, {{5.0, 6.0}, {7.0, 9.0}});
  }));
  ASSERT_EQ(element->getType(), Element::GROUP);
  auto& group = static_cast<Group&>(*element);
  std::vector<Element*> children(group.getChildBegin(), group.getChildEnd());
  ASSERT_EQ(children.size(), 2u);
  // The group's header origin would have moved its children.
  EXPECT_EQ(children[0]->getOrigin(), BaVec2d<double>(5.0, 6.0));
  EXPECT_EQ(children[0]->getSize(), BaVec2d<double>(10.0, 10.0));
  auto* polygon = dynamic_cast<Polygon*>(children[1]);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->getBorder().getStyle(), LineStyle::NONE);
  EXPECT_EQ(polygon->getPolygon().getPoints(),
            (std::vector<BaVec2d<double>>{BaVec2d<double>(0.0, 0.0), BaVec2d<double>(2.0, 3.0)}));
}

TEST(ImportElement, LineEndsGetArrowsOrSymbols)
{
  struct Case
  {
    int flags;
    bool arrow;
    Symbol::Type symbol;
  };
  for (const Case& c : {Case{48, true, Symbol::NONE}, Case{16 + 7, false, Symbol::CROSS}, Case{0, false, Symbol::NONE},
                        Case{7, false, Symbol::NONE}, Case{16 + 15, false, Symbol::NONE}})
  {
    SCOPED_TRACE(c.flags);
    auto element = readElement(oldBytes([&](OldFigureWriter& w) {
      w.writeElementHeader(header(Import::OLD_LINE));
      w.writeLine({8.0, 9.0}, 0, c.flags);
    }));
    auto* line = dynamic_cast<Line*>(element.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getPoint2(), BaVec2d<double>(8.0, 9.0));
    EXPECT_EQ(line->getArrowInfo(), std::make_pair(false, c.arrow));
    EXPECT_EQ(line->getSymbolInfo().second.getType(), c.symbol);
    EXPECT_EQ(line->getSymbolInfo().second.getSize(), 1.0);
    EXPECT_EQ(line->getSymbolInfo().first.getType(), Symbol::NONE);
  }
}

TEST(ImportElement, DamagedRecordsGiveStreamErrors)
{
  struct Case
  {
    std::function<void(OldFigureWriter&)> write;
    QString error;
  };
  const std::vector<Case> cases = {
      {[](OldFigureWriter& w) { w.writeElementHeader(header(Import::OLD_CIRCLE, 4)); },
       "invalid element type header version: 4"},
      {[](OldFigureWriter& w) { w.writeElementHeader(header(4)); }, "invalid element type: 4"},
      {[](OldFigureWriter& w) { w.writeElementHeader(header(-1)); }, "invalid element type: 4294967295"},
      {[](OldFigureWriter& w) {
         w.writeElementHeader(header(Import::OLD_CIRCLE));
         w.writeCircle(1.0, 2);
       },
       "invalid circle header version: 2"},
      {[](OldFigureWriter& w) {
         w.writeElementHeader(header(Import::OLD_GROUP));
         w.writeGroup(0, 2);
       },
       "invalid group block header version: 2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Testing::readStreamError(oldBytes(c.write), [](IO::InStream& in) { delete Import::importElement(&in); }),
              c.error);
  // Counts beyond the data fail at the end of the data instead of allocating.
  for (const auto& write :
       std::vector<std::function<void(OldFigureWriter&)>>{[](OldFigureWriter& w) {
                                                            w.writeElementHeader(header(Import::OLD_POLYGON));
                                                            w.writePolygon(0x7fffffff, {{1.0, 1.0}});
                                                          },
                                                          [](OldFigureWriter& w) {
                                                            w.writeElementHeader(header(Import::OLD_GROUP));
                                                            w.writeGroup(0xffffffffu);
                                                          }})
    EXPECT_FALSE(Testing::readStreamError(oldBytes(write), [](IO::InStream& in) {
                   delete Import::importElement(&in);
                 }).isEmpty());
}

namespace
{
std::unique_ptr<Label> readText(const OldFigureWriter::Text& text)
{
  auto element = readElement(oldBytes([&](OldFigureWriter& w) {
    w.writeElementHeader(header(Import::OLD_TEXT));
    w.writeText(text);
  }));
  auto* label = dynamic_cast<Label*>(element.get());
  EXPECT_NE(label, nullptr);
  element.release();
  return std::unique_ptr<Label>(label);
}
} // namespace

TEST(ImportText, EveryVersionReadsItsGroupsAndKeepsDefaultsForTheOthers)
{
  for (std::uint32_t version = 1; version <= 6; ++version)
  {
    SCOPED_TRACE(version);
    OldFigureWriter::Text text;
    text.version = version;
    text.text = "plain";
    text.fontFlags = (2 | 128);
    text.connectorWidth = 0.3;
    text.connectorColor = Color(9, 8, 7);
    text.barVisible = true;
    text.barMinimum = -1.0;
    text.barMaximum = 2.0;
    text.barWidth = 0.7;
    text.barFixedLength = true;
    text.barLeading = true;
    text.barHorizontal = true;
    const auto label = readText(text);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getFont().getStyle(), static_cast<std::uint32_t>((2 | 128)) & 127u);
    EXPECT_EQ(label->getFont().getSize(), 10.0);
    const bool hasConnector = version >= 2;
    EXPECT_EQ(label->getConnectorStyle().getWidth(), hasConnector ? 0.3 : 0.0);
    const bool hasBar = version >= 3;
    EXPECT_EQ(label->getColorBarVisible(), hasBar);
    const ColorBar& bar = label->getColorBar();
    EXPECT_EQ(bar.getWidth(), hasBar ? 0.7 : 0.1);
    EXPECT_EQ(bar.getRange(), hasBar ? BaVec2d<double>(-1.0, 2.0) : BaVec2d<double>(0.0, 0.0));
    EXPECT_EQ(bar.getSide(), hasBar ? ColorBar::TOP : ColorBar::RIGHT);
    EXPECT_EQ(bar.getUseVariableLength(), !hasBar);
  }
}

TEST(ImportText, AlignmentsShiftTheOriginAndUnknownOnesCentre)
{
  struct Case
  {
    int align;
    Alignment_t expected;
    double shiftSign;
  };
  for (const Case& c :
       {Case{0, ALIGN_BEGIN, 1.0}, Case{1, ALIGN_CENTER, 0.0}, Case{2, ALIGN_END, -1.0}, Case{7, ALIGN_CENTER, 0.0}})
  {
    SCOPED_TRACE(c.align);
    OldFigureWriter::Text text;
    text.text = "x";
    text.alignX = c.align;
    text.alignY = c.align;
    const auto label = readText(text);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextAlignmentX(), c.expected);
    EXPECT_EQ(label->getTextAlignmentY(), c.expected);
    EXPECT_EQ(label->getPivotAlignmentX(), c.expected);
    const double margin = label->getMargin();
    const BaVec2d<double> size = label->getSize();
    EXPECT_DOUBLE_EQ(label->getOrigin().x, 5.0 + c.shiftSign * size.x / 2.0 + margin / 2.0);
    EXPECT_DOUBLE_EQ(label->getOrigin().y, 6.0 + c.shiftSign * size.y / 2.0 + margin / 2.0);
  }
}

TEST(ImportText, HiddenFrameDropsTheBorderAndBadVersionsAreRefused)
{
  OldFigureWriter::Text text;
  text.frameVisible = false;
  EXPECT_EQ(readText(text)->getBorder(), LineStyle::null);
  text.frameVisible = true;
  EXPECT_EQ(readText(text)->getBorder().getColor(), Color(10, 20, 30));
  text.version = 7;
  EXPECT_EQ(Testing::readStreamError(oldBytes([&](OldFigureWriter& w) {
                                       w.writeElementHeader(header(Import::OLD_TEXT));
                                       w.writeText(text);
                                     }),
                                     [](IO::InStream& in) { delete Import::importElement(&in); }),
            "invalid text header version: 7");
}

TEST(ImportChartElement, EveryVersionGivesSizeTokenGridAndAxes)
{
  for (std::uint32_t version = 1; version <= 5; ++version)
  {
    SCOPED_TRACE(version);
    auto element = readElement(oldBytes([&](OldFigureWriter& w) {
      w.writeElementHeader(header(Import::OLD_CHART));
      w.writeChartElement(version, 40.0, 20.0, version % 2 == 1, "curve", Import::OLD_AXIS_TOP, Import::OLD_AXIS_RIGHT);
    }));
    auto* chart = dynamic_cast<Chart*>(element.get());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->getSize(), BaVec2d<double>(40.0, 20.0));
    EXPECT_EQ(chart->getOrigin(), BaVec2d<double>(25.0, 16.0));
    EXPECT_EQ(chart->getToken(), version >= 2 ? "curve" : "");
    EXPECT_EQ(chart->getBorder(), LineStyle::null);
    if (version % 2 == 1)
      EXPECT_EQ(chart->getGrid().getLineStyle().getStyle(), LineStyle::DOTTED);
    else
      EXPECT_EQ(chart->getGrid().getLineStyle(), LineStyle::null);
    const Axis& x = chart->getAxisX();
    EXPECT_EQ(x.getType(), Axis::HORIZONTAL_TOP);
    EXPECT_TRUE(x.isVisible());
    EXPECT_EQ(x.getRange(), BaVec2d<double>(-1.0, 1.0));
    EXPECT_EQ(x.getDigits(), 2);
    EXPECT_EQ(x.getRangeModeMin(), Axis::RANGE_AUTO);
    EXPECT_EQ(x.getRangeModeMax(), Axis::RANGE_MANUAL);
    const Axis& y = chart->getAxisY();
    EXPECT_EQ(y.getType(), Axis::VERTICAL_RIGHT);
    EXPECT_EQ(y.getRangeModeMax(), Axis::RANGE_AUTO);
  }
}

TEST(ImportChartElement, AxisPositionsAndDamage)
{
  struct Case
  {
    int position;
    Axis::Type x;
    Axis::Type y;
  };
  for (const Case& c : {Case{Import::OLD_NO_AXIS, Axis::HORIZONTAL_BOTTOM, Axis::VERTICAL_RIGHT},
                        Case{Import::OLD_AXIS_LEFT, Axis::HORIZONTAL_TOP, Axis::VERTICAL_LEFT},
                        Case{17, Axis::HORIZONTAL_BOTTOM, Axis::VERTICAL_RIGHT}})
  {
    auto element = readElement(oldBytes([&](OldFigureWriter& w) {
      w.writeElementHeader(header(Import::OLD_CHART));
      w.writeChartElement(4, 1.0, 1.0, false, "t", c.position, c.position);
    }));
    auto* chart = static_cast<Chart*>(element.get());
    EXPECT_EQ(chart->getAxisX().getType(), c.x) << c.position;
    EXPECT_EQ(chart->getAxisY().getType(), c.y) << c.position;
  }
  const auto readError = [](std::uint32_t version, int position) {
    return Testing::readStreamError(oldBytes([&](OldFigureWriter& w) {
                                      w.writeElementHeader(header(Import::OLD_CHART));
                                      w.writeChartElement(version, 1.0, 1.0, false, "t", 0, position);
                                    }),
                                    [](IO::InStream& in) { delete Import::importElement(&in); });
  };
  EXPECT_EQ(readError(4, Import::OLD_AXIS_CENTER), "unsupported axis type: 2");
  EXPECT_EQ(readError(6, 0), "invalid chart header version: 6");
}

TEST(ImportLegendElement, DisplayParametersOfEveryVersion)
{
  for (std::uint32_t version = 1; version <= 3; ++version)
  {
    SCOPED_TRACE(version);
    const bool flags = version != 2;
    auto element = readElement(oldBytes([&](OldFigureWriter& w) {
      w.writeElementHeader(header(Import::OLD_LEGEND));
      w.writeLegendElement(version, "strain", {30.0, 10.0}, flags, flags, flags);
    }));
    auto* legend = dynamic_cast<Legend*>(element.get());
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->getSize(), BaVec2d<double>(30.0, 10.0));
    EXPECT_EQ(legend->getOrigin(), BaVec2d<double>(20.0, 11.0));
    EXPECT_EQ(legend->getBorder().getStyle(), flags ? LineStyle::FULL : LineStyle::NONE);
    EXPECT_EQ(legend->getBorder().getWidth(), 0.4);
    EXPECT_EQ(legend->getBackground(), flags ? FillStyle(Color(4, 5, 6)) : FillStyle::null);
    EXPECT_EQ(legend->getTickBoxStyle().getStyle(), flags ? LineStyle::FULL : LineStyle::NONE);
    EXPECT_EQ(legend->getTickStyle().getStyle(), LineStyle::FULL);
    EXPECT_EQ(legend->getBarWidth(), version >= 2 ? 0.8 : 0.5);
    EXPECT_EQ(legend->getFont().getFamily(), "Serif");
    EXPECT_EQ(legend->getFont().getStyle(), 1u);
  }
  EXPECT_EQ(Testing::readStreamError(oldBytes([](OldFigureWriter& w) {
                                       w.writeElementHeader(header(Import::OLD_LEGEND));
                                       w.writeLegendElement(4, "x", {1.0, 1.0}, true, true, true);
                                     }),
                                     [](IO::InStream& in) { delete Import::importElement(&in); }),
            "invalid legend display parameter version: 4");
}

namespace
{
std::string imageElementBytes(const OldFigureWriter::ImageElement& record)
{
  return oldBytes([&](OldFigureWriter& w) {
    w.writeElementHeader(header(Import::OLD_IMAGE));
    w.writeImageElement(record);
  });
}
} // namespace

TEST(ImportImageElement, RecordsOfEveryVersionKeepTheirFieldsAndDefaults)
{
  for (std::uint32_t version = 1; version <= 8; ++version)
  {
    SCOPED_TRACE(version);
    OldFigureWriter::ImageElement record;
    record.version = version;
    auto element = readElement(imageElementBytes(record));
    auto* image = dynamic_cast<ImageBase*>(element.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getToken(), "IMAGE.camera");
    EXPECT_EQ(image->getSize(), BaVec2d<double>(40.0, 30.0));
    EXPECT_EQ(image->getScaling(), 2.0);
    EXPECT_EQ(image->getInnerOrigin(), BaVec2d<double>(2.0, 4.0));
    EXPECT_EQ(image->getBorder(), LineStyle::null);
    // Alignment 0 moves right by half the width, 2 up by half the height.
    EXPECT_EQ(image->getOrigin(), version >= 2 ? BaVec2d<double>(25.0, -9.0) : BaVec2d<double>(25.0, 21.0));
    EXPECT_EQ(image->getImageConversion(), version >= 2 ? ImageConversion(ImageConversion::RANGE, 10, 200)
                                                        : ImageConversion(ImageConversion::NORMAL, 0, 255));
    const ImageDataVisualisation visualisation = image->getVisualisation(QString());
    EXPECT_EQ(visualisation.getMode(),
              version >= 4 ? ImageDataVisualisation::MODE_XZ : ImageDataVisualisation::MODE_XYZ);
    EXPECT_EQ(visualisation.getLineStyle().getWidth(), version >= 4 ? 0.6 : 1.0);
    EXPECT_EQ(visualisation.getVectorLineWidth(), version >= 4 ? 0.3 : 1.0);
  }
}

TEST(ImportImageElement, NegativeWidthsAndScalingsAreReplaced)
{
  OldFigureWriter::ImageElement record;
  record.vectorScaling = -2.0;
  record.lineWidth = -1.0;
  record.vectorLineWidth = -1.0;
  auto element = readElement(imageElementBytes(record));
  const ImageDataVisualisation visualisation = static_cast<ImageBase&>(*element).getVisualisation(QString());
  EXPECT_EQ(visualisation.getVectorScaling(), 1.0);
  EXPECT_EQ(visualisation.getLineStyle().getWidth(), 0.0);
  EXPECT_EQ(visualisation.getVectorLineWidth(), 0.0);
}

TEST(ImportImageElement, DamagedRecordsGiveStreamErrors)
{
  const auto readError = [](const OldFigureWriter::ImageElement& record) {
    return Testing::readStreamError(imageElementBytes(record),
                                    [](IO::InStream& in) { delete Import::importElement(&in); });
  };
  OldFigureWriter::ImageElement record;
  record.version = 9;
  EXPECT_EQ(readError(record), "invalid image header version: 9");
  record.version = 8;
  record.conversionKind = 6;
  EXPECT_FALSE(readError(record).isEmpty());
}

TEST(ImportElement, EveryTruncationOfAGroupOfEveryKindFails)
{
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    OldFigureWriter w(out);
    w.writeElementHeader(header(Import::OLD_GROUP));
    w.writeGroup(7);
    w.writeElementHeader(header(Import::OLD_LINE));
    w.writeLine({1.0, 1.0}, 16, 32);
    w.writeElementHeader(header(Import::OLD_RECTANGLE));
    w.writeRectangle(3.0, 4.0);
    w.writeElementHeader(header(Import::OLD_POLYGON));
    w.writePolygon(1, {{1.0, 2.0}});
    w.writeElementHeader(header(Import::OLD_CIRCLE));
    w.writeCircle(2.0);
    OldFigureWriter::Text text;
    text.text = "t";
    w.writeElementHeader(header(Import::OLD_TEXT));
    w.writeText(text);
    w.writeElementHeader(header(Import::OLD_CHART));
    w.writeChartElement(5, 10.0, 10.0, true, "c", 0, 0);
    w.writeElementHeader(header(Import::OLD_IMAGE));
    w.writeImageElement({});
  });
  EXPECT_TRUE(Testing::everyTruncationFails(bytes, 7, [](IO::InStream& in) { delete Import::importElement(&in); }));
  Testing::readStream(bytes, [](IO::InStream& in) {
    std::unique_ptr<Element> group(Import::importElement(&in));
    EXPECT_EQ(std::distance(static_cast<Group&>(*group).getChildBegin(), static_cast<Group&>(*group).getChildEnd()), 7);
  });
}
