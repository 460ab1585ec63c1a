#include "leg_color_map.h"

#include "legend_test_support.h"

#include "kyb_init.h"
#include "kyb_object.h"
#include "kyb_script_object.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_interface.h"
#include "token_value.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace Kyb::Legend2;
using Kyb::Color;

namespace
{
// The global colour state is process-wide: every test leaves it as it found it.
class GlobalColorState : public ::testing::Test
{
protected:
  void SetUp() override { m_saved = ColorMap::getToleranceParams(); }
  void TearDown() override
  {
    ColorMap::setToleranceParams(m_saved);
    ColorMap::setToleranceMode(false);
    ColorMap::clearHistogramData();
  }

private:
  ToleranceParams m_saved;
};

// Start-up happens once per process, so it runs in a child that reports by exit code.
template <typename Body>
void inStartedChild(Kyb::Application_t kind, bool withApplicationNode, Body body)
{
  QTemporaryDir root;
  EXPECT_EXIT(
      {
        ::setenv("KYB_CONSOLE", "tty", 1);
        ::setenv("KYB_CONFIG_DIR", (root.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        ::setenv("KYB", (root.path() + QStringLiteral("/software")).toLocal8Bit().constData(), 1);
        QStringList args = {QStringLiteral("test")};
        Kyb::KybInit::InitLibrary(kind, args);
        Kyb::KybInit::InitTranslator(QStringLiteral("en"));
        if (withApplicationNode)
          Kyb::Object::InitLibrary();
        ::_exit(body() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

QStringList systemTableNames()
{
  QStringList names;
  for (const LUT::LUTInfo& info : LUT::getSystemLUTs())
    names << info.name;
  return names;
}

Kyb::Value tokenValue(const QString& name, const Kyb::StageIdentifier& stage = Kyb::StageIdentifier::NO_STAGE)
{
  return ColorMap::getToleranceTokenInterface()->getValue(name, Kyb::IndexIdentifier::NO_INDEX, stage);
}
} // namespace

TEST_F(GlobalColorState, StateAfterLoading)
{
  EXPECT_FALSE(ColorMap::getToleranceMode());
  EXPECT_EQ(ColorMap::getToleranceTokenInterface(), nullptr);
  EXPECT_TRUE(LUT::getSystemLUTs().empty());
  EXPECT_EQ(ColorMap::getGlobalLegendParams(), Legend(&Kyb::uLength));
  EXPECT_EQ(ColorMap::getToleranceParams().getTitle(), QStringLiteral("undefined"));
  EXPECT_EQ(color_axis_x, Color(0, 255, 0));
  EXPECT_EQ(color_axis_z, Color(255, 0, 0));
  ColorMap::setToleranceMode(true);
  EXPECT_TRUE(ColorMap::getToleranceMode());
}

TEST_F(GlobalColorState, LabelTextsAndColoursFollowTheLinks)
{
  ToleranceParams params;
  params.setTextsLinked(false);
  params.setColorsLinked(true);
  params.setLabelText(TOL_POS_WARN, QStringLiteral("warn label"));
  params.setText(TOL_POS_WARN, QStringLiteral("warn"));
  params.setColor(TOL_POS_FAILED, Color(9, 9, 9), true);
  params.setLabelColor(TOL_POS_FAILED, Color(1, 1, 1));
  ColorMap::setToleranceParams(params);
  EXPECT_EQ(ColorMap::getToleranceLabelString(TOL_NEG_WARN), QStringLiteral("warn label"));
  EXPECT_EQ(ColorMap::getToleranceLabelColor(TOL_NEG_FAILED), Color(9, 9, 9));
  params.setNegativeLinked(false);
  ColorMap::setToleranceParams(params);
  EXPECT_EQ(ColorMap::getToleranceLabelString(TOL_NEG_WARN), QString());
  EXPECT_EQ(ColorMap::testTolerance(ToleranceData(-1, 1, true), -0.9, nullptr), TOL_NEG_WARN);
}

TEST_F(GlobalColorState, HistogramAssignedToItselfStays)
{
  HistogramData data;
  data.setData(0, 1, {1, 2, 3});
  ColorMap::setHistogramData(data);
  ColorMap::setHistogramData(ColorMap::getHistogramData());
  EXPECT_EQ(ColorMap::getHistogramData(), data);
  ColorMap::clearHistogramData();
  EXPECT_FALSE(ColorMap::getHistogramData().isValid());
}

TEST(LibraryStartDeathTest, SystemTablesFollowTheApplicationKind)
{
  struct Case
  {
    Kyb::Application_t kind;
    QStringList names;
  };
  const std::vector<Case> cases = {
      {Kyb::APP_DUNVEK,
       {"256_colors", "deform_256_colors", "8_colors", "5_colors", "deform_256_grays", "8_grays", "go_nogo"}},
      {Kyb::APP_VEXO, {"256_colors", "8_colors", "5_colors", "go_nogo"}},
      {Kyb::APP_MALVOR, {"256_colors", "8_colors", "5_colors", "256_grays", "8_grays", "go_nogo"}},
      {Kyb::APP_SERVER, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.kind));
    inStartedChild(c.kind, true, [&] {
      InitLibrary();
      return systemTableNames() == c.names && ColorMap::getToleranceTokenInterface() != nullptr;
    });
  }
}

TEST(LibraryStartDeathTest, WithoutApplicationNodeNoInterfaceIsKept)
{
  inStartedChild(Kyb::APP_VEXO, false, [] {
    InitLibrary();
    return ColorMap::getToleranceTokenInterface() == nullptr && systemTableNames().size() == 4;
  });
}

TEST(LibraryStartDeathTest, SecondStartIsAProgrammingError)
{
  QTemporaryDir root;
  EXPECT_DEATH(
      {
        ::setenv("KYB_CONSOLE", "tty", 1);
        ::setenv("KYB_CONFIG_DIR", root.path().toLocal8Bit().constData(), 1);
        QStringList args = {QStringLiteral("test")};
        Kyb::KybInit::InitLibrary(Kyb::APP_VEXO, args);
        Kyb::KybInit::InitTranslator(QStringLiteral("en"));
        Kyb::Object::InitLibrary();
        InitLibrary();
        InitLibrary();
      },
      "Internal program error: Multiple Initialization of Tolerance Interface");
}

TEST(ToleranceTokensDeathTest, TokensShowTheGlobalSettings)
{
  inStartedChild(Kyb::APP_VEXO, true, [] {
    InitLibrary();
    const Kyb::TokenInterface* tokens = ColorMap::getToleranceTokenInterface();
    std::vector<Kyb::TokenInfo> infos(1);
    tokens->getTokens(&infos);
    bool ok = infos.size() == 23 && infos[1].token == QStringLiteral("tol_pos_pass_text") &&
              infos[11].token == QStringLiteral("tol_pos_pass_color") &&
              infos[22].token == QStringLiteral("tol_extrema_level") && infos[22].type == Kyb::TokenInfo::TYPE_DOUBLE &&
              infos[1].category == Kyb::TokenInfo::CAT_TOLERANCE_INFO;

    ToleranceParams params;
    params.setText(TOL_POS_WARN, QStringLiteral("warn"));
    params.setColor(TOL_POS_FAILED, Color(0, 255, 10), true);
    params.setLabelColor(TOL_POS_PASS, Color(1, 2, 3));
    params.setLabelText(TOL_POS_PASS, QStringLiteral("pass label"));
    ColorMap::setToleranceParams(params);
    ok = ok && tokenValue(QStringLiteral("tol_neg_warn_text")) == Kyb::Value(QStringLiteral("warn"));
    ok = ok && tokenValue(QStringLiteral("tol_neg_fail_color")) == Kyb::Value(QStringLiteral("#00ff0a"));
    ok = ok && tokenValue(QStringLiteral("tol_unused_color")) == Kyb::Value(QStringLiteral("#000000"));
    ok = ok && tokenValue(QStringLiteral("tol_warning_level")) == Kyb::Value(75.0, nullptr);
    ok = ok && tokenValue(QStringLiteral("tol_warning_level"), Kyb::StageIdentifier(3)).getType() ==
                   Kyb::Value::INVALID.getType();
    ok = ok && tokenValue(QStringLiteral("tol_nothing")).getType() == Kyb::Value::UNKNOWN.getType();
    params.setColorsLinked(false);
    params.setTextsLinked(false);
    ColorMap::setToleranceParams(params);
    ok = ok && tokenValue(QStringLiteral("tol_pos_pass_color")) == Kyb::Value(QStringLiteral("#010203"));
    ok = ok && tokenValue(QStringLiteral("tol_pos_pass_text")) == Kyb::Value(QStringLiteral("pass label"));

    const Kyb::ChangeLog::Log log = tokens->getTokenChangeLog();
    ok = ok && std::distance(log.begin(), log.end()) == 5 &&
         log.begin()->getRelatedElement() == QStringLiteral("et_tol_good") &&
         log.begin()->getElement() == QStringLiteral("tol_pos_pass_text");
    return ok;
  });
}
