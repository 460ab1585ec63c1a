#include "KybCalibration.h"

#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using Kyb::BaVec3d;
using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;
using Kyb::Cal::Calibration;
using Kyb::Cal::ScaleBar;

namespace
{
ScaleBar* uncodedBar(unsigned int marks, QString name = QStringLiteral("bar"))
{
  return new ScaleBar(name, 1, 2, 5.0, 41.5, marks, 11.5, 20.0);
}

// Every pair (i, j) of the bar gets the value 10 * i + j + 1 and the weight i + j.
void fillPairs(ScaleBar& bar, unsigned int marks)
{
  for (unsigned int j = 1; j < marks; ++j)
    for (unsigned int i = 0; i < j; ++i)
    {
      bar.setValue(i, j, 10.0 * i + j + 1);
      bar.setWeight(i, j, i + j);
    }
}

class CalScaleBarTokens : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { Kyb::Cal::CalNS::ScaleBarTokenInterface::fillNameTable(); }

  static Value value(const ScaleBar& bar, const char* name, const IndexIdentifier& index = IndexIdentifier::NO_INDEX,
                     StageIdentifier stage = StageIdentifier(StageIdentifier::NO_STAGE))
  {
    return bar.getTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
  }

  static QString key(const Value& v) { return v.getTranslatedString().getValue(); }

  static std::vector<QString> keys(const ScaleBar& bar, bool* anyIndexed)
  {
    std::vector<TokenInfo> tokens;
    bar.getTokenInterface()->getTokens(&tokens);
    std::vector<QString> out;
    *anyIndexed = false;
    for (const TokenInfo& token : tokens)
    {
      out.push_back(token.token);
      *anyIndexed = *anyIndexed || token.has_index;
    }
    return out;
  }
};
} // namespace

TEST(CalScaleBar, DefaultBarIsABlockedCodedBarWithoutDistance)
{
  const ScaleBar bar;
  EXPECT_TRUE(bar.isBlocked());
  EXPECT_EQ(bar.getType(), ScaleBar::CODED);
  EXPECT_EQ(bar.getValue(), -1.0);
  EXPECT_EQ(bar.getWeight(), -1.0);
  EXPECT_EQ(bar.getError(), 0.0);
  EXPECT_EQ(bar.getNumberOfPoints(), 0u);
  EXPECT_EQ(bar.getCoded1(), -1);
  EXPECT_DOUBLE_EQ(bar.getSymUncodedDistance(), 41.5);
  EXPECT_EQ(bar.getNumberOfIdentifiedValues(), 0u);
  EXPECT_EQ(bar.getNumberOfVDIIndices(), 0u);
}

TEST(CalScaleBar, TemperatureCorrection)
{
  const ScaleBar bar(QStringLiteral("b"), 1, 2, 1000.0, 1.0, 11.5, 20.0);
  EXPECT_DOUBLE_EQ(bar.correctTemperature(1000.0, 30.0), 1000.115);
  EXPECT_DOUBLE_EQ(bar.correctTemperature(1000.0, 20.0), 1000.0);
  EXPECT_DOUBLE_EQ(bar.correctTemperature(500.0, 10.0), 500.0 - 10.0 * 500.0 * 11.5e-6);
}

TEST(CalScaleBar, TriangularTableHoldsEveryPairOnce)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(5));
  EXPECT_TRUE(bar->isBlocked());
  EXPECT_EQ(bar->getNumberOfPoints(), 5u);
  fillPairs(*bar, 5);
  for (unsigned int j = 1; j < 5; ++j)
    for (unsigned int i = 0; i < j; ++i)
    {
      EXPECT_EQ(bar->getValue(i, j), 10.0 * i + j + 1) << i << "," << j;
      EXPECT_EQ(bar->getValue(j, i), 10.0 * i + j + 1) << "pairs are unordered";
    }
  // The whole-bar entry is the pair of the first and the last mark.
  EXPECT_EQ(bar->getValue(), bar->getValue(0, 4));
  bar->setError(2, 3, 0.5);
  bar->setSelected(3, 1, true);
  EXPECT_EQ(bar->getError(3, 2), 0.5);
  EXPECT_TRUE(bar->isSelected(1, 3));
  bar->resetAllErrors();
  EXPECT_EQ(bar->getError(2, 3), 0.0);
}

TEST(CalScaleBar, CertifiedPairsInRowOrder)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(5));
  unsigned int i = 99, j = 99;
  EXPECT_FALSE(bar->getVDIIndex(0, &i, &j));
  EXPECT_EQ(bar->getNumberOfVDIIndices(), 0u);
  bar->setValue(1, 3, 30.0);
  bar->setWeight(1, 3, 1.0);
  bar->setValue(0, 4, 40.0);
  bar->setWeight(0, 4, 1.0);
  bar->setValue(0, 2, 20.0); // a value without weight is no certified distance
  EXPECT_EQ(bar->getNumberOfVDIIndices(), 2u);
  ASSERT_TRUE(bar->getVDIIndex(0, &i, &j));
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(0u, 4u));
  ASSERT_TRUE(bar->getVDIIndex(1, &i, &j));
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(1u, 3u));
  EXPECT_FALSE(bar->getVDIIndex(2, &i, &j));
}

TEST(CalScaleBar, PointPositionsNeverOverwriteCertifiedDistances)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(5));
  EXPECT_EQ(bar->getPointPos(0), 0.0);
  EXPECT_EQ(bar->getPointPos(3), std::numeric_limits<double>::max());
  bar->setPointPos(3, 250.0);
  EXPECT_EQ(bar->getPointPos(3), 250.0);
  bar->setWeight(0, 2, 1.0);
  bar->setValue(0, 2, 100.0);
  bar->setPointPos(2, 120.0);
  EXPECT_EQ(bar->getPointPos(2), 100.0);
}

TEST(CalScaleBar, IdentifiedMarks)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(5));
  unsigned int first = 77, last = 77;
  EXPECT_FALSE(bar->getOutermostValidPoints(&first, &last));
  bar->setId(2, 12);
  EXPECT_FALSE(bar->getOutermostValidPoints(&first, &last)) << "one mark is no span";
  EXPECT_EQ(first, 77u);
  bar->setId(1, 11);
  bar->setId(4, 14);
  ASSERT_TRUE(bar->getOutermostValidPoints(&first, &last));
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(last, 4u);
  EXPECT_EQ(bar->getNumberOfIdentifiedValues(), 3u);
}

TEST(CalScaleBar, SetNumberOfPointsKeepsThePairsAmongTheRemainingMarks)
{
  std::unique_ptr<ScaleBar> grown(uncodedBar(4));
  fillPairs(*grown, 4);
  grown->setBlocked(false);
  grown->setId(0, 5);
  grown->setNumberOfPoints(6);
  EXPECT_TRUE(grown->isBlocked());
  ASSERT_EQ(grown->getNumberOfPoints(), 6u);
  for (unsigned int k = 0; k < 6; ++k)
    EXPECT_EQ(grown->getId(k), -1);
  for (unsigned int j = 1; j < 6; ++j)
    for (unsigned int i = 0; i < j; ++i)
      if (j < 4)
        EXPECT_EQ(grown->getValue(i, j), 10.0 * i + j + 1) << i << "," << j;
      else
      {
        EXPECT_EQ(grown->getValue(i, j), -1.0) << i << "," << j;
        EXPECT_EQ(grown->getWeight(i, j), -1.0);
      }

  std::unique_ptr<ScaleBar> shrunk(uncodedBar(4));
  fillPairs(*shrunk, 4);
  shrunk->setNumberOfPoints(3);
  EXPECT_EQ(shrunk->getNumberOfPoints(), 3u);
  EXPECT_EQ(shrunk->getValue(0, 1), 2.0);
  EXPECT_EQ(shrunk->getValue(0, 2), 3.0);
  EXPECT_EQ(shrunk->getValue(1, 2), 13.0);
  EXPECT_EQ(shrunk->getValue(), 3.0);
}

TEST(CalScaleBar, SetTypeMovesTheWholeBarDistance)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(4));
  fillPairs(*bar, 4);
  bar->setError(0, 3, 0.25);
  bar->setSelected(0, 3, true);
  bar->setType(ScaleBar::CODED);
  EXPECT_EQ(bar->getType(), ScaleBar::CODED);
  EXPECT_EQ(bar->getNumberOfPoints(), 0u);
  EXPECT_EQ(bar->getValue(), 4.0);
  EXPECT_EQ(bar->getWeight(), 3.0);
  EXPECT_EQ(bar->getError(), 0.0);
  EXPECT_FALSE(bar->isSelected(0, 1));

  bar->setType(ScaleBar::UNCODED);
  EXPECT_EQ(bar->getType(), ScaleBar::UNCODED);
  ASSERT_EQ(bar->getNumberOfPoints(), 2u);
  EXPECT_EQ(bar->getId(0), -1);
  EXPECT_EQ(bar->getValue(), 4.0);
}

TEST(CalScaleBar, CopiesRememberTheirSourceAndStayUnlinked)
{
  Calibration calibration(QStringLiteral("c.cal"));
  ScaleBar* original = uncodedBar(3, QStringLiteral("one"));
  calibration.addScaleBar(original);
  original->setValue(0, 2, 700.0);

  ScaleBar copy(*original);
  EXPECT_EQ(copy.getCalibration(), nullptr);
  EXPECT_EQ(copy.getCopyFromScaleBar(), original);
  EXPECT_EQ(copy.getCopyFromSequence(), original->getCreationSequence());
  EXPECT_EQ(copy.getValue(), 700.0);
  EXPECT_NE(copy.getScriptObject(), original->getScriptObject());

  ScaleBar* target = new ScaleBar();
  calibration.addScaleBar(target);
  *target = copy;
  EXPECT_EQ(target->getCalibration(), &calibration);
  EXPECT_EQ(target->getName(), QStringLiteral("one"));
  EXPECT_EQ(target->getScriptObject()->getName(), QStringLiteral("one"));
  EXPECT_EQ(target->getCopyFromScaleBar(), &copy);
  EXPECT_EQ(target->getValue(), 700.0);
}

TEST(CalScaleBar, LinkWithTheCalibration)
{
  Calibration calibration(QStringLiteral("c.cal"));
  auto* bar = new ScaleBar();
  bar->setCalibration(&calibration);
  EXPECT_TRUE(calibration.scaleBarExists(bar));
  EXPECT_EQ(bar->getCalibration(), &calibration);
  EXPECT_EQ(bar->getScriptObject()->getParent(), calibration.getScaleBarsScriptObject());
  bar->setCalibration(&calibration);
  EXPECT_EQ(calibration.numberOfScaleBars(), 1u);

  std::unique_ptr<ScaleBar> released(calibration.releaseScaleBar(bar));
  EXPECT_EQ(released->getCalibration(), nullptr);
  EXPECT_EQ(released->getScriptObject()->getParent(), nullptr);
  EXPECT_EQ(calibration.numberOfScaleBars(), 0u);

  calibration.addScaleBar(released.get());
  released.reset();
  EXPECT_EQ(calibration.numberOfScaleBars(), 0u) << "a deleted bar leaves its calibration";

  auto* unlinked = new ScaleBar();
  calibration.addScaleBar(unlinked);
  unlinked->removeCalibration();
  EXPECT_FALSE(calibration.scaleBarExists(unlinked));
  delete unlinked;
}

TEST(CalScaleBar, BlockInvalidScaleBars)
{
  Calibration calibration(QStringLiteral("c.cal"));
  for (int id : {1, 2, 7})
    calibration.createObjectPoint(BaVec3d<double>(id, 0.0, 0.0), false, id);
  auto* good = new ScaleBar(QStringLiteral("good"), 1, 2, 100.0, 1.0, 0.0, 20.0);
  auto* missingCode = new ScaleBar(QStringLiteral("missing"), 1, 3, 100.0, 1.0, 0.0, 20.0);
  auto* uncoded = uncodedBar(3);
  uncoded->setBlocked(false);
  uncoded->setId(0, 7);
  calibration.addScaleBar(good);
  calibration.addScaleBar(missingCode);
  calibration.addScaleBar(uncoded);
  EXPECT_EQ(calibration.blockInvalidScaleBars(), 1u);
  EXPECT_FALSE(good->isBlocked());
  EXPECT_TRUE(missingCode->isBlocked());
  EXPECT_FALSE(uncoded->isBlocked());
  EXPECT_EQ(calibration.blockInvalidScaleBars(), 0u) << "blocked bars are not counted again";

  uncoded->setId(2, 8);
  EXPECT_EQ(calibration.blockInvalidScaleBars(), 1u);
  EXPECT_TRUE(uncoded->isBlocked());
}

using CalScaleBarDeath = ::testing::Test;

TEST(CalScaleBarDeath, Misuse)
{
  EXPECT_DEATH(uncodedBar(1), "Internal program error: Unkodierte Ma.*e m.*ssen min. 2 Punkte haben");
  ScaleBar coded;
  EXPECT_DEATH(coded.setNumberOfPoints(3), "Internal program error: Es gibt genau 2 Punkte und die sind kodiert!");
  std::unique_ptr<ScaleBar> bar(uncodedBar(3));
  EXPECT_DEATH(bar->setNumberOfPoints(1), "Internal program error: mindestens 2 unkodierte Punkte n.*tig");
  EXPECT_DEATH(bar->setPointPos(0, 1.0), "Internal program error: Punkt 0 ist immer an Position 0");
  EXPECT_DEATH(bar->getValue(1, 1), "Internal program error: bad scale bar index");
  EXPECT_DEATH(bar->getValue(0, 3), "Internal program error: bad scale bar index");
  EXPECT_DEATH(bar->setCalibration(nullptr),
               "Internal program error: Zeropointer for cal. Use removeCalibration instead");
  Calibration first(QStringLiteral("a.cal"));
  Calibration second(QStringLiteral("b.cal"));
  first.addScaleBar(bar.get());
  EXPECT_DEATH(bar->setCalibration(&second), "Internal program error: cal is already set");
  first.releaseScaleBar(bar.get());
}

// ---------------------------------------------------------------------------
TEST_F(CalScaleBarTokens, DefaultBar)
{
  const ScaleBar bar;
  EXPECT_EQ(key(value(bar, "t")), "coded");
  EXPECT_EQ(key(value(bar, "status")), "blocked");
  EXPECT_EQ(value(bar, "nl").getDouble(), -1.0);
  EXPECT_EQ(value(bar, "unknown"), Value::UNKNOWN);
  EXPECT_EQ(value(bar, "nl", IndexIdentifier::NO_INDEX, StageIdentifier(0)), Value::INVALID);
  EXPECT_EQ(value(bar, "hc"), Value::INVALID) << "coded bars have no coded height";
  EXPECT_EQ(value(bar, "uid1"), Value::INVALID);
  EXPECT_EQ(value(bar, "cl"), Value::INVALID) << "no calibration, no measurement temperature";
}

TEST_F(CalScaleBarTokens, SymmetricTwoMarkBarIsAnsweredAsAWhole)
{
  std::unique_ptr<ScaleBar> bar(uncodedBar(2));
  bar->setValue(800.0);
  bar->setWeight(2.0);
  bar->setId(0, 31);
  bool indexed = true;
  const std::vector<QString> listed = keys(*bar, &indexed);
  EXPECT_FALSE(indexed);
  EXPECT_EQ(listed.front(), QString::fromLatin1(TokenInfo::TOKEN_SELECTED));
  const std::vector<QString> expected = {
      "selected",   "n",         "t",          "status", "1.0cid1",     "1.0cid2", "1.0uid1", "1.0uid2", "<pdp=+2>nl",
      "<pdp=+2>cl", "<pdp=+2>l", "<pdp=+2>dl", "1.4w",   "temperature", "1.2ec",   "dc",      "hc"};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(value(*bar, "nl").getDouble(), 800.0);
  EXPECT_EQ(value(*bar, "uid1").getInt(), 31);
  EXPECT_EQ(value(*bar, "dc").getDouble(), 41.5);
  EXPECT_EQ(value(*bar, "pc1"), Value::INVALID);
  EXPECT_EQ(value(*bar, "nl", IndexIdentifier(0)), Value::INVALID);
  EXPECT_EQ(key(value(*bar, "t")), "uncoded");
}

TEST_F(CalScaleBarTokens, BarWithDistanceTableAnswersPerCertifiedPair)
{
  Calibration calibration(QStringLiteral("c.cal"));
  calibration.setMeasurementTemperature(30.0);
  calibration.createObjectPoint(BaVec3d<double>(0.0, 0.0, 0.0), false, 40);
  calibration.createObjectPoint(BaVec3d<double>(3.0, 4.0, 0.0), false, 41);
  ScaleBar* bar = uncodedBar(2);
  calibration.addScaleBar(bar);
  bar->setCodedPositions(10.0, 90.0);
  bar->setValue(0, 1, 1000.0);
  bar->setWeight(0, 1, 3.0);
  bar->setId(0, 40);
  bar->setId(1, 41);

  bool indexed = false;
  const std::vector<QString> listed = keys(*bar, &indexed);
  EXPECT_TRUE(indexed);
  const std::vector<QString> expected = {"selected",      "n",          "status",    "1.0cid1",    "1.0cid2",
                                         "temperature",   "1.2ec",      "pc1",       "pc2",        "hc",
                                         "1.0num_points", "1.0pos1",    "1.0id1",    "1.0pos2",    "1.0id2",
                                         "<pdp=+2>nl",    "<pdp=+2>cl", "<pdp=+2>l", "<pdp=+2>dl", "1.4w"};
  EXPECT_EQ(listed, expected);

  EXPECT_EQ(value(*bar, "pc1").getDouble(), 10.0);
  EXPECT_EQ(value(*bar, "pc2").getDouble(), 90.0);
  EXPECT_EQ(value(*bar, "num_points").getInt(), 2);
  EXPECT_EQ(value(*bar, "nl"), Value::INVALID) << "whole-bar distances only without a table";
  EXPECT_EQ(value(*bar, "nl", IndexIdentifier(0)).getDouble(), 1000.0);
  EXPECT_DOUBLE_EQ(value(*bar, "cl", IndexIdentifier(0)).getDouble(), 1000.115);
  EXPECT_DOUBLE_EQ(value(*bar, "l", IndexIdentifier(0)).getDouble(), 5.0);
  EXPECT_EQ(value(*bar, "w", IndexIdentifier(0)).getDouble(), 3.0);
  EXPECT_EQ(value(*bar, "id2", IndexIdentifier(0)).getInt(), 41);
  EXPECT_EQ(value(*bar, "pos2", IndexIdentifier(0)).getInt(), 1);
  EXPECT_EQ(value(*bar, "nl", IndexIdentifier(1)), Value::INVALID) << "only one certified pair";
  EXPECT_EQ(value(*bar, "nl", IndexIdentifier(0, 0)), Value::INVALID);
  EXPECT_EQ(value(*bar, "cid1", IndexIdentifier(0)), Value::INVALID);

  bar->setId(1, 99);
  EXPECT_EQ(value(*bar, "l", IndexIdentifier(0)), Value::INVALID) << "no object point 99";
}

TEST_F(CalScaleBarTokens, CodedBarLengthNeedsBothObjectPoints)
{
  Calibration calibration(QStringLiteral("c.cal"));
  auto* bar = new ScaleBar(QStringLiteral("coded"), 1, 2, 100.0, 1.0, 0.0, 20.0);
  calibration.addScaleBar(bar);
  EXPECT_EQ(value(*bar, "l"), Value::INVALID);
  calibration.createObjectPoint(BaVec3d<double>(0.0, 0.0, 0.0), false, 1);
  calibration.createObjectPoint(BaVec3d<double>(0.0, 0.0, 99.5), false, 2);
  EXPECT_DOUBLE_EQ(value(*bar, "l").getDouble(), 99.5);
  EXPECT_EQ(value(*bar, "cid2").getInt(), 2);
}
