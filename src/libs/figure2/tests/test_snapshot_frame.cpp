#include "block_streams.h"
#include "fig_image.h"
#include "fig_snapshot_frame.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"

#include <gtest/gtest.h>

#include <memory>

using Kyb::Fig2::Element;
using Kyb::Fig2::SnapshotFrame;
using Kyb::Fig2::Testing::BlockStreams;

TEST(FigSnapshotFrame, MadeFromAnImageKeepsItsTokenWithAWhiteBackgroundSwitchedOff)
{
  Kyb::Fig2::Image image;
  image.setToken(QStringLiteral("camera"));
  image.setImageBackgroundColor(Kyb::Color(10, 20, 30));
  image.setUseImageBackgroundColor(true);
  const SnapshotFrame frame(image);
  EXPECT_EQ(frame.getType(), Element::SNAPSHOT_FRAME);
  EXPECT_EQ(frame.getToken(), QStringLiteral("camera"));
  EXPECT_EQ(frame.getImageBackgroundColor(), Kyb::Color(255, 255, 255));
  EXPECT_FALSE(frame.getUseImageBackgroundColor());
  EXPECT_TRUE(frame.getSnapshotSourceId().isEmpty());
}

TEST(FigSnapshotFrame, SourceIdIsTheTokenAndSurvivesParameterTexts)
{
  SnapshotFrame frame;
  frame.setSnapshotSourceId(QStringLiteral("view 1"));
  EXPECT_EQ(frame.getToken(), QStringLiteral("view 1"));
  QString text = frame.getParameterString();
  EXPECT_TRUE(text.contains(QStringLiteral("snapshot_source")));
  std::unique_ptr<Element> created(Element::create(Element::SNAPSHOT_FRAME));
  auto* read = dynamic_cast<SnapshotFrame*>(created.get());
  ASSERT_NE(read, nullptr);
  read->createFromParameterString(text);
  EXPECT_EQ(read->getSnapshotSourceId(), QStringLiteral("view 1"));
  EXPECT_EQ(read->getToken(), QStringLiteral("view 1"));
}

TEST(FigSnapshotFrame, StoredFramesLoadBackByBlockVersion)
{
  SnapshotFrame frame;
  frame.setSnapshotSourceId(QStringLiteral("view"));
  frame.setToken(QStringLiteral("token"));
  {
    BlockStreams streams;
    frame.save(streams.writer(), -1, -1);
    SnapshotFrame loaded;
    loaded.load(streams.reader(), -1, -1);
    EXPECT_EQ(loaded.getSnapshotSourceId(), QStringLiteral("view"));
    EXPECT_EQ(loaded.getToken(), QStringLiteral("token"));
  }
  for (const std::uint32_t version : {3u, 5u})
  {
    SCOPED_TRACE(version);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    frame.ImageBase::save(out, -1, -1);
    const QString id = QStringLiteral("old");
    out.beginBlock(1 + Kyb::IO::Stream::sizeOf(id) + 4 + 1, version);
    out.writeBool(false);
    out.writeString(id);
    out.writeColor(Kyb::Color(1, 2, 3));
    out.writeBool(true);
    out.endBlock();
    SnapshotFrame loaded;
    if (version == 5)
    {
      EXPECT_THROW(loaded.load(streams.reader(), -1, -1), Kyb::IO::StreamException);
      continue;
    }
    loaded.load(streams.reader(), -1, -1);
    EXPECT_EQ(loaded.getSnapshotSourceId(), id);
    EXPECT_EQ(loaded.getToken(), QStringLiteral("token"));
    EXPECT_EQ(loaded.getImageBackgroundColor(), Kyb::Color(1, 2, 3));
    EXPECT_TRUE(loaded.getUseImageBackgroundColor());
  }
}
