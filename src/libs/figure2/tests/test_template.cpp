#include "fig_template.h"
#include "stream_test_tools.h"
#include "test_fig_support.h"

#include "kyb_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace Kyb;
using namespace Kyb::Fig2;
using FigTest::makeRectangle;

namespace
{
std::string readBytes(const QString& path)
{
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<char> leadingBytes(const QString& path)
{
  const std::string bytes = readBytes(path);
  return std::vector<char>(bytes.begin(), bytes.end());
}

void writeBytes(const QString& path, const std::string& bytes)
{
  std::ofstream out(path.toStdString(), std::ios::binary);
  out << bytes;
}

Element* child(const Figure& figure, std::size_t index)
{
  return *(figure.getRoot()->getChildBegin() + static_cast<std::ptrdiff_t>(index));
}
} // namespace

TEST(FigureTemplate, HintsFollowTheirElementsThroughAFile)
{
  FigureTemplate figureTemplate;
  Rectangle* first = makeRectangle(10, 10, 5, 5);
  Rectangle* second = makeRectangle(30, 10, 5, 5);
  figureTemplate.getRoot()->addChild(first);
  figureTemplate.getRoot()->addChild(makeRectangle(50, 10, 5, 5));
  figureTemplate.getRoot()->addChild(second);
  figureTemplate.setTypeHint(first, "strain");
  figureTemplate.setTypeHint(second, "displacement");
  figureTemplate.setTypeHint(second, "ignored: the first hint stays");
  EXPECT_EQ(figureTemplate.getTypeHint(second), "displacement");

  const QString path = FigTest::temporaryPath("hints.fig");
  ErrorLog log;
  ASSERT_TRUE(figureTemplate.save(path, log)) << log.getLog().toStdString();
  FigureTemplate read;
  ASSERT_TRUE(read.load(path, log)) << log.getLog().toStdString();
  EXPECT_EQ(read.getTypeHint(child(read, 0)), "strain");
  EXPECT_TRUE(read.getTypeHint(child(read, 1)).isEmpty());
  EXPECT_EQ(read.getTypeHint(child(read, 2)), "displacement");
  EXPECT_TRUE(FigureTemplate::canOpenFile(leadingBytes(path)));

  const FigureTemplate copy(figureTemplate);
  EXPECT_TRUE(copy.getTypeHint(child(copy, 0)).isEmpty());
}

TEST(FigureTemplate, HintBlockAndUnknownIds)
{
  FigureTemplate figureTemplate;
  Rectangle* rectangle = makeRectangle(10, 10, 5, 5);
  figureTemplate.getRoot()->addChild(rectangle);
  figureTemplate.setTypeHint(rectangle, "ab");
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { figureTemplate.save(out, 7, 7); });
  // The figure's form, then the hint block with one (id, hint) entry.
  const std::string figureBytes =
      Testing::writeStream([&](IO::OutStream& out) { figureTemplate.Figure::save(out, -1, -1); });
  Testing::readStream(bytes, [&](IO::InStream& in) {
    Figure skipped;
    skipped.load(in, -1, -1);
    in.openBlock();
    EXPECT_EQ(in.getBlockVersion(), 2u);
    EXPECT_EQ(in.getBlockSize(), 4u + 4u + IO::Stream::sizeOf("ab"));
  });
  EXPECT_EQ(bytes.substr(0, figureBytes.size()), figureBytes);

  // A stored id that no element has is dropped.
  const std::string unknown = Testing::writeStream([&](IO::OutStream& out) {
    figureTemplate.Figure::save(out, -1, -1);
    out.beginBlock(4 + 4 + IO::Stream::sizeOf("x"), 1);
    out.writeUInt(1);
    out.writeInt(-12345);
    out.writeString("x");
    out.endBlock();
  });
  FigureTemplate read;
  Testing::readStream(unknown, [&](IO::InStream& in) { read.load(in, -1, -1); });
  EXPECT_TRUE(read.getTypeHint(child(read, 0)).isEmpty());
}

TEST(FigureTemplate, HintOfADeletedElementIsNotInherited)
{
  FigureTemplate figureTemplate;
  Rectangle* doomed = makeRectangle(10, 10, 5, 5);
  figureTemplate.getRoot()->addChild(doomed);
  figureTemplate.setTypeHint(doomed, "old");
  figureTemplate.getRoot()->removeChild(doomed);
  delete doomed;
  // A new element may reuse the freed address.
  Rectangle* newcomer = makeRectangle(20, 10, 5, 5);
  figureTemplate.getRoot()->addChild(newcomer);
  EXPECT_TRUE(figureTemplate.getTypeHint(newcomer).isEmpty());
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) { figureTemplate.save(out, -1, -1); });
  FigureTemplate read;
  Testing::readStream(bytes, [&](IO::InStream& in) { read.load(in, -1, -1); });
  EXPECT_TRUE(read.getTypeHint(child(read, 0)).isEmpty());
}

TEST(FigureTemplate, FailedLoadsLeaveTheTemplateAlone)
{
  FigureTemplate figureTemplate;
  figureTemplate.getRoot()->addChild(makeRectangle(10, 10, 5, 5));
  figureTemplate.setTypeHint(child(figureTemplate, 0), "kept");
  const QString path = FigTest::temporaryPath("damaged_template.fig");
  ErrorLog log;
  ASSERT_TRUE(figureTemplate.save(path, log));
  const std::string bytes = readBytes(path);
  writeBytes(path, bytes.substr(0, bytes.size() - 3));

  FigureTemplate other;
  other.getRoot()->addChild(makeRectangle(1, 1, 2, 2));
  other.getRoot()->addChild(makeRectangle(5, 5, 2, 2));
  ErrorLog failures(false);
  EXPECT_FALSE(other.load(path, failures));
  EXPECT_FALSE(failures.getLog().isEmpty());
  EXPECT_EQ(other.getRoot()->getChildEnd() - other.getRoot()->getChildBegin(), 2);

  const QString figurePath = FigTest::temporaryPath("plain_figure.fig");
  ASSERT_TRUE(Figure::saveFigure(figurePath, &figureTemplate, log));
  EXPECT_FALSE(other.load(figurePath, failures));
  EXPECT_EQ(other.getRoot()->getChildEnd() - other.getRoot()->getChildBegin(), 2);
  EXPECT_FALSE(FigureTemplate::canOpenFile(leadingBytes(figurePath)));

  EXPECT_FALSE(figureTemplate.save("/nonexistent-directory/x.fig", failures));
  EXPECT_TRUE(failures.getLog().contains("could not open output file '/nonexistent-directory/x.fig'"))
      << failures.getLog().toStdString();
}
