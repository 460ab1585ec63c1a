#include "cal_points_fixture.h"

#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

using namespace CalPointsTest;
using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;

namespace
{
class CalImageTokens : public CalibrationFixture
{
protected:
  static void SetUpTestSuite()
  {
    Kyb::Cal::CalNS::ImageTokenInterface::fillNameTable();
    Kyb::Cal::CalNS::ImagePointTokenInterface::fillNameTable();
  }

  Value value(const char* name, const IndexIdentifier& index = IndexIdentifier::NO_INDEX,
              StageIdentifier stage = StageIdentifier(StageIdentifier::NO_STAGE)) const
  {
    return image->getTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
  }

  Value pointValue(const char* name, const IndexIdentifier& index) const
  {
    return image->getPointsTokenInterface()->getValue(QString::fromUtf8(name), index,
                                                      StageIdentifier(StageIdentifier::NO_STAGE));
  }

  static QString key(const Value& v) { return v.getTranslatedString().getValue(); }
};
} // namespace

TEST_F(CalImageTokens, ImageValuesAndPointValuesThroughTheImage)
{
  for (int k = 0; k < 3; ++k)
    image->createPoint(k + 1, imagePoint(ImagePoint::CODED, 10.0 * k));
  image->setFileName(QStringLiteral("shot.tif"));
  image->setPrjCenter(BaVec3d<double>(1, 2, 3));

  EXPECT_EQ(value("id").getInt(), int(normal->getImageId(image)));
  EXPECT_EQ(value("id", IndexIdentifier(2)).getInt(), 3);
  EXPECT_EQ(value("x", IndexIdentifier(2)).getDouble(), 20.0);
  EXPECT_EQ(value("fn").getString(), QStringLiteral("shot.tif"));
  EXPECT_EQ(value("camera_id").getString(), QString::number(calibration.getCameraId(normal)));
  EXPECT_EQ(value("num_pts").getInt(), 3);
  EXPECT_EQ(value("pcy").getDouble(), 2.0);
  EXPECT_EQ(value("fn", IndexIdentifier(0)), Value::INVALID);
  EXPECT_EQ(value("fn", IndexIdentifier::NO_INDEX, StageIdentifier(0)), Value::INVALID);
  EXPECT_EQ(value("nothing"), Value::UNKNOWN);
  EXPECT_EQ(value("x"), Value::INVALID) << "point tokens need an index";
}

TEST_F(CalImageTokens, StatusOfTheImage)
{
  EXPECT_EQ(value("st").getString(), QString());
  normal->setBlocked(true);
  EXPECT_EQ(key(value("st")), "blocked");
  image->setDisabled(true);
  EXPECT_EQ(key(value("st")), "disabled");
}

TEST_F(CalImageTokens, StatisticsNeedIdentifiedPoints)
{
  image->createPoint(imagePoint(ImagePoint::CODED));
  image->createPoint(imagePoint(ImagePoint::UNCODED));
  EXPECT_EQ(value("dev"), Value::INVALID);
  EXPECT_EQ(value("min_dev_x"), Value::INVALID);
  EXPECT_EQ(value("num_unident").getInt(), 2);

  const struct
  {
    int id;
    double dx, dy;
  } points[] = {{1, -3.0, 4.0}, {2, 1.0, -1.0}, {3, 3.0, 0.5}};
  for (const auto& p : points)
  {
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), p.id);
    ImagePoint point = imagePoint(ImagePoint::CODED);
    point.deviation = BaVec2d<double>(p.dx, p.dy);
    image->createPoint(p.id, point);
  }
  ImagePoint matching = imagePoint(ImagePoint::MATCHING_FEATURE);
  matching.deviation = BaVec2d<double>(100.0, 100.0);
  calibration.createObjectPoint(objectPoint(ObjectPoint::GRAY_MATCHING_POINT), 4);
  image->createPoint(4, matching);

  EXPECT_EQ(value("num_ident").getInt(), 4);
  EXPECT_EQ(value("num_feature").getInt(), 1);
  EXPECT_DOUBLE_EQ(value("max_dev").getDouble(), 5.0);
  EXPECT_DOUBLE_EQ(value("dev_x").getDouble(), 7.0 / 3.0);
  EXPECT_EQ(value("max_dev_x").getDouble(), -3.0) << "the first of equal magnitudes, with its sign";
  EXPECT_EQ(value("min_dev_x").getDouble(), 1.0);
  EXPECT_EQ(value("min_dev_y").getDouble(), 0.5);
  EXPECT_EQ(value("max_dev_y").getDouble(), 4.0);
}

TEST_F(CalImageTokens, PointTypeAndStatusTexts)
{
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 1);
  const struct
  {
    int id;
    bool blocked, outlier, pass;
    const char* status;
  } cases[] = {{1, true, true, false, "blocked"},
               {-5, false, true, false, "unidentifier"},
               {1, false, false, false, "identifier"},
               {1, false, false, true, "feature pass point"},
               {1, false, true, true, "feature pass point outlier"},
               {1, false, true, false, "outlier"}};
  for (const auto& c : cases)
  {
    ImagePoint point = imagePoint(ImagePoint::LINE_FEATURE);
    point.blocked = c.blocked;
    point.outlier = c.outlier;
    point.featurePassPoint = c.pass;
    image->createPoint(c.id, point);
    EXPECT_EQ(key(pointValue("st", IndexIdentifier(0))), c.status);
    EXPECT_EQ(key(pointValue("t", IndexIdentifier(0))), "line feature");
    image->deletePoint(c.id);
  }
  image->createPoint(9, imagePoint(ImagePoint::Type_t(7)));
  EXPECT_EQ(pointValue("t", IndexIdentifier(0)), Value::INVALID);
  EXPECT_EQ(pointValue("d", IndexIdentifier(0)), Value::INVALID) << "no object point 9";
  EXPECT_EQ(pointValue("t", IndexIdentifier(1)), Value::INVALID);
  EXPECT_EQ(pointValue("t", IndexIdentifier::NO_INDEX), Value::INVALID);
  EXPECT_EQ(pointValue("nothing", IndexIdentifier(0)), Value::UNKNOWN);
}

TEST_F(CalImageTokens, TokenLists)
{
  std::vector<TokenInfo> imageTokens;
  image->getTokenInterface()->getTokens(&imageTokens);
  std::vector<TokenInfo> pointTokens;
  image->getPointsTokenInterface()->getTokens(&pointTokens);
  ASSERT_EQ(pointTokens.size(), 13u);
  ASSERT_EQ(imageTokens.size(), 35u + 10u);
  EXPECT_EQ(imageTokens[1].token, "1.0id");
  EXPECT_FALSE(imageTokens[1].has_index);
  EXPECT_EQ(imageTokens[35].token, "t");
  EXPECT_TRUE(imageTokens[35].has_index);
  EXPECT_EQ(imageTokens.back().token, "a");
  for (const TokenInfo& token : pointTokens)
    EXPECT_TRUE(token.has_index) << token.token.toStdString();
}
