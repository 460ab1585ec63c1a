#include "fg_slide.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_light.h"
#include "fg_sensor_test_support.h"
#include "fg_storage.h"
#include "kyb_error.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace
{
using namespace Kyb;
using Slide = VexoSlideObject::SlideType_t;

// A grabber whose sensor has the given slide and storage parameters.
template <typename SlideClass, typename StorageClass = Vexo2StorageParams>
struct SlideSensor
{
  explicit SlideSensor(std::int32_t slideType = 2, std::int32_t first = 40000000, std::int32_t max = 50000000,
                       double f0 = 65.0 / 61.0, double f1 = 69.0 / 61.0)
  {
    auto storageParams = std::make_unique<StorageClass>(&grabber);
    FG::SlideParamRecord record{};
    char* at = record.data();
    for (std::int32_t v : {slideType, max, first, 0})
      at = FG::putValue(at, v);
    for (double v : {f0, f1, 1.0})
      at = FG::putValue(at, v);
    storageParams->takeSlideParamRecord(record);
    grabber.setSensorObjects(nullptr, std::move(storageParams), std::make_unique<SlideClass>(&grabber));
  }

  SlideClass& slide() { return static_cast<SlideClass&>(*grabber.getVexoSlideObject()); }

  Grabber grabber{QString()};
};

TEST(Vexo2Slide, PositionsOfTheFields)
{
  struct Row
  {
    std::int32_t slideType;
    Slide type;
    double phase;
    std::int64_t position;
  };
  constexpr std::int64_t first = 40000000;
  for (const Row& row : {
           Row{2, VexoSlideObject::SLIDE_TARGET, 1.0, first}, Row{2, VexoSlideObject::SLIDE_TRANSPARENT, 1.0, 6400000},
           Row{2, VexoSlideObject::SLIDE_LAMBDA1A, 0.0, first - 8400000},
           Row{2, VexoSlideObject::SLIDE_LAMBDA1A, 1.0, 31590292}, // 61000 / 2 pi = 9708.45
           Row{3, VexoSlideObject::SLIDE_LAMBDA1A, -1.0, first + 6130 - 8400000},
           Row{2, VexoSlideObject::SLIDE_LAMBDA2A, 1.0, first - 10345 - 16800000}, // 65000 / 2 pi
           Row{2, VexoSlideObject::SLIDE_LAMBDA3A, 1.0, first - 10981 - 25200000}, // 69000 / 2 pi
       })
  {
    SlideSensor<Vexo2SlideObject> sensor(row.slideType);
    EXPECT_EQ(sensor.slide().getSlidePosition(row.type, row.phase), row.position) << row.type << " " << row.phase;
  }
}

TEST(Vexo2Slide, PositionsWrapInThirtyTwoBits)
{
  SlideSensor<Vexo2SlideObject> sensor(2, 1000000);
  EXPECT_EQ(static_cast<std::int32_t>(sensor.slide().getSlidePosition(VexoSlideObject::SLIDE_TRANSPARENT, 0.0)),
            1000000 - 33600000);
}

TEST(Vexo2Slide, FieldOutsideTheMotorRangeIsReportedNotFatal)
{
  SlideSensor<Vexo2SlideObject> sensor(2, 1000000);
  ErrorLog log;
  EXPECT_FALSE(sensor.slide().setSlide(VexoSlideObject::SLIDE_TRANSPARENT, false, &log));
  EXPECT_TRUE(log.getLog().contains("-32600000")) << log.getLog().toStdString();
  std::int32_t position = -1;
  EXPECT_EQ(sensor.slide().getSlide(&position), VexoSlideObject::SLIDE_TRANSPARENT);
  EXPECT_EQ(position, 0);
}

TEST(Vexo2Slide, ProgrammingErrors)
{
  SlideSensor<Vexo2SlideObject> sensor;
  ErrorLog log;
  EXPECT_DEATH(sensor.slide().setSlide(VexoSlideObject::SLIDE_LAMBDA1B, false, &log),
               "Internal program error: Slide is not available for movement!");
  EXPECT_DEATH(sensor.slide().getSlidePosition(VexoSlideObject::SLIDE_GRAYCODE0, 0.0),
               "Internal program error: No kind of slide in this sensor!");
  EXPECT_DEATH(sensor.slide().getIndexOfSlide(VexoSlideObject::SLIDE_POINTS),
               "Internal program error: No kind of slide in this sensor!");
  EXPECT_DEATH(sensor.slide().moveSlide(50000001, false, &log), "Internal program error: Wrong position:");
  EXPECT_DEATH(sensor.slide().moveSlide(-1, false, &log), "Internal program error: Wrong position:");
  EXPECT_DEATH(sensor.slide().isSlideMoving(nullptr, &log),
               "Internal program error: Standard implementation does not exist");

  SlideSensor<Vexo2SlideObject> slideType1(1);
  EXPECT_DEATH(slideType1.slide().getSlidePosition(VexoSlideObject::SLIDE_TARGET, 0.0),
               "Internal program error: No kind of slide in this sensor!");
  EXPECT_DEATH(slideType1.slide().getNominalLambdaOfFringes(),
               "Internal program error: No lambda for this slide type!");
  EXPECT_DEATH(slideType1.slide().getLambdaOfFringes(), "Internal program error: No lambda for this slide type!");
}

TEST(Slide, FringePeriods)
{
  SlideSensor<Vexo2SlideObject> type2(2, 0, 0, 1.5, 2.0);
  EXPECT_EQ(type2.slide().getNominalLambdaOfFringes(), (std::vector<double>{61.0, 65.0, 69.0}));
  EXPECT_EQ(type2.slide().getLambdaOfFringes(), (std::vector<double>{61.0, 91.5, 122.0}));
  SlideSensor<Vexo2SlideObject> type3(3, 0, 0, 1.5, 2.0);
  EXPECT_EQ(type3.slide().getNominalLambdaOfFringes(), (std::vector<double>{38.52, 39.96, 41.4}));
  EXPECT_EQ(type3.slide().getLambdaOfFringes(), (std::vector<double>{38.52, 38.52 * 1.5, 77.04}));
  // Tolvik slides ignore the stored slide type.
  SlideSensor<TolvikHeterodyneSlideBase, TolvikHeterodyneStorageParams> tolvik(7, 0, 0, 1.5, 2.0);
  EXPECT_EQ(tolvik.slide().getLambdaOfFringes(), (std::vector<double>{61.0, 91.5, 122.0}));
  EXPECT_EQ(tolvik.slide().getNominalLambdaOfFringes(), (std::vector<double>{61.0, 65.0, 69.0}));
  SlideSensor<BrennGraySlideObject, BrennGrayStorageParams> brenn;
  EXPECT_EQ(brenn.slide().getLambdaOfFringes(), std::vector<double>{118.7});
}

template <typename SlideClass>
void expectListAndIndices(const std::vector<int>& list, const std::vector<std::uint32_t>& indices)
{
  SlideSensor<SlideClass> sensor;
  std::vector<int> got;
  for (Slide type : sensor.slide().getAvailableSlides())
    got.push_back(type);
  EXPECT_EQ(got, list);
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(sensor.slide().getIndexOfSlide(static_cast<Slide>(list[i])), indices[i]) << list[i];
}

TEST(Slide, AvailableSlidesAndTheirIndices)
{
  expectListAndIndices<Vexo2SlideObject>({0, 1, 5, 9, 20}, {0, 1, 2, 3, 4});
  expectListAndIndices<BrennGraySlideObject>({0, 20, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18},
                                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  expectListAndIndices<BrennGraySlideSeObject>({0, 21, 20, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18},
                                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  expectListAndIndices<BrennGraySlideSeHrObject>({0, 21, 20, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 19},
                                                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  // Points and transparent swap places between the list and the index.
  expectListAndIndices<TolvikHeterodyneSlideBase>({0, 21, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                                  {0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
}

TEST(Slide, NamedSlidesRefuseFieldsWithoutName)
{
  SlideSensor<BrennGraySlideObject, BrennGrayStorageParams> brenn;
  ErrorLog log;
  EXPECT_DEATH(brenn.slide().setSlide(VexoSlideObject::SLIDE_LAMBDA2A, false, &log),
               "Internal program error: No kind of slide in this sensor!");
  EXPECT_DEATH(brenn.slide().getIndexOfSlide(VexoSlideObject::SLIDE_POINTS),
               "Internal program error: No kind of slide in this sensor!");
  EXPECT_DEATH(brenn.slide().setSlideAdvanced(VexoSlideObject::SLIDE_TARGET, false, 0.0, &log),
               "Internal program error: Standard implementation does not exist");
  SlideSensor<TolvikHeterodyneSlideBase, TolvikHeterodyneStorageParams> tolvik;
  EXPECT_DEATH(tolvik.slide().setSlide(VexoSlideObject::SLIDE_GRAYCODE0, false, &log),
               "Internal program error: No kind of slide in this sensor!");
}

TEST(Slide, SensorConstants)
{
  SlideSensor<Vexo2SlideObject> vexo2;
  SlideSensor<BrennGraySlideObject, BrennGrayStorageParams> brenn;
  SlideSensor<TolvikHeterodyneSlideBase, TolvikHeterodyneStorageParams> tolvik;
  EXPECT_EQ(vexo2.slide().getPositionDivisor(), 1000u);
  EXPECT_EQ(vexo2.slide().getMaxSlideValue(), 38000u);
  EXPECT_EQ(brenn.slide().getPositionDivisor(), 10u);
  EXPECT_EQ(brenn.slide().getMaxSlideValue(), 35999u);
  EXPECT_FALSE(brenn.slide().isCalibrateOfSlidePossible());
  EXPECT_TRUE(tolvik.slide().isCalibrateOfSlidePossible());
  EXPECT_TRUE(tolvik.slide().isSlideMovingQueriable());
  EXPECT_FALSE(vexo2.slide().isSlideMovingQueriable());
}

} // namespace

namespace
{
using namespace FGTest;

// The record of a move: the position and the flag.
QString moveLine(std::int32_t position, bool flag)
{
  return QStringLiteral("46 8 ") + valueHex(position) +
         (flag ? QStringLiteral("01000000") : QStringLiteral("00000000"));
}

QString nameLine(const char* name, bool flag)
{
  std::array<char, 2049> record{};
  std::strcpy(record.data(), name);
  record[2048] = flag;
  return requestLine(45, record);
}

class SlideRemote : public SensorTest
{
protected:
  template <typename Slide, typename Storage>
  void startSlide(const QString& scenario)
  {
    startSensor<Kyb::LightGrabberObject, Storage, Slide>(scenario);
    Kyb::FG::SlideParamRecord record{};
    char* at = record.data();
    for (std::int32_t v : {2, 50000000, 40000000, 0})
      at = Kyb::FG::putValue(at, v);
    for (double v : {65.0 / 61.0, 69.0 / 61.0, 1.0})
      at = Kyb::FG::putValue(at, v);
    storage().takeSlideParamRecord(record);
  }
};

TEST_F(SlideRemote, Vexo2MovesToTheComputedPosition)
{
  startSlide<Kyb::Vexo2SlideObject, Kyb::Vexo2StorageParams>(QStringLiteral("46 @3 code 11\n"));
  ASSERT_TRUE(slide().setSlideAdvanced(Kyb::VexoSlideObject::SLIDE_LAMBDA1A, false, 1.0, &log));
  ASSERT_TRUE(slide().moveSlide(50000000, true, &log));
  EXPECT_FALSE(slide().setSlide(Kyb::VexoSlideObject::SLIDE_TRANSPARENT, false, &log));
  // The selection changes before the move; the position only with a successful one.
  std::int32_t position = 0;
  EXPECT_EQ(slide().getSlide(&position), Kyb::VexoSlideObject::SLIDE_TRANSPARENT);
  EXPECT_EQ(position, 50000000);
  slide().resetSlidePosition();
  EXPECT_EQ(slide().getSlide(&position), Kyb::VexoSlideObject::SLIDE_TARGET);
  EXPECT_EQ(position, 50000000);
  EXPECT_EQ(finish(), (QStringList{moveLine(31590292, false), moveLine(50000000, true), moveLine(6400000, false)}));
}

TEST_F(SlideRemote, NamedSlidesTakeThePositionTheServerReached)
{
  startSlide<Kyb::BrennGraySlideObject, Kyb::BrennGrayStorageParams>(
      QStringLiteral("45 @1 record 10270000\n45 @2 code 12\n142 @1 record 01\n142 @2 record 00\n"));
  // A plain grey-code slide still sends a field it does not list.
  ASSERT_TRUE(slide().setSlide(Kyb::VexoSlideObject::SLIDE_POINTS, true, &log));
  EXPECT_FALSE(slide().setSlide(Kyb::VexoSlideObject::SLIDE_GRAYCODE0, false, &log));
  std::int32_t position = 0;
  EXPECT_EQ(slide().getSlide(&position), Kyb::VexoSlideObject::SLIDE_POINTS);
  EXPECT_EQ(position, 10000);
  bool moving = false;
  ASSERT_TRUE(slide().isSlideMoving(&moving, &log));
  EXPECT_TRUE(moving);
  ASSERT_TRUE(slide().isSlideMoving(&moving, &log));
  EXPECT_FALSE(moving);
  ASSERT_TRUE(slide().makeReferenceMovement(true, &log));
  slide().resetSlidePosition();
  EXPECT_EQ(slide().getSlide(&position), Kyb::VexoSlideObject::SLIDE_TARGET);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(finish(), (QStringList{nameLine("points", true), nameLine("graycode0", false), QStringLiteral("142 0 "),
                                   QStringLiteral("142 0 "), QStringLiteral("47 1 01")}));
}

} // namespace
