#include "leg_templates.h"
#include "leg_tolerance.h"

#include "legend_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>

using namespace Kyb::Legend2;
using Kyb::Color;
using LegendTest::Block;

namespace
{
const ToleranceData LIMITS(-1, 1, true);

ToleranceParams coloured()
{
  ToleranceParams params;
  for (TolerancePassType_t type : ToleranceParams::getAllTolerancePassTypes())
  {
    const auto level = std::uint8_t(10 * type);
    params.setColor(type, Color(level, 0, 0), type != TOL_NO_VALUE);
    params.setLabelColor(type, Color(0, level, 0));
    params.setText(type, QStringLiteral("text %1").arg(type));
    params.setLabelText(type, QStringLiteral("label %1").arg(type));
  }
  return params;
}
} // namespace

TEST(ToleranceParams, Defaults)
{
  const ToleranceParams params;
  EXPECT_EQ(params.getColor(TOL_POS_WARN), Color(0, 0, 0));
  EXPECT_TRUE(params.isColorValid(TOL_NEG_EXTREMA));
  EXPECT_EQ(params.getText(TOL_UNUSED), QString());
  EXPECT_EQ(params.getTitle(), QStringLiteral("tol. #keep translation short"));
  EXPECT_EQ(params.getPassTypesForDrawing(),
            (std::vector<TolerancePassType_t>{TOL_POS_PASS, TOL_POS_WARN, TOL_POS_FAILED, TOL_POS_EXTREMA}));
  EXPECT_EQ(params.getEstimatedMemorySize(), 33u);
  EXPECT_EQ(ToleranceParams::getTolerancePassToken(TOL_NO_VALUE), QStringLiteral("novalue"));
  EXPECT_EQ(ToleranceParams::getTolerancePassToken(TolerancePassType_t(12)), QStringLiteral("novalue"));
  EXPECT_EQ(ToleranceParams::getTolerancePassName(TolerancePassType_t(12)), QStringLiteral("none"));
  EXPECT_EQ(ToleranceParams::getPositivePassType(TOL_NEG_FAILED), TOL_POS_FAILED);
}

TEST(ToleranceParams, LevelsAndDrawingList)
{
  ToleranceParams params;
  params.setWarningLevel(1.2);
  EXPECT_EQ(params.getWarningLevel(), 1.0);
  params.setWarningLevel(-0.1);
  EXPECT_EQ(params.getWarningLevel(), 0.0);
  params.setExtremaLevel(0.5);
  EXPECT_EQ(params.getExtremaLevel(), 1.0);
  params.setExtremaLevel(3);
  EXPECT_EQ(params.getExtremaLevel(), 3.0);

  params.setNegativeLinked(false);
  EXPECT_EQ(params.getPassTypesForDrawing(),
            (std::vector<TolerancePassType_t>{TOL_NEG_EXTREMA, TOL_NEG_FAILED, TOL_NEG_WARN, TOL_NEG_PASS, TOL_POS_PASS,
                                              TOL_POS_WARN, TOL_POS_FAILED, TOL_POS_EXTREMA}));
  params.setWarningLevelUsed(false);
  params.setExtremaLevelUsed(false);
  EXPECT_EQ(params.getPassTypesForDrawing(),
            (std::vector<TolerancePassType_t>{TOL_NEG_FAILED, TOL_NEG_PASS, TOL_POS_PASS, TOL_POS_FAILED}));
  params.setText(TOL_NEG_PASS, QStringLiteral("ok-"));
  EXPECT_EQ(params.getStringsForDrawing()[1], QStringLiteral("ok-"));
}

TEST(ToleranceParams, Classification)
{
  struct Case
  {
    double value;
    TolerancePassType_t type;
    bool warningUsed = true;
    bool extremaUsed = true;
  };
  const std::vector<Case> cases = {
      {0, TOL_POS_PASS},
      {0.75, TOL_POS_PASS},
      {0.76, TOL_POS_WARN},
      {1.0, TOL_POS_WARN},
      {1.2, TOL_POS_FAILED},
      {1.5, TOL_POS_FAILED},
      {1.6, TOL_POS_EXTREMA},
      {-0.8, TOL_NEG_WARN},
      {-2, TOL_NEG_EXTREMA},
      {-0.75, TOL_NEG_PASS},
      {0.9, TOL_POS_PASS, false},
      {1.6, TOL_POS_FAILED, true, false},
      {std::nan(""), TOL_NEG_EXTREMA},
      {std::nan(""), TOL_NEG_FAILED, true, false},
      {UNCOMPUTED_VALUE, TOL_NO_VALUE},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.value);
    ToleranceParams params;
    params.setWarningLevelUsed(c.warningUsed);
    params.setExtremaLevelUsed(c.extremaUsed);
    EXPECT_EQ(params.testTolerance(LIMITS, c.value, nullptr), c.type);
    EXPECT_EQ(params.testTolerance(ToleranceData(1, -1, true), c.value, nullptr), c.type);
  }

  const ToleranceParams params;
  double ratio = 0;
  EXPECT_EQ(params.testTolerance(LIMITS, 1.6, &ratio), TOL_POS_EXTREMA);
  EXPECT_DOUBLE_EQ(ratio, 1.6);
  params.testTolerance(LIMITS, 0, &ratio);
  EXPECT_EQ(ratio, 0.0);
  EXPECT_EQ(params.testTolerance(ToleranceData(2, 2, true), 2, &ratio), TOL_POS_PASS);
  EXPECT_EQ(ratio, 0.0);
  EXPECT_EQ(params.testTolerance(ToleranceData(2, 2, true), 2.1, &ratio), TOL_POS_EXTREMA);
  EXPECT_EQ(ratio, DBL_MAX);
  EXPECT_EQ(params.testTolerance(ToleranceData(-1, 1, false), UNCOMPUTED_VALUE, &ratio), TOL_UNUSED);
  EXPECT_EQ(ratio, DBL_MAX);
  params.testTolerance(LIMITS, UNCOMPUTED_VALUE, &ratio);
  EXPECT_EQ(ratio, DBL_MAX);
}

TEST(ToleranceData, EqualityWithinOneUlp)
{
  EXPECT_EQ(ToleranceData(1, 2, true), ToleranceData(std::nextafter(1.0, 2.0), 2, true));
  EXPECT_NE(ToleranceData(1, 2, true), ToleranceData(std::nextafter(std::nextafter(1.0, 2.0), 2.0), 2, true));
  EXPECT_EQ(ToleranceData(0.0, 2, true), ToleranceData(-0.0, 2, true));
  EXPECT_NE(ToleranceData(1, 2, true), ToleranceData(1, 2, false));
  EXPECT_NE(ToleranceData(DBL_MAX, 2, true), ToleranceData(-DBL_MAX, 2, true));
}

TEST(ToleranceParams, EqualityAndEquivalence)
{
  const ToleranceParams base = coloured();
  ToleranceParams named = base;
  named.setTemplateName(QStringLiteral("x"));
  EXPECT_NE(named, base);
  EXPECT_TRUE(named.isEquivalent(base));
  ToleranceParams level = base;
  level.setWarningLevel(0.75 * (1 + 1e-13));
  EXPECT_EQ(level, base);
  ToleranceParams colour = base;
  colour.setLabelColor(TOL_NEG_WARN, Color(1, 1, 1));
  EXPECT_NE(colour, base);
  // A record that only holds the default equals a missing one.
  ToleranceParams explicitDefault;
  explicitDefault.setColor(TOL_POS_PASS, Color(0, 0, 0), true);
  EXPECT_EQ(explicitDefault, ToleranceParams());
}

TEST(ToleranceParameters, RoundTripAndErrors)
{
  const ToleranceParams source = coloured();
  QString text = source.getParameterString();
  ToleranceParams read;
  read.createFromParameterString(text);
  EXPECT_EQ(read, source);

  QString twice = QStringLiteral(", tolerance_types=['pos_pass', 'neg_pass', 'pos_pass']");
  EXPECT_EQ(LegendTest::paramError([&] { read.createFromParameterString(twice); }),
            QStringLiteral("Multiple Tolerance type 'pos_pass'"));
  QString unknown = QStringLiteral(", tolerance_types=['good']");
  EXPECT_EQ(LegendTest::paramError([&] { read.createFromParameterString(unknown); }),
            QStringLiteral("Unknown Tolerance type 'good'"));
  QString level = QStringLiteral(", warning_level=1.5");
  EXPECT_FALSE(LegendTest::paramError([&] { read.createFromParameterString(level); }).isEmpty());
}

TEST(ToleranceParameters, LegacyColours)
{
  ToleranceParams params = coloured();
  params.setNegativeLinked(false);
  QString text = QStringLiteral(", tolerance_colors=[zuv.Color (1, 0, 0, 255), zuv.Color (2, 0, 0, 255), zuv.Color "
                                "(3, 0, 0, 255), zuv.Color (4, 0, 0, 255), zuv.Color (5, 0, 0, 255)]");
  params.createFromParameterString(text);
  EXPECT_TRUE(params.areNegativeLinked());
  EXPECT_EQ(params.getColor(TOL_POS_FAILED), Color(3, 0, 0));
  EXPECT_EQ(params.getLabelColor(TOL_UNUSED), Color(5, 0, 0));
  EXPECT_TRUE(params.isColorValid(TOL_NO_VALUE));
  EXPECT_EQ(params.getColor(TOL_NEG_PASS), coloured().getColor(TOL_NEG_PASS));
}

TEST(ToleranceBlock, RoundTripAndOldVersions)
{
  ToleranceParams source = coloured();
  source.setTemplateName(QStringLiteral("t"));
  source.setExtremaLevelUsed(false);
  source.setColor(TolerancePassType_t(12), Color(9, 9, 9), true); // kept, never compared
  ToleranceParams read;
  LegendTest::blockRoundTrip(source, &read);
  EXPECT_EQ(read, source);
  EXPECT_EQ(read.getColor(TolerancePassType_t(12)), Color(9, 9, 9));

  Block v1(1);
  for (int i = 1; i <= 5; ++i)
    v1.color(Color(std::uint8_t(i), 0, 0));
  for (int i = 1; i <= 5; ++i)
    v1.text(QStringLiteral("t%1").arg(i));
  LegendTest::readStream(LegendTest::blocksBytes({v1}), [&](Kyb::IO::InStream* in) { read.load(in); });
  EXPECT_FALSE(read.isExtremaLevelUsed());
  EXPECT_EQ(read.getTitle(), QStringLiteral("tolerances"));
  EXPECT_EQ(read.getColor(TOL_NEG_WARN), Color(2, 0, 0));
  EXPECT_EQ(read.getColor(TOL_POS_WARN), Color(2, 0, 0));
  EXPECT_EQ(read.getLabelText(TOL_POS_FAILED), QStringLiteral("t3"));
  EXPECT_EQ(read.getText(TOL_UNUSED), QStringLiteral("t5"));

  for (std::uint32_t version : {2u, 3u})
  {
    Block block(version);
    block.text(QStringLiteral("tpl"));
    if (version == 3)
      block.text(QStringLiteral("title"));
    block.boolean(false).boolean(true).boolean(false).real(2.0).real(0.5).uint(1);
    block.uint(TOL_POS_WARN).color(Color(7, 0, 0)).boolean(false).color(Color(8, 0, 0)).text("w").text("lw");
    ToleranceParams params;
    params.setExtremaLevelUsed(false);
    LegendTest::readStream(LegendTest::blocksBytes({block}), [&](Kyb::IO::InStream* in) { params.load(in); });
    EXPECT_TRUE(params.isExtremaLevelUsed());
    EXPECT_EQ(params.getTitle(), version == 3 ? QStringLiteral("title") : QStringLiteral("tolerances"));
    EXPECT_EQ(params.getWarningLevel(), 2.0); // stored levels are not limited
    EXPECT_FALSE(params.isColorValid(TOL_POS_WARN));
  }

  ToleranceParams kept = coloured();
  LegendTest::readStream(LegendTest::blocksBytes({Block(5)}), [&](Kyb::IO::InStream* in) {
    EXPECT_EQ(LegendTest::streamError([&] { kept.load(in); }), QStringLiteral("failed to load tolerance parameters"));
  });
  EXPECT_EQ(kept.getTitle(), QStringLiteral("tolerances"));
  Block huge(4);
  huge.text(QString()).text(QString()).boolean(true).boolean(true).boolean(true).real(0.5).real(2).boolean(true);
  huge.boolean(true).uint(0x7FFFFFFFu);
  kept = coloured();
  LegendTest::readStream(LegendTest::blocksBytes({huge}), [&](Kyb::IO::InStream* in) {
    EXPECT_FALSE(LegendTest::streamError([&] { kept.load(in); }).isEmpty());
  });
  EXPECT_EQ(kept, coloured());
}

TEST(ToleranceDataBlock, CurrentAndOldVersion)
{
  const ToleranceData source(-0.5, 0.25, true);
  const std::string bytes = LegendTest::streamBytes([&](Kyb::IO::OutStream* out) { source.saveStream(out); });
  LegendTest::readStream(bytes, [&](Kyb::IO::InStream* in) {
    in->openBlock();
    EXPECT_EQ(in->getBlockSize(), 17u);
    in->closeBlock();
  });
  ToleranceData read;
  LegendTest::readStream(bytes, [&](Kyb::IO::InStream* in) { read.loadStream(in); });
  EXPECT_EQ(read, source);
  LegendTest::readStream(LegendTest::blocksBytes({Block(1).real(-2).real(3).real(99).boolean(true).boolean(false)}),
                         [&](Kyb::IO::InStream* in) { read.loadStream(in); });
  EXPECT_EQ(read, ToleranceData(-2, 3, true));
  LegendTest::readStream(LegendTest::blocksBytes({Block(3)}), [&](Kyb::IO::InStream* in) {
    EXPECT_EQ(LegendTest::streamError([&] { read.loadStream(in); }), QStringLiteral("failed to load tolerance data"));
  });
}

TEST(ToleranceText, RoundTripOldVersionsAndFailures)
{
  ToleranceParams source = coloured();
  source.setWarningLevel(0.123456789);
  source.setTitle(QStringLiteral("my title"));
  std::ostringstream out;
  out << source;
  EXPECT_EQ(out.str().rfind("4 \\ my\\_title 1 1 1 0.123456789 1.5 1 1 10 ", 0), 0u) << out.str();
  EXPECT_NE(out.str().back(), ' ');
  ToleranceParams read;
  std::istringstream in(out.str());
  in >> read;
  EXPECT_EQ(read, source);

  std::istringstream v2("2 tpl 1 1 1 3 0.5 1 0 1 2 3 255 1 4 5 6 255 a b");
  v2 >> read;
  ASSERT_FALSE(v2.fail());
  EXPECT_FALSE(read.isExtremaLevelUsed());
  EXPECT_EQ(read.getWarningLevel(), 1.0);
  EXPECT_EQ(read.getExtremaLevel(), 1.0);
  EXPECT_EQ(read.getTitle(), QStringLiteral("tolerances"));
  EXPECT_EQ(read.getLabelText(TOL_POS_PASS), QStringLiteral("b"));

  std::istringstream v3("3 tpl ttl 1 1 1 0.5 2 0");
  v3 >> read;
  EXPECT_TRUE(read.isExtremaLevelUsed());
  EXPECT_EQ(read.getTitle(), QStringLiteral("ttl"));

  std::istringstream v1("1 1 0 0 255 2 0 0 255 3 0 0 255 4 0 0 255 5 0 0 255 a b c d e");
  v1 >> read;
  EXPECT_FALSE(read.isExtremaLevelUsed());
  EXPECT_EQ(read.getColor(TOL_POS_PASS), Color(1, 0, 0));
  EXPECT_EQ(read.getText(TOL_UNUSED), QStringLiteral("e"));

  const ToleranceParams before = read;
  for (const char* text : {"5 x", "4 \\ t 1 1 1 0.5 2 1 1 4294967295 1 1 2 3 255 1 4 5 6 255 a"})
  {
    SCOPED_TRACE(text);
    std::istringstream bad(text);
    bad >> read;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(read, before);
  }

  std::ostringstream dataOut;
  dataOut << ToleranceData(-0.1, 0.3, true);
  EXPECT_EQ(dataOut.str(), "2 -0.1 0.3 1 ");
  ToleranceData data;
  std::istringstream dataIn("1 -1 2 9 1");
  dataIn >> data;
  EXPECT_EQ(data, ToleranceData(-1, 2, true));
}

TEST(ToleranceTemplates, SaveAndLoad)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("set.tol_params"));
  ToleranceParams first = coloured();
  first.setTemplateName(QStringLiteral("strict one"));
  ASSERT_TRUE(saveToleranceTemplates(file, {first, ToleranceParams()}));
  std::vector<ToleranceParams> read;
  ASSERT_TRUE(loadToleranceTemplates(file, &read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], first);
  EXPECT_EQ(read[1], ToleranceParams());
  EXPECT_FALSE(loadToleranceTemplates(dir.filePath(QStringLiteral("none.tol_params")), &read));
  EXPECT_EQ(read.size(), 2u);
}
