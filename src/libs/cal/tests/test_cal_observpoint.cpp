#include "KybCalibration.h"

#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

#include <gtest/gtest.h>

using Kyb::BaVec3d;
using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;
using Kyb::Cal::Calibration;
using Kyb::Cal::ObservPoint;

namespace
{
class CalObservPoints : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { Kyb::Cal::CalNS::ObservPointsTokenInterface::fillNameTable(); }

  Value value(const char* name, const IndexIdentifier& index,
              StageIdentifier stage = StageIdentifier(StageIdentifier::NO_STAGE)) const
  {
    return calibration.getObservPointTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
  }

  unsigned int indexCount() const { return calibration.getObservPointsScriptObject()->getIndexCount(); }

  Calibration calibration{QStringLiteral("c.cal")};
};
} // namespace

TEST(CalObservPoint, SetObservationStoresOnlySingleDirections)
{
  ObservPoint point;
  point.setObservation(ObservPoint::X, 5.0, 2.0);
  EXPECT_EQ(point.type, 1);
  EXPECT_EQ(point.coordinates.x, 5.0);
  EXPECT_EQ(point.weights.x, 2.0);
  point.setObservation(ObservPoint::Type_t(ObservPoint::Y | ObservPoint::Z), 7.0, 3.0);
  EXPECT_EQ(point.type, 7);
  EXPECT_TRUE(point.isY() && point.isZ());
  EXPECT_EQ(point.coordinates.y, 0.0);
  EXPECT_EQ(point.weights.z, 0.0);
}

TEST_F(CalObservPoints, IndicesFollowAscendingIds)
{
  for (int id : {7, 3, 5})
    calibration.createObservPoint(id, ObservPoint());
  EXPECT_EQ(indexCount(), 3u);
  EXPECT_EQ(calibration.getObservPointIdFromIndex(0), 3);
  EXPECT_EQ(calibration.getObservPointIndex(7), 2u);
  calibration.deleteObservPoint(42);
  EXPECT_EQ(indexCount(), 3u);
  calibration.deleteObservPoint(3);
  EXPECT_EQ(indexCount(), 2u);
  EXPECT_EQ(calibration.getObservPointIdFromIndex(0), 5);
}

TEST_F(CalObservPoints, ChangeIdKeepsTheRecord)
{
  calibration.createObservPoint(4,
                                ObservPoint(ObservPoint::Z, BaVec3d<double>(1, 2, 3), BaVec3d<double>(1, 1, 1), true));
  calibration.changeObservPointId(4, 40);
  EXPECT_FALSE(calibration.observPointExists(4));
  const ObservPoint& moved = calibration.getObservPoint(40);
  EXPECT_TRUE(moved.blocked);
  EXPECT_EQ(moved.coordinates.z, 3.0);
}

TEST_F(CalObservPoints, Tokens)
{
  ObservPoint all(ObservPoint::X | ObservPoint::Y | ObservPoint::Z, BaVec3d<double>(10, 20, 30),
                  BaVec3d<double>(1, 2, 3), false);
  all.deviation = BaVec3d<double>(0.3, 0.0, 0.4);
  calibration.createObservPoint(2, all);
  calibration.createObservPoint(9, ObservPoint(ObservPoint::Y, BaVec3d<double>(1, 2, 3), BaVec3d<double>(), true));
  calibration.createObservPoint(12, ObservPoint());

  const IndexIdentifier first(0);
  EXPECT_EQ(value("id", first).getInt(), 2);
  EXPECT_EQ(value("dir", first).getTranslatedString().getValue(), "xyz");
  EXPECT_EQ(value("status", first).getTranslatedString().getValue(), "used");
  EXPECT_DOUBLE_EQ(value("x", first).getDouble(), 9.7);
  EXPECT_DOUBLE_EQ(value("nz", first).getDouble(), 30.0);
  EXPECT_DOUBLE_EQ(value("d", first).getDouble(), 0.5);
  EXPECT_EQ(value("wy", first).getDouble(), 2.0);
  EXPECT_EQ(value("wy", first).getUnit(), nullptr);
  EXPECT_NE(value("dx", first).getUnit(), nullptr);

  EXPECT_EQ(value("dir", IndexIdentifier(1)).getTranslatedString().getValue(), "y");
  EXPECT_EQ(value("status", IndexIdentifier(1)).getTranslatedString().getValue(), "blocked");
  EXPECT_EQ(value("x", IndexIdentifier(1)).getDouble(), 1.0) << "unobserved directions show the nominal value";
  EXPECT_EQ(value("dir", IndexIdentifier(2)).getTranslatedString().getValue(), "none");

  EXPECT_EQ(value("nope", first), Value::UNKNOWN);
  EXPECT_EQ(value("x", first, StageIdentifier(0)), Value::INVALID);
  EXPECT_EQ(value("x", IndexIdentifier::NO_INDEX), Value::INVALID);
  EXPECT_EQ(value("x", IndexIdentifier(0, 0)), Value::INVALID);
  EXPECT_EQ(value("x", IndexIdentifier(3)), Value::INVALID);
}

TEST(CalObservPointTokens, ElementTokensCarryNoIndexFlag)
{
  std::vector<TokenInfo> tokens;
  ObservPoint::getAllElementTokens(&tokens);
  ASSERT_EQ(tokens.size(), 17u);
  EXPECT_EQ(tokens[0].token, QString::fromLatin1(TokenInfo::TOKEN_SELECTED));
  EXPECT_EQ(tokens[1].token, "1.0id");
  EXPECT_EQ(tokens[16].token, "1.2wz");
  for (const TokenInfo& token : tokens)
    EXPECT_FALSE(token.has_index) << token.token.toStdString();
}

TEST_F(CalObservPoints, Misuse)
{
  calibration.createObservPoint(1, ObservPoint());
  EXPECT_DEATH(calibration.createObservPoint(1, ObservPoint()),
               "Internal program error: Observation Point already exists");
  EXPECT_DEATH(calibration.changeObservPointId(2, 3), "Internal program error: point does not exist");
  EXPECT_DEATH(calibration.getObservPoint(2), "Internal program error: point does not exist");
  EXPECT_DEATH(calibration.getObservPointIdFromIndex(1), "Internal program error: point does not exist");
  EXPECT_DEATH(calibration.getObservPointIndex(2), "Internal program error: point does not exist");
}
