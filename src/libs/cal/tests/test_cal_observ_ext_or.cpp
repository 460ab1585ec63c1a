#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <memory>

using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ObservExtOr;
using Kyb::Cal::ObservIntOr;

namespace
{
// Both kinds of record share the link rules; the tests run for each.
template <class Record>
struct Kind;

template <>
struct Kind<ObservExtOr>
{
  static void add(Calibration& c, ObservExtOr* r) { c.addObservExtOr(r); }
  static ObservExtOr* release(Calibration& c, ObservExtOr* r) { return c.releaseObservExtOr(r); }
  static bool exists(const Calibration& c, const ObservExtOr* r) { return c.observExtOrExists(r); }
  static unsigned int count(const Calibration& c) { return c.numberOfObservExtOrs(); }
  static void setValue(ObservExtOr& r, double v) { r.prjCenter.y = v; }
  static double getValue(const ObservExtOr& r) { return r.prjCenter.y; }
};

template <>
struct Kind<ObservIntOr>
{
  static void add(Calibration& c, ObservIntOr* r) { c.addObservIntOr(r); }
  static ObservIntOr* release(Calibration& c, ObservIntOr* r) { return c.releaseObservIntOr(r); }
  static bool exists(const Calibration& c, const ObservIntOr* r) { return c.observIntOrExists(r); }
  static unsigned int count(const Calibration& c) { return c.numberOfObservIntOrs(); }
  static void setValue(ObservIntOr& r, double v) { r.weight.a2 = v; }
  static double getValue(const ObservIntOr& r) { return r.weight.a2; }
};

template <class Record>
class CalObservedOrientation : public ::testing::Test
{
protected:
  using K = Kind<Record>;
  Calibration first{QStringLiteral("a.cal")};
  Calibration second{QStringLiteral("b.cal")};
};

using Records = ::testing::Types<ObservExtOr, ObservIntOr>;
TYPED_TEST_SUITE(CalObservedOrientation, Records);
} // namespace

TYPED_TEST(CalObservedOrientation, LinkAndRelease)
{
  using K = typename TestFixture::K;
  auto* record = new TypeParam();
  record->setCalibration(&this->first);
  EXPECT_TRUE(K::exists(this->first, record));
  EXPECT_EQ(record->calibration, &this->first);
  record->setCalibration(&this->first);
  EXPECT_EQ(K::count(this->first), 1u);

  std::unique_ptr<TypeParam> released(K::release(this->first, record));
  EXPECT_EQ(released->calibration, nullptr);
  EXPECT_EQ(K::count(this->first), 0u);
  released->removeCalibration();

  K::add(this->second, released.get());
  released.reset();
  EXPECT_EQ(K::count(this->second), 0u) << "a deleted record leaves its calibration";
}

TYPED_TEST(CalObservedOrientation, CopiesAreUnlinkedAndAssignmentKeepsTheLink)
{
  using K = typename TestFixture::K;
  auto* record = new TypeParam();
  record->blocked = true;
  record->mask = 5;
  K::setValue(*record, 2.5);
  K::add(this->first, record);

  auto* copy = new TypeParam(*record);
  EXPECT_EQ(copy->calibration, nullptr);
  EXPECT_TRUE(copy->blocked);
  EXPECT_EQ(copy->mask, 5u);
  EXPECT_EQ(K::getValue(*copy), 2.5);
  K::add(this->second, copy);
  EXPECT_EQ(copy->calibration, &this->second);

  auto* live = new TypeParam();
  K::add(this->second, live);
  *live = *record;
  EXPECT_EQ(live->calibration, &this->second);
  EXPECT_EQ(live->mask, 5u);
  EXPECT_EQ(K::getValue(*live), 2.5);
  EXPECT_EQ(K::count(this->second), 2u);
}

TYPED_TEST(CalObservedOrientation, BelongsToOneCalibration)
{
  auto* record = new TypeParam();
  record->setCalibration(&this->first);
  EXPECT_DEATH(record->setCalibration(&this->second), "Internal program error: cal is already set");
}

TEST(CalObservExtOr, CopyObservesNoImage)
{
  Calibration calibration(QStringLiteral("c.cal"));
  auto* camera = new Camera(&calibration);
  auto* image = new Image(camera);
  auto* record = new ObservExtOr();
  record->image = image;
  record->prjCenter = BaVec3d<double>(1, 2, 3);
  calibration.addObservExtOr(record);
  const ObservExtOr copy(*record);
  EXPECT_EQ(copy.image, nullptr);
  EXPECT_EQ(copy.prjCenter, record->prjCenter);

  ObservExtOr target;
  target.image = image;
  target = ObservExtOr();
  EXPECT_EQ(target.image, image) << "assignment keeps the observed image";
}
