#include "fake_calculator.h"
#include "fake_value_tokens.h"
#include "fig_figure.h"
#include "fig_import_hook.h"
#include "fig_label.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_text_tools.h"
#include "recording_painter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

using namespace Kyb::Fig2;

namespace
{
// Exposes what a label computed, for the tests.
class OpenLabel : public Label
{
public:
  using LabelBase::getResolvedText;
  using LabelBase::getResolvedTextSize;
  using LabelBase::getTextCacheId;
  void compute(const FigureTokenInterface* tokens) { computeDynamicData(Kyb::StageIdentifier(), tokens); }
};

class FigLabel : public ::testing::Test
{
protected:
  FigLabel() { m_tokens.setValue("x", Kyb::Value(2.5, nullptr)); }

  QString resolve(const QString& text)
  {
    OpenLabel label;
    label.setText(text);
    label.compute(&m_tokens);
    return label.getResolvedText();
  }

  Testing::FakeCalculator m_calculator{{10.0, 4.0}};
  Testing::FakeValueTokens m_tokens;
};

std::string writeBlocks(const std::function<void(Kyb::IO::OutStream&)>& write)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
  write(out);
  out.close();
  return bytes.str();
}
} // namespace

TEST_F(FigLabel, TokensBlanksAndDollarsInText)
{
  struct Case
  {
    const char* text;
    const char* resolved;
  };
  for (const Case& c :
       {Case{"a b", "a&nbsp;b"}, Case{"<font color=red>c</font>", "<font color=red>c</font>"}, Case{"1$$2", "1$2"},
        Case{"v=$x$", "v=2.500000"}, Case{"v=$.1x$", "v=2.5"}, Case{"$none$", "???"}, Case{"ab$<b>c d", "ab<>"}})
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(resolve(c.text), c.resolved);
  }
  m_tokens.setValue("s", Kyb::Value(QStringLiteral("a<b&c")));
  EXPECT_EQ(resolve("$s$"), Kyb::tokenizeRT("a<b&c", true));
  EXPECT_NE(resolve("$s$"), "a<b&c");
}

TEST_F(FigLabel, ValidityFollowsTheModifiedCounters)
{
  OpenLabel label;
  label.setText("value $x$");
  label.compute(&m_tokens);
  EXPECT_TRUE(label.isDataValid(Kyb::StageIdentifier(), &m_tokens));
  EXPECT_TRUE(label.isTokenUsed("x"));
  m_tokens.touch("x");
  EXPECT_FALSE(label.isDataValid(Kyb::StageIdentifier(), &m_tokens));
  label.compute(&m_tokens);
  EXPECT_TRUE(label.isDataValid(Kyb::StageIdentifier(), &m_tokens));
}

TEST_F(FigLabel, TextIsMeasuredAndCachedOnlyWhenItChanges)
{
  OpenLabel label;
  label.setText("same");
  label.compute(&m_tokens);
  const int first = label.getTextCacheId();
  EXPECT_EQ(label.getResolvedTextSize(), Kyb::BaVec2d<double>(10, 4));
  m_calculator.setTextSize("same", {20, 8});
  label.compute(&m_tokens);
  EXPECT_EQ(label.getTextCacheId(), first);
  EXPECT_EQ(label.getResolvedTextSize(), Kyb::BaVec2d<double>(10, 4));
  label.setBorder(LineStyle(0.7, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  label.compute(&m_tokens);
  EXPECT_NE(label.getTextCacheId(), first);
  EXPECT_EQ(label.getResolvedTextSize(), Kyb::BaVec2d<double>(10, 4));
}

TEST_F(FigLabel, AutoSizeGrowsAroundTheCentredPivot)
{
  OpenLabel label;
  label.setPivotAlignmentX(Kyb::ALIGN_CENTER);
  label.setPivotAlignmentY(Kyb::ALIGN_CENTER);
  label.setOrigin({50, 50});
  label.setText("short");
  label.compute(&m_tokens);
  // The border width counts even when no border is drawn.
  const double frame = 2 * label.getMargin() + label.getBorder().getWidth();
  EXPECT_EQ(label.getSize(), Kyb::BaVec2d<double>(10 + frame, 4 + frame));
  m_calculator.setTextSize("longer", {30, 4});
  label.setText("longer");
  label.compute(&m_tokens);
  EXPECT_EQ(label.getSize().x, 30 + frame);
  EXPECT_EQ(label.getOrigin(), Kyb::BaVec2d<double>(50, 50));
}

TEST_F(FigLabel, ConnectorPointNeedsBothCoordinates)
{
  OpenLabel label;
  label.setOrigin({10, 10});
  label.setText("t");
  for (const auto& [point, drawn] :
       {std::pair{Kyb::BaVec2d<double>(-1, 40), false}, std::pair{Kyb::BaVec2d<double>(40, -1), false},
        std::pair{Kyb::BaVec2d<double>(40, 40), true}})
  {
    label.setConnectorPoint(point);
    label.compute(&m_tokens);
    Testing::RecordingPainter painter;
    label.drawConnectorLine(painter);
    EXPECT_EQ(!painter.getCalls().empty(), drawn);
    if (drawn)
    {
      ASSERT_EQ(painter.getCalls().size(), 2u);
      const auto& line = painter.getCalls()[0];
      EXPECT_NEAR((line.points[1] - point).length(), LabelBase::CONNECTOR_POINT_RADIUS, 1e-9);
      EXPECT_EQ(painter.getCalls()[1].name, "drawEllipse");
    }
  }
}

TEST_F(FigLabel, ConnectsOnlyToChartsAndImages)
{
  Label label;
  for (std::uint32_t type : {Element::LINE, Element::RECTANGLE, Element::LABEL, Element::GROUP})
  {
    std::unique_ptr<Element> target(Element::create(type));
    EXPECT_FALSE(label.canConnectTo(target.get(), QString())) << type;
  }
}

TEST_F(FigLabel, BlockRoundTripKeepsEveryField)
{
  Label label;
  label.setText("<html><body>$x$ mm</body></html>");
  label.setColorBarVisible(true);
  label.setTextAlignmentX(Kyb::ALIGN_END);
  label.setTextAlignmentY(Kyb::ALIGN_CENTER);
  label.setExpandWidth(true);
  label.setConnectorPoint({3, 4});
  label.setConnectorStyle(LineStyle(0.3, LineStyle::DASHED, Kyb::Color(1, 2, 3)));
  label.setTemplateName("template");
  std::stringstream bytes(writeBlocks([&](Kyb::IO::OutStream& out) { label.save(out, -1, -1); }));
  Kyb::IO::InStream in(&bytes);
  OpenLabel read;
  read.load(in, -1, -1);
  EXPECT_EQ(read.getText(), label.getText());
  EXPECT_TRUE(read.getColorBarVisible());
  EXPECT_EQ(read.getTextAlignmentX(), Kyb::ALIGN_END);
  EXPECT_EQ(read.getTextAlignmentY(), Kyb::ALIGN_CENTER);
  EXPECT_TRUE(read.getExpandWidth());
  EXPECT_EQ(read.getConnectorPoint(), Kyb::BaVec2d<double>(3, 4));
  EXPECT_EQ(read.getConnectorStyle(), label.getConnectorStyle());
  EXPECT_EQ(read.getTemplateName(), "template");
  EXPECT_TRUE(read.getResolvedText().isEmpty());
}

namespace
{
// A label block of an older version after the element base records.
std::string oldLabelBlock(std::uint32_t version, const QString& text)
{
  return writeBlocks([&](Kyb::IO::OutStream& out) {
    Label base;
    base.AreaBase::save(out, -1, -1);
    out.beginBlock(Kyb::IO::Stream::sizeOf(text) + 9 + (version >= 3 ? 1 : 0) + (version >= 5 ? 16 : 0) +
                       (version >= 7 ? Kyb::IO::Stream::sizeOf(QString()) : 0),
                   version);
    out.writeString(text);
    out.writeBool(false);
    out.writeUInt(0);
    out.writeUInt(0);
    if (version >= 3)
      out.writeBool(false);
    if (version >= 5)
    {
      out.writeDouble(-1);
      out.writeDouble(-1);
    }
    if (version >= 7)
      out.writeString(QString());
    out.endBlock();
    ColorBar().save(out);
    if (version >= 2)
      LineStyle().save(out);
  });
}
} // namespace

TEST_F(FigLabel, OldBlocksConvertTheirTexts)
{
  struct Case
  {
    std::uint32_t version;
    const char* stored;
    const char* loaded;
  };
  for (const Case& c : {Case{3, "<color red>r</color> a<b", "<span style=\"color:red\">r</span> a&lt;b"},
                        Case{3, "<html><body>x</body></html>", "x"}, Case{5, "<td>x</td>", "<td><p>x</p></td>"},
                        Case{6, "<td>x</td>", "<td>x</td>"}, Case{1, "plain", "plain"}})
  {
    SCOPED_TRACE(c.version);
    std::stringstream bytes(oldLabelBlock(c.version, c.stored));
    Kyb::IO::InStream in(&bytes);
    Label label;
    label.load(in, -1, -1);
    EXPECT_EQ(label.getText(), c.loaded);
    if (c.version == 1)
    {
      EXPECT_EQ(label.getConnectorStyle(), LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
    }
  }
}

TEST_F(FigLabel, ImportHooksRewriteLoadedTexts)
{
  struct Upper : ImportHook
  {
    QString convertLabelText(const Element*, const QString& text) const override { return text.toUpper(); }
  } hook;
  std::stringstream bytes(oldLabelBlock(7, "abc"));
  Kyb::IO::InStream in(&bytes);
  Label label;
  ImportHook::registerImportHook(&hook);
  EXPECT_NO_THROW(label.load(in, -1, -1));
  ImportHook::unregisterImportHook(&hook);
  EXPECT_EQ(label.getText(), "ABC");
}

TEST_F(FigLabel, TextFormRoundTrip)
{
  Label label;
  label.setText("a b $x$");
  label.setTemplateName("t n");
  label.setConnectorPoint({0.1, 1.0 / 3});
  std::stringstream text;
  label.saveToStream(text);
  Label read;
  read.loadFromStream(text);
  ASSERT_TRUE(text);
  EXPECT_EQ(read.getText(), label.getText());
  EXPECT_EQ(read.getTemplateName(), "t n");
  EXPECT_EQ(read.getConnectorPoint(), label.getConnectorPoint());
}

TEST_F(FigLabel, FigureUpdatesOnlyLabelsWhoseTokensChanged)
{
  Figure figure(&m_tokens);
  auto* a = new OpenLabel;
  a->setText("$x$");
  auto* b = new OpenLabel;
  b->setText("fixed");
  figure.getRoot()->addChild(a);
  figure.getRoot()->addChild(b);
  figure.update(Kyb::StageIdentifier(), false);
  const int before = b->getTextCacheId();
  m_tokens.setValue("x", Kyb::Value(7.0, nullptr));
  EXPECT_TRUE(figure.update(Kyb::StageIdentifier(), false));
  EXPECT_EQ(a->getResolvedText(), "7.000000");
  EXPECT_EQ(b->getTextCacheId(), before);
  EXPECT_FALSE(figure.update(Kyb::StageIdentifier(), false));
}
