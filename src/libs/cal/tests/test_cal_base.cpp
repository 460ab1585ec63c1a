#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCalibration.h"
#include "KybPointIdentification.h"

#include "kyb_time.h"
#include "token_identifier.h"

#include <gtest/gtest.h>

#include <memory>

using Kyb::BaVec3d;
using Kyb::Time;
using Kyb::Cal::Adapter;
using Kyb::Cal::BundleAdjustment;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ObservExtOr;
using Kyb::Cal::ObservIntOr;
using Kyb::Cal::Orientation;
using Kyb::Cal::PointIdentification;

namespace
{
Adapter* newAdapter(int resultId)
{
  return new Adapter(Adapter::POINTS_2, 1, 2, resultId, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.0);
}

void attachComputations(Calibration& calibration)
{
  calibration.setOrientation(new Orientation(&calibration));
  calibration.setBundleAdjustment(new BundleAdjustment(&calibration));
  calibration.setPointIdentification(new PointIdentification(&calibration));
}
} // namespace

TEST(CalBase, NewCalibrationIsEmptyAndNamedAfterItsFile)
{
  const Time before = Time::currentTime();
  const Calibration calibration("/data/left.cal");
  EXPECT_GE(calibration.getCreationDate().difference(before), 0.0);
  EXPECT_LT(calibration.getCreationDate().difference(before), 60.0);
  EXPECT_EQ(calibration.getMeasurementTemperature(), 20.0);
  EXPECT_EQ(calibration.getProgressMin(), -1);
  EXPECT_EQ(calibration.getProgressMax(), -1);
  EXPECT_EQ(calibration.numberOfCameras() + calibration.numberOfAdapters() + calibration.numberOfObjectPoints() +
                calibration.numberOfScaleBars() + calibration.numberOfObservExtOrs() +
                calibration.numberOfObservIntOrs() + calibration.numberOfObservPoints(),
            0u);
  EXPECT_EQ(calibration.getScriptObject()->getName(), "/data/left.cal");
  EXPECT_EQ(calibration.getFileNameExtension(), ".cal");
  EXPECT_STREQ(calibration.getMagicKey(), "KybCal");
  EXPECT_EQ(calibration.getImageBegin(false), calibration.getImageEnd());
  EXPECT_NEAR(Calibration::IDENT_MIN_ANGLE2, 180.0 - 0.12217304763960307, 1e-12);
}

TEST(CalBase, ScriptObjectTree)
{
  Calibration calibration("a.cal");
  Kyb::ScriptObject* own = calibration.getScriptObject();
  EXPECT_EQ(calibration.getCamerasScriptObject()->getParent(), own);
  EXPECT_EQ(calibration.getCamerasScriptObject()->getCategory(), Kyb::ScriptObject::CAT_CAMERAS);
  EXPECT_EQ(calibration.getScaleBarsScriptObject()->getCategory(), Kyb::ScriptObject::CAT_SCALEBARS);
  EXPECT_EQ(calibration.getObjectPointsScriptObject()->getName(), "objectpoints");
  EXPECT_EQ(calibration.getObservPointsScriptObject()->getName(), "observationpoints");
  Kyb::ScriptObject* dummies = calibration.getDummyPointsScriptObject();
  EXPECT_EQ(dummies->getName(), "dummy_points");
  EXPECT_TRUE(dummies->isObsolete());
  EXPECT_EQ(dummies->getParent()->getCategory(), Kyb::ScriptObject::CAT_DUMMY_POINTS);
  EXPECT_TRUE(dummies->getParent()->isObsolete());
  EXPECT_EQ(dummies->getParent()->getParent(), own);

  calibration.setFileName("b.cal");
  EXPECT_EQ(own->getName(), "b.cal");

  Kyb::NoTokenScriptObject base;
  calibration.setBaseScriptObject(&base, false);
  EXPECT_EQ(calibration.getCamerasScriptObject()->getParent(), &base);
  EXPECT_EQ(calibration.getObservPointsScriptObject()->getParent(), &base);
  EXPECT_EQ(calibration.getScaleBarsScriptObject()->getParent(), &base);
  EXPECT_EQ(calibration.getObjectPointsScriptObject()->getParent(), own);
  calibration.setBaseScriptObject(nullptr, true);
  EXPECT_EQ(calibration.getCamerasScriptObject()->getParent(), own);
  EXPECT_EQ(calibration.getObjectPointsScriptObject()->getParent(), own);
  EXPECT_EQ(dummies->getParent()->getParent(), own);
  EXPECT_EQ(calibration.getBaseScriptObject(), nullptr);
}

TEST(CalBase, ShallowCopyTakesValuesButNoMembers)
{
  Calibration source("a.cal");
  source.setOrientationTime(Time(1000, 5));
  source.setBundleAdjustmentTime(Time(2000, 6));
  source.setAverageError(0.25);
  source.setMeasurementTemperature(23.5);
  source.addToLog("step 1");
  source.addToLog("\nstep 2");
  source.setProgressBounds(10, 90);
  new Camera(&source);
  source.addAdapter(newAdapter(50));
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_321);
  source.setCoordinateSystem(cs);
  attachComputations(source);

  const Calibration copy(source, false);
  EXPECT_EQ(copy.getOrientationTime().getSec(), 1000u);
  EXPECT_EQ(copy.getBundleAdjustmentTime().getUSec(), 6u);
  EXPECT_EQ(copy.getAverageError(), 0.25);
  EXPECT_EQ(copy.getMeasurementTemperature(), 23.5);
  EXPECT_EQ(copy.getLog(), "step 1\nstep 2");
  EXPECT_EQ(copy.getProgressMax(), 90);
  EXPECT_EQ(copy.getCreationDate().getSec(), source.getCreationDate().getSec());
  EXPECT_EQ(copy.numberOfCameras(), 0u);
  EXPECT_EQ(copy.numberOfAdapters(), 0u);
  EXPECT_EQ(copy.getCoordinateSystem().getType(), CoordSystem::TYPE_OBSERVATION_POINTS);
  EXPECT_EQ(copy.getOrientation(), nullptr);
  EXPECT_EQ(copy.getFileName(), "a.cal");
}

TEST(CalBase, DeepCopyKeepsIdsAndLinksItsOwnMembers)
{
  Calibration source("a.cal");
  auto* first = new Camera(nullptr);
  first->setName("first");
  source.addCamera(first);
  auto* third = new Camera(&source);
  third->setName("third");
  source.releaseCamera(first);
  delete first;
  auto* fourth = new Camera(&source);
  fourth->setName("fourth");
  source.addAdapter(newAdapter(51));
  source.addAdapter(newAdapter(52));
  CoordSystem cs;
  cs.createPoint(4, {1, 2, 3}, {1, 1, 1});
  source.setCoordinateSystem(cs);

  const Calibration copy(source, true);
  ASSERT_EQ(copy.numberOfCameras(), 2u);
  EXPECT_EQ(copy.getCameraById(2)->getName(), "third");
  EXPECT_EQ(copy.getCameraById(3)->getName(), "fourth");
  EXPECT_NE(copy.getCameraById(2), third);
  EXPECT_EQ(copy.getCameraById(2)->getCalibration(), &copy);
  ASSERT_EQ(copy.numberOfAdapters(), 2u);
  std::vector<int> results;
  for (auto it = copy.getAdapterBegin(); it != copy.getAdapterEnd(); ++it)
  {
    EXPECT_EQ((*it)->getCalibration(), &copy);
    EXPECT_FALSE(source.adapterExists(*it));
    results.push_back((*it)->resultId);
  }
  EXPECT_EQ(results, (std::vector<int>{51, 52}));
  EXPECT_TRUE(copy.getCoordinateSystem().pointExists(4));
}

TEST(CalBase, ClearingKeepsNameAndCreationDate)
{
  Calibration calibration("a.cal");
  calibration.setCreationDate(Time(123, 4));
  calibration.setMeasurementTemperature(30.0);
  calibration.addToLog("text");
  calibration.setAverageError(1.0);
  calibration.setOrientationTime(Time(5, 0));
  calibration.setProgressBounds(0, 100);
  new Camera(&calibration);
  calibration.addAdapter(newAdapter(50));
  attachComputations(calibration);

  calibration.clearCalibration();
  EXPECT_EQ(calibration.getFileName(), "a.cal");
  EXPECT_EQ(calibration.getCreationDate().getSec(), 123u);
  EXPECT_EQ(calibration.getMeasurementTemperature(), 20.0);
  EXPECT_EQ(calibration.getLog(), "");
  EXPECT_EQ(calibration.getAverageError(), 0.0);
  EXPECT_EQ(calibration.getOrientationTime().getSec(), 0u);
  EXPECT_EQ(calibration.getProgressMin(), -1);
  EXPECT_EQ(calibration.numberOfCameras(), 0u);
  EXPECT_EQ(calibration.numberOfAdapters(), 0u);
  EXPECT_EQ(calibration.getOrientation(), nullptr);
  EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
  EXPECT_EQ(calibration.getPointIdentification(), nullptr);
}

TEST(CalBase, ComputationsDetachWhenDeletedFromOutside)
{
  Calibration calibration("a.cal");
  attachComputations(calibration);
  delete calibration.getOrientation();
  EXPECT_EQ(calibration.getOrientation(), nullptr);
  auto* orientation = new Orientation(&calibration);
  calibration.setOrientation(orientation);
  orientation->addToLog("line");
  EXPECT_EQ(calibration.getLog(), "line");
}

TEST(CalBase, SwapMovesMembersWithTheirLinks)
{
  Calibration a("a.cal");
  Calibration b("b.cal");
  a.setCreationDate(Time(1, 0));
  b.setCreationDate(Time(2, 0));
  auto* cameraA = new Camera(&a);
  auto* cameraB1 = new Camera(&b);
  auto* cameraB2 = new Camera(&b);
  b.releaseCamera(cameraB1);
  delete cameraB1;
  Adapter* adapterA = newAdapter(10);
  a.addAdapter(adapterA);
  a.addToLog("log a");
  a.setMeasurementTemperature(25.0);
  attachComputations(a);
  attachComputations(b);

  a.swap(b);
  EXPECT_EQ(a.numberOfCameras(), 1u);
  EXPECT_EQ(cameraB2->getCalibration(), &a);
  EXPECT_EQ(a.getCameraId(cameraB2), 2u);
  EXPECT_EQ(cameraA->getCalibration(), &b);
  EXPECT_EQ(b.getCameraId(cameraA), 1u);
  EXPECT_EQ(adapterA->getCalibration(), &b);
  EXPECT_TRUE(b.adapterExists(adapterA));
  EXPECT_EQ(a.numberOfAdapters(), 0u);
  EXPECT_EQ(b.getLog(), "log a");
  EXPECT_EQ(b.getMeasurementTemperature(), 25.0);
  EXPECT_EQ(a.getMeasurementTemperature(), 20.0);
  EXPECT_EQ(a.getCreationDate().getSec(), 1u);
  EXPECT_EQ(b.getCreationDate().getSec(), 2u);
  EXPECT_EQ(a.getFileName(), "a.cal");
  EXPECT_EQ(a.getScriptObject()->getName(), "a.cal");
  for (const Calibration* calibration : {&a, &b})
  {
    EXPECT_EQ(calibration->getOrientation(), nullptr);
    EXPECT_EQ(calibration->getBundleAdjustment(), nullptr);
    EXPECT_EQ(calibration->getPointIdentification(), nullptr);
  }
  EXPECT_EQ(cameraA->getScriptObject()->getParent(), b.getCamerasScriptObject());
}

TEST(CalBase, AdaptersLinkBothWays)
{
  Calibration a("a.cal");
  Calibration b("b.cal");
  Adapter* adapter = newAdapter(1);
  adapter->setCalibration(&a);
  EXPECT_TRUE(a.adapterExists(adapter));
  EXPECT_EQ(adapter->getCalibration(), &a);
  adapter->setCalibration(&a);
  EXPECT_EQ(a.numberOfAdapters(), 1u);

  // A copy is free; an assignment keeps the target's calibration.
  const std::unique_ptr<Adapter> copy(new Adapter(*adapter));
  EXPECT_EQ(copy->getCalibration(), nullptr);
  Adapter* target = newAdapter(2);
  b.addAdapter(target);
  *target = *adapter;
  EXPECT_EQ(target->getCalibration(), &b);

  a.releaseAdapter(adapter);
  EXPECT_EQ(adapter->getCalibration(), nullptr);
  EXPECT_EQ(a.numberOfAdapters(), 0u);
  b.addAdapter(adapter);
  EXPECT_EQ(adapter->getCalibration(), &b);
  delete adapter;
  EXPECT_EQ(b.numberOfAdapters(), 1u);
}

TEST(CalBaseDeathTest, LinkingToASecondCalibrationIsAProgrammingError)
{
  Calibration a("a.cal");
  Calibration b("b.cal");
  Adapter* adapter = newAdapter(1);
  a.addAdapter(adapter);
  EXPECT_DEATH(adapter->setCalibration(&b), "Internal program error: cal is already set");
  EXPECT_DEATH(b.addAdapter(adapter), "Internal program error: cal is already set");
}

TEST(CalBase, LibraryEntryFillsTheTokenTables)
{
  Kyb::Cal::InitLibrary();
  const Camera camera(nullptr);
  EXPECT_EQ(camera.getTokenInterface()
                ->getValue("iw", Kyb::IndexIdentifier::NO_INDEX, Kyb::StageIdentifier(Kyb::StageIdentifier::NO_STAGE))
                .getInt(),
            100);
  const Kyb::ChangeLog::Log log = Kyb::Cal::getCalibrationTokenChangeLog();
  EXPECT_EQ(log.begin(), log.end());
}
TEST(CalBase, BackupRestoresValuesIntoTheSameObjects)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  camera->setR0(100.0);
  Adapter* first = newAdapter(1);
  Adapter* second = newAdapter(2);
  calibration.addAdapter(first);
  calibration.addAdapter(second);
  calibration.setMeasurementTemperature(21.0);
  calibration.addToLog("saved");

  Calibration backup("backup.cal");
  calibration.createBackup(&backup);
  EXPECT_EQ(backup.numberOfCameras(), 1u);
  EXPECT_EQ(backup.getCameraById(1)->getR0(), 100.0);

  camera->setR0(7.0);
  first->resultId = 100;
  second->setParameter(Adapter::POINTS_2, {0, 0, 0}, {2, 0, 0}, {1, 0, 0});
  calibration.setMeasurementTemperature(30.0);
  calibration.addToLog(" and more");
  auto* later = new Camera(&calibration);

  calibration.restoreBackup(&backup);
  EXPECT_EQ(calibration.getCameraById(1), camera);
  EXPECT_EQ(camera->getR0(), 100.0);
  EXPECT_EQ(calibration.getCameraById(2), later);
  // Each adapter gets its own saved values back, in creation order.
  EXPECT_EQ(first->resultId, 1);
  EXPECT_EQ(second->resultId, 2);
  EXPECT_DOUBLE_EQ(second->getParameters()[0], 2.0);
  EXPECT_EQ(calibration.getMeasurementTemperature(), 21.0);
  EXPECT_EQ(calibration.getLog(), "saved");
}

TEST(CalBase, DeepCopyRelinksDependenciesPointsAndObservedOrientations)
{
  Calibration source("a.cal");
  auto* camera = new Camera(&source);
  auto* first = new Image(camera);
  auto* second = new Image(camera);
  first->createPoint(7, ImagePoint());
  source.createObjectPoint(BaVec3d<double>{1, 2, 3}, false, 7);
  second->setDependencyMode(Image::DEPENDENCY_MODE_1);
  second->setDependencyImage(first);
  auto* exterior = new ObservExtOr;
  exterior->image = second;
  exterior->mask = 5;
  source.addObservExtOr(exterior);
  auto* interior = new ObservIntOr;
  interior->camera = camera;
  source.addObservIntOr(interior);

  const Calibration copy(source, true);
  const Camera* copiedCamera = copy.getCameraById(1);
  const Image* copiedFirst = copiedCamera->getImageById(1);
  const Image* copiedSecond = copiedCamera->getImageById(2);
  EXPECT_NE(copiedFirst, first);
  EXPECT_EQ(copiedSecond->getDependencyMode(), Image::DEPENDENCY_MODE_1);
  EXPECT_EQ(copiedSecond->getDependencyImage(), copiedFirst);
  EXPECT_TRUE(copy.getObjectPoint(7).hasImage(copiedFirst));
  EXPECT_FALSE(copy.getObjectPoint(7).hasImage(first));
  ASSERT_EQ(copy.numberOfObservExtOrs(), 1u);
  EXPECT_EQ((*copy.getObservExtOrBegin())->image, copiedSecond);
  EXPECT_EQ((*copy.getObservExtOrBegin())->mask, 5u);
  EXPECT_EQ((*copy.getObservExtOrBegin())->calibration, &copy);
  EXPECT_EQ((*copy.getObservIntOrBegin())->camera, copiedCamera);
}

TEST(CalBase, BackupRestoresObjectPoints)
{
  Calibration calibration("a.cal");
  calibration.createObjectPoint(BaVec3d<double>{1, 1, 1}, false, 3);
  Calibration backup("backup.cal");
  calibration.createBackup(&backup);
  calibration.getObjectPoint(3).position = {5, 5, 5};
  calibration.createObjectPoint(BaVec3d<double>{2, 2, 2}, false, 4);
  calibration.restoreBackup(&backup);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 1u);
  EXPECT_EQ(calibration.getObjectPoint(3).position, (BaVec3d<double>{1, 1, 1}));
}

TEST(CalBase, ObjectPointUseInTheBundleAdjustment)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  auto* image = new Image(camera);
  image->setOriented(true);
  ImagePoint coded;
  coded.type = ImagePoint::CODED;
  image->createPoint(3, coded);
  image->createPoint(8, coded);
  calibration.createObjectPoint(BaVec3d<double>{0, 0, 0}, false, 3).setType(ObjectPoint::CODED_POINT);
  calibration.createObjectPoint(BaVec3d<double>{0, 0, 0}, false, 8).setType(ObjectPoint::ELLIPSE_FEATURE_POINT);
  const auto mode = [](int m) { return static_cast<Calibration::BBAMode_t>(m); };

  EXPECT_TRUE(calibration.objectPointUsedInBBA(3, mode(0)));
  EXPECT_TRUE(calibration.objectPointUsedInBBA(3, mode(2)));
  EXPECT_FALSE(calibration.objectPointUsedInBBA(3, mode(1)));
  EXPECT_FALSE(calibration.objectPointUsedInBBA(8, mode(0)));
  EXPECT_TRUE(calibration.objectPointUsedInBBA(8, mode(4)));
  EXPECT_FALSE(calibration.objectPointUsedInBBA(99, mode(4)));
  calibration.getObjectPoint(8).excluded = true;
  EXPECT_FALSE(calibration.objectPointUsedInBBA(8, mode(4)));
  calibration.getObjectPoint(3).setUseForBBA(false);
  EXPECT_FALSE(calibration.objectPointUsedInBBA(3, mode(0)));
}

TEST(CalBase, ObjectPointsByIdAndByScriptName)
{
  Calibration calibration("a.cal");
  for (int id : {3, 1, 4, 7})
    calibration.createObjectPoint(BaVec3d<double>{0, 0, 0}, false, id);
  EXPECT_EQ(calibration.getObjectPointBegin(5)->first, 7);
  EXPECT_EQ(calibration.getObjectPointP(2), nullptr);

  const Kyb::IndexContainerScriptObject* so = calibration.getObjectPointsScriptObject();
  EXPECT_EQ(so->getIndexCount(), 4u);
  EXPECT_EQ(so->getIndexByName("4").getIndex(0), calibration.getObjectPointIndex(4));
  EXPECT_EQ(so->getIndexByName("x").getDimensions(), 0u);
  EXPECT_EQ(so->getIndexByName("12").getDimensions(), 0u);
  EXPECT_EQ(so->getNameFromIndex(Kyb::IndexIdentifier(0)), "'3'");
  EXPECT_EQ(so->getNameFromIndex(Kyb::IndexIdentifier(4)), "");
  EXPECT_EQ(calibration.getDummyPointsScriptObject()->getIndexCount(), 4u);
}

TEST(CalBaseDeathTest, AbsentObjectPointIsAProgrammingError)
{
  Calibration calibration("a.cal");
  EXPECT_DEATH(calibration.getObjectPoint(5), "Internal program error: point 5 does not exist");
}

TEST(CalBase, SwapKeepsEachCalibrationsPointsLinkedToItsOwnImages)
{
  Calibration a("a.cal");
  Calibration b("b.cal");
  auto* cameraA = new Camera(&a);
  auto* imageA = new Image(cameraA);
  imageA->createPoint(1, ImagePoint());
  a.createObjectPoint(BaVec3d<double>{0, 0, 0}, false, 1);
  auto* cameraB = new Camera(&b);
  auto* imageB = new Image(cameraB);
  imageB->createPoint(1, ImagePoint());
  b.createObjectPoint(BaVec3d<double>{5, 5, 5}, false, 1);
  a.createObservPoint(9, Kyb::Cal::ObservPoint());

  a.swap(b);
  EXPECT_EQ(a.getObjectPoint(1).position, (BaVec3d<double>{5, 5, 5}));
  EXPECT_TRUE(a.getObjectPoint(1).hasImage(imageB));
  EXPECT_FALSE(a.getObjectPoint(1).hasImage(imageA));
  EXPECT_TRUE(b.getObjectPoint(1).hasImage(imageA));
  EXPECT_FALSE(b.getObjectPoint(1).hasImage(imageB));
  EXPECT_EQ(imageB->getCalibration(), &a);
  EXPECT_TRUE(b.observPointExists(9));
  EXPECT_EQ(b.getObservPointsScriptObject()->getIndexCount(), 1u);
  EXPECT_EQ(a.getObservPointsScriptObject()->getIndexCount(), 0u);
}

TEST(CalBase, ObservationPointsByScriptName)
{
  Calibration calibration("a.cal");
  for (int id : {7, 3, 5})
    calibration.createObservPoint(id, Kyb::Cal::ObservPoint());
  const Kyb::IndexContainerScriptObject* so = calibration.getObservPointsScriptObject();
  EXPECT_EQ(so->getIndexByName("7").getIndex(0), 2u);
  EXPECT_EQ(so->getIndexByName("4").getDimensions(), 0u);
  EXPECT_EQ(so->getIndexByName("seven").getDimensions(), 0u);
  EXPECT_EQ(so->getNameFromIndex(Kyb::IndexIdentifier(0)), "'3'");
  EXPECT_EQ(so->getNameFromIndex(Kyb::IndexIdentifier(3)), "");
  EXPECT_EQ(so->getNameFromIndex(Kyb::IndexIdentifier(0, 0)), "");
}
