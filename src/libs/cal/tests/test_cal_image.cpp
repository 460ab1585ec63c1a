#include "cal_points_fixture.h"

#include "Ellipse.h"
#include "Line3d.h"

#include <vector>

using namespace CalPointsTest;
using Kyb::Ellipse;
using Kyb::IndexIdentifier;

namespace
{
using CalImage = CalibrationFixture;

std::vector<int> idsByIndex(const Image& image)
{
  std::vector<int> ids;
  for (unsigned int i = 0; i < image.numberOfPoints(); ++i)
    ids.push_back(image.getPointIdFromIndex(i));
  return ids;
}
} // namespace

TEST(CalImagePoint, IdentifiedByTypeAndId)
{
  const struct
  {
    ImagePoint::Type_t type;
    bool atMinus3;
    bool atZero;
  } cases[] = {{ImagePoint::CODED, true, true},
               {ImagePoint::UNCODED, true, true},
               {ImagePoint::ELLIPSE_FEATURE, false, true},
               {ImagePoint::PIXEL_FEATURE, false, true},
               {ImagePoint::MATCHING_FEATURE, false, true},
               {ImagePoint::UNCODED_UNIDENTIFIED, false, false},
               {ImagePoint::LINE_FEATURE, false, true}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(imagePoint(c.type).isIdentified(-3), c.atMinus3) << c.type;
    EXPECT_EQ(imagePoint(c.type).isIdentified(0), c.atZero) << c.type;
  }
}

TEST(CalImagePoint, Defaults)
{
  const ImagePoint plain;
  EXPECT_EQ(plain.accuracy, BaVec2d<double>(1.0, 1.0));
  EXPECT_EQ(plain.bcAngle, -1.0f);
  EXPECT_EQ(plain.type, ImagePoint::CODED);
  const ImagePoint full(ImagePoint::UNCODED, BaVec2d<double>(1, 2), BaVec2d<double>(3, 4), true, true, true, true, 5.0f,
                        4.0f, 0.5f);
  EXPECT_EQ(full.bcAngle, -1.0f);
  EXPECT_TRUE(full.robust && full.featurePassPoint && full.blocked && full.outlier);
  EXPECT_EQ(full.deviation, BaVec2d<double>());
}

TEST(CalImagePoint, FromEllipse)
{
  Ellipse uncoded(Kyb::BaPoint2d<double>(10.0, 20.0, -1), 4.0, 3.0);
  const ImagePoint fromUncoded(uncoded, false, true);
  EXPECT_EQ(fromUncoded.type, ImagePoint::UNCODED_UNIDENTIFIED);
  EXPECT_EQ(fromUncoded.position, BaVec2d<double>(10.0, 20.0));
  EXPECT_EQ(fromUncoded.bigRadius, 4.0f);
  EXPECT_TRUE(fromUncoded.outlier);

  Ellipse coded(Kyb::BaPoint2d<double>(1.0, 2.0, 12), 4.0, 3.0);
  const ImagePoint fromCoded(coded, true, false);
  EXPECT_EQ(fromCoded.type, ImagePoint::CODED);
  EXPECT_EQ(fromCoded.accuracy, BaVec2d<double>(coded.getQuality(), coded.getQuality()));
  EXPECT_EQ(fromCoded.bcAngle, float(coded.getBCAngle()));
  EXPECT_TRUE(fromCoded.blocked);
}

TEST_F(CalImage, NegativeIdsAndDenseIndices)
{
  for (int k = 0; k < 3; ++k)
    image->createPoint(imagePoint(ImagePoint::CODED));
  EXPECT_EQ(idsByIndex(*image), (std::vector<int>{-1, -2, -3}));
  image->deletePoint(-1);
  EXPECT_EQ(image->getImagePointIndex(-3), 0u);
  const auto it = image->createPoint(imagePoint(ImagePoint::CODED));
  EXPECT_EQ(it->first, -4);
  EXPECT_EQ(image->getImagePointIndex(-4), 2u);
  expectDenseIndex(*image);

  Image empty(nullptr);
  empty.createPoint(5, imagePoint(ImagePoint::CODED));
  EXPECT_EQ(empty.createPoint(imagePoint(ImagePoint::CODED))->first, -1) << "no negative id yet";
}

TEST_F(CalImage, TypesOfUncodedMarksFollowTheirIds)
{
  EXPECT_EQ(image->createPoint(imagePoint(ImagePoint::UNCODED))->second.type, ImagePoint::UNCODED_UNIDENTIFIED);
  EXPECT_EQ(image->createPoint(7, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED))->second.type, ImagePoint::UNCODED);
  EXPECT_EQ(image->createPoint(-7, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED))->second.type,
            ImagePoint::UNCODED_UNIDENTIFIED);
  image->createPoint(-20, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED));
  EXPECT_EQ(image->changePointId(-20, 20)->second.type, ImagePoint::UNCODED_UNIDENTIFIED) << "renaming keeps the type";
}

TEST_F(CalImage, DeleteMovesTheLastIndexIntoTheGap)
{
  for (int id : {4, 8, 2, 6})
    image->createPoint(id, imagePoint(ImagePoint::CODED));
  image->deletePoint(8);
  EXPECT_EQ(idsByIndex(*image), (std::vector<int>{4, 6, 2}));
  auto it = image->findPoint(2);
  image->deletePoint(it);
  EXPECT_EQ(it, image->getPointEnd());
  EXPECT_EQ(idsByIndex(*image), (std::vector<int>{4, 6}));
  expectDenseIndex(*image);
}

TEST_F(CalImage, SwapExchangesIdsButKeepsRecordsAtTheirIndices)
{
  image->createPoint(3, imagePoint(ImagePoint::CODED, 30.0));
  image->createPoint(5, imagePoint(ImagePoint::CODED, 50.0));
  image->createPoint(9, imagePoint(ImagePoint::CODED, 90.0));
  image->swapPointIds(3, 9);
  EXPECT_EQ(image->getPoint(9).position.x, 30.0);
  EXPECT_EQ(image->getPoint(3).position.x, 90.0);
  EXPECT_EQ(image->getPointIdFromIndex(0), 9);
  EXPECT_EQ(image->getPointIdFromIndex(2), 3);
  expectDenseIndex(*image);
}

TEST_F(CalImage, UnidentifyMovesToANewNegativeId)
{
  ObjectPoint& objectPoint4 = calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 4);
  image->createPoint(-1, imagePoint(ImagePoint::CODED));
  ImagePoint outlier = imagePoint(ImagePoint::CODED);
  outlier.outlier = true;
  image->createPoint(4, outlier);
  image->createPoint(6, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  ASSERT_TRUE(objectPoint4.hasImage(image));

  auto kept = image->setPointUnidentified(6, false);
  EXPECT_EQ(kept->first, 6);
  auto plain = image->setPointUnidentified(4, false);
  EXPECT_EQ(plain->first, 4);
  EXPECT_EQ(plain->second.type, ImagePoint::UNCODED_UNIDENTIFIED);
  EXPECT_TRUE(plain->second.outlier);

  auto it = image->findPoint(4);
  const auto moved = image->setPointUnidentified(it, true);
  EXPECT_EQ(moved->first, -2);
  EXPECT_EQ(it, moved);
  EXPECT_FALSE(moved->second.outlier);
  EXPECT_EQ(image->getImagePointIndex(-2), 1u);
  EXPECT_FALSE(objectPoint4.hasImage(image));
  expectDenseIndex(*image);
}

TEST_F(CalImage, PointsLinkToObjectPointsOfTheirId)
{
  ObjectPoint& coded = calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 1);
  ObjectPoint& ellipse = calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT), 2);
  ObjectPoint& pass = calibration.createObjectPoint(objectPoint(ObjectPoint::PASS_POINT), 3);

  for (int id : {1, 2, 3})
  {
    image->createPoint(id, imagePoint(ImagePoint::CODED));
    featureImage->createPoint(id, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  }
  EXPECT_EQ(coded.getImages(), ObjectPoint::ImageSet{image});
  EXPECT_EQ(ellipse.getImages(), (ObjectPoint::ImageSet{image, featureImage}));
  EXPECT_EQ(pass.getImages(), ObjectPoint::ImageSet{image}) << "feature images skip pass points here";

  image->changePointId(1, 2 + 100);
  EXPECT_FALSE(coded.hasImage(image));
  image->changePointId(102, 1);
  EXPECT_TRUE(coded.hasImage(image));
  image->deletePoint(2);
  EXPECT_FALSE(ellipse.hasImage(image));
}

TEST_F(CalImage, CommonPointsStaySymmetricAndDieWithTheImage)
{
  auto* other = new Image(normal);
  image->setCommonPoints(other, 12);
  EXPECT_EQ(other->getCommonPoints(image), 12u);
  featureImage->setCommonPoints(other, 3);
  image->setCommonPoints(featureImage, 1);
  delete other;
  // A stale entry would be read after its image is gone (the sanitizer reports it).
  image->removeAllCommonPoints();
  EXPECT_EQ(featureImage->getCommonPoints(image), 0u);
  featureImage->removeAllCommonPoints();
}

TEST_F(CalImage, DependencyEndsWhenTheImageLeaves)
{
  auto* other = new Image(normal);
  image->setDependencyImage(other);
  image->setDependencyMode(Image::DEPENDENCY_MODE_1);
  EXPECT_EQ(image->getDependencyImage(), other);
  normal->releaseImage(other);
  EXPECT_EQ(image->getDependencyImage(), nullptr);
  delete other;

  Image loose(nullptr);
  EXPECT_DEATH(loose.setDependencyImage(image), "Internal program error: Dieses Bild geh.*rt zu keiner Kalibrierung");
  EXPECT_DEATH(image->setDependencyImage(&loose),
               "Internal program error: Das .*bergebene Bild existiert nicht in der Kalibrierung");
  image->setDependencyImage(nullptr);
}

TEST_F(CalImage, CameraLink)
{
  EXPECT_EQ(image->getCamera(), normal);
  EXPECT_EQ(image->getCalibration(), &calibration);
  EXPECT_EQ(image->getScriptObject()->getName(), QString::number(normal->getImageId(image)));
  EXPECT_DEATH(image->setCamera(feature), "Internal program error: camera is already set");
  EXPECT_DEATH(image->setCamera(nullptr), "Internal program error: need a valid camera not a nullpointer");

  auto* loose = new Image(nullptr);
  loose->setCamera(feature);
  EXPECT_TRUE(feature->imageExists(loose));
  loose->removeCamera();
  EXPECT_FALSE(feature->imageExists(loose));
  EXPECT_EQ(loose->getCameraIndex(), 0u);
  EXPECT_EQ(loose->getScriptObject()->getName(), QString());
  delete loose;

  normal->setBlocked(true);
  EXPECT_TRUE(image->isBlocked());
  EXPECT_FALSE(image->getBlocked());
}

TEST_F(CalImage, CopyAndAssignment)
{
  image->createPoint(3, imagePoint(ImagePoint::CODED));
  image->createPoint(imagePoint(ImagePoint::CODED));
  image->setFileName(QStringLiteral("a.tif"));
  image->setSelected(true);
  image->setBack(true);
  image->setCommonPoints(featureImage, 4);

  const Image copy(*image);
  EXPECT_EQ(copy.getCamera(), nullptr);
  EXPECT_EQ(copy.getFileName(), QStringLiteral("a.tif"));
  EXPECT_FALSE(copy.isSelected());
  EXPECT_FALSE(copy.isBack());
  EXPECT_EQ(copy.getCommonPoints(featureImage), 0u);
  EXPECT_EQ(idsByIndex(copy), idsByIndex(*image));
  expectDenseIndex(copy);

  featureImage->createPoint(8, imagePoint(ImagePoint::CODED));
  *featureImage = *image;
  EXPECT_EQ(featureImage->getCamera(), feature);
  EXPECT_TRUE(featureImage->isSelected());
  EXPECT_FALSE(featureImage->isBack());
  EXPECT_FALSE(featureImage->pointExists(8));
  EXPECT_EQ(featureImage->getCommonPoints(image), 4u);
  expectDenseIndex(*featureImage);
}

TEST_F(CalImage, BackupRestoresSharedPointsOnly)
{
  image->createPoint(1, imagePoint(ImagePoint::CODED, 1.0));
  image->createPoint(2, imagePoint(ImagePoint::CODED, 2.0));
  image->setPrjCenter(BaVec3d<double>(1, 2, 3));
  Image backup(nullptr);
  image->createBackup(&backup);
  EXPECT_EQ(backup.getPrjCenter(), BaVec3d<double>(1, 2, 3));
  backup.deletePoint(2);
  backup.createPoint(5, imagePoint(ImagePoint::CODED));

  image->getPoint(1).position.x = 100.0;
  image->getPoint(2).position.x = 200.0;
  image->setPrjCenter(BaVec3d<double>());
  image->restoreBackup(&backup);
  EXPECT_EQ(image->getPrjCenter(), BaVec3d<double>(1, 2, 3));
  EXPECT_EQ(image->getPoint(1).position.x, 1.0);
  EXPECT_EQ(image->getPoint(2).position.x, 200.0);
  EXPECT_FALSE(image->pointExists(5));
}

TEST_F(CalImage, PointsScriptObjectNames)
{
  image->createPoint(12, imagePoint(ImagePoint::CODED));
  image->createPoint(-1, imagePoint(ImagePoint::CODED));
  const Kyb::ScriptObject* points = image->getPointsScriptObject();
  EXPECT_EQ(points->getName(), QStringLiteral("points"));
  EXPECT_EQ(points->getParent(), image->getScriptObject());
  EXPECT_EQ(points->getNameFromIndex(IndexIdentifier(1)), QStringLiteral("'-1'"));
  EXPECT_EQ(points->getNameFromIndex(IndexIdentifier(2)), QString());
  EXPECT_EQ(points->getIndexByName(QStringLiteral("-1")), IndexIdentifier(1));
  EXPECT_EQ(points->getIndexByName(QStringLiteral("13")), IndexIdentifier::NO_INDEX);
}

TEST_F(CalImage, Misuse)
{
  image->createPoint(1, imagePoint(ImagePoint::CODED));
  image->createPoint(2, imagePoint(ImagePoint::CODED));
  EXPECT_DEATH(image->getPoint(7), "Internal program error: Bildpunkt 7 existiert nicht");
  EXPECT_DEATH(image->createPoint(1, imagePoint(ImagePoint::CODED)),
               "Internal program error: Bildpunkt 1 existiert schon");
  EXPECT_DEATH(image->changePointId(1, 2), "Internal program error: Bildpunkt 2 existiert schon");
  EXPECT_DEATH(image->changePointId(5, 6), "Internal program error: Bildpunkt 5 existiert nicht");
  EXPECT_DEATH(image->swapPointIds(3, 4), "Internal program error: Bildpunkt 3 existiert nicht");
  EXPECT_DEATH(image->swapPointIds(1, 4), "Internal program error: Bildpunkt 4 existiert nicht");
  EXPECT_DEATH(image->deletePoint(9), "Internal program error: Bildpunkt 9 existiert nicht");
  EXPECT_DEATH(image->setPointUnidentified(9, true), "Internal program error: Bildpunkt 9 existiert nicht");
  EXPECT_DEATH(image->getPointIdFromIndex(2), "Internal program error: invalid point index");
  EXPECT_DEATH(image->getImagePointIndex(3), "Internal program error: invalid point id");
  EXPECT_DEATH(Image(nullptr).computePixelRay(BaVec2d<double>()), "Internal program error: image without camera");
}
