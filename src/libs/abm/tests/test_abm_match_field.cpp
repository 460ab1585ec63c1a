#include "../abm_facets.h"
#include "../abm_mask.h"
#include "../abm_progress.h"
#include "abm_test_facets.h"
#include "abm_test_images.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_progress.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
const BaVec2d<double> SHIFT(1.3, -0.8);
constexpr unsigned int GRID = 6;

struct Field
{
  std::unique_ptr<Image8> ref = AbmTest::texture(128, 128, 0, 0);
  std::unique_ptr<Image8> search = AbmTest::texture(128, 128, SHIFT.x, SHIFT.y);
  Facets reference = AbmTest::squareGrid(GRID, GRID, 20, 20, 16, 12); // sx = sy = 0.75
  Facets result;
  Parameter param;
  std::set<FacetID, FacetIDCompare> starts = {FacetID{2, 2}};

  Field()
  {
    param.setInterpolationMethod(INTERPOLATION_BSPLINE);
    param.setAccuracy(0.01);
    result = Facets(GRID, GRID);
    Facet& start = result(2, 2);
    start = reference(2, 2).moveBy(SHIFT + BaVec2d<double>(0.2, -0.1));
    start.setUseable(true);
  }

  bool run(const ABMMaskInfo* mask = nullptr)
  {
    const unsigned int job = ABM::Progress::registerJob(QStringLiteral("field"));
    ErrorLog log;
    const bool ok =
        result.match(job, reference, 15, 15, 0.75, 0.75, param, starts, ref.get(), search.get(), mask, &log);
    ABM::Progress::unregisterJob(job);
    return ok;
  }

  int matchedWithin(double tol) const
  {
    int n = 0;
    for (unsigned int y = 0; y < GRID; ++y)
      for (unsigned int x = 0; x < GRID; ++x)
      {
        const Facet& f = result(y, x);
        const BaVec2d<double> d = f.getCenter() - reference(y, x).getCenter() - SHIFT;
        n += f.isValid() && f.isComputed() && std::fabs(d.x) < tol && std::fabs(d.y) < tol;
      }
    return n;
  }
};

class CPUs
{
public:
  explicit CPUs(int n) : saved(OS::getNumberOfCPUs()) { OS::setNumberOfCPUs(n); }
  ~CPUs() { OS::setNumberOfCPUs(saved); }

private:
  int saved;
};
} // namespace

TEST(MatchFieldTest, OneWorkerMatchesTheWholeField)
{
  CPUs one(1);
  Field field;
  ABM::Progress::clearLog();
  EXPECT_TRUE(field.run());
  EXPECT_EQ(field.matchedWithin(0.02), int(GRID * GRID));
  const std::vector<ABM::Progress::Info> log = ABM::Progress::getLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, QStringLiteral("field"));
  EXPECT_EQ(log[0].doneAtStart, 1u);
  EXPECT_EQ(log[0].openAtStart, GRID * GRID - 1);
  ABM::Progress::clearLog();
}

TEST(MatchFieldTest, AllWorkersAgreeWithOneWithinTolerance)
{
  Field single;
  {
    CPUs one(1);
    single.run();
  }
  Field parallel;
  {
    CPUs four(4);
    EXPECT_TRUE(parallel.run());
  }
  EXPECT_EQ(parallel.matchedWithin(0.02), int(GRID * GRID));
  for (unsigned int y = 0; y < GRID; ++y)
    for (unsigned int x = 0; x < GRID; ++x)
    {
      const BaVec2d<double> d = parallel.result(y, x).getCenter() - single.result(y, x).getCenter();
      EXPECT_LT(d.length(), 0.01) << x << ", " << y;
    }
}

TEST(MatchFieldTest, MaskedAndReducedSamples)
{
  CPUs one(1);
  Field field;
  ABMMaskInfo mask(GRID, GRID, 15, 15);
  mask.setMaskLimit(field.param);
  mask.calcMask(field.reference, field.ref.get());
  ASSERT_TRUE(mask.isValid());
  field.param.setObservations(150);
  field.run(&mask);
  EXPECT_GE(field.matchedWithin(0.02), int(GRID * GRID) - 2);
}

TEST(MatchFieldTest, NothingToStartFrom)
{
  CPUs one(1);
  struct Case
  {
    const char* name;
    void (*prepare)(Field&);
  };
  const Case cases[] = {
      {"start not valid in the result", [](Field& f) { f.result(2, 2).setBad(true); }},
      {"start outside the grid",
       [](Field& f) {
         f.starts = {FacetID{GRID, 0}};
       }},
      {"abort before the run", [](Field&) { Kyb::Progress::setAbortFlag(true); }},
      {"no processor", [](Field&) { OS::setNumberOfCPUs(-1); }},
  };
  for (const Case& c : cases)
  {
    Field field;
    c.prepare(field);
    EXPECT_TRUE(field.run()) << c.name;
    Kyb::Progress::setAbortFlag(false);
    OS::setNumberOfCPUs(1);
    EXPECT_EQ(field.matchedWithin(1.0), 0) << c.name;
  }
}

TEST(MatchFieldTest, StartFacetNeedsOpenNeighbours)
{
  Field field;
  for (unsigned int y = 0; y < GRID; ++y)
    for (unsigned int x = 0; x < GRID; ++x)
      field.result(y, x).setUseable(true);
  EXPECT_FALSE(field.result.checkStartfacet(field.reference, FacetID{2, 2}));
  field.result(2, 3).setInterpolated(true);
  EXPECT_TRUE(field.result.checkStartfacet(field.reference, FacetID{2, 2}));
  field.reference(2, 3).setMasked(true);
  EXPECT_FALSE(field.result.checkStartfacet(field.reference, FacetID{2, 2}));
  EXPECT_FALSE(field.result.checkStartfacet(field.reference, FacetID{0, GRID}));
}

TEST(MatchFieldTest, BadResultIsStoredButDoesNotSpread)
{
  CPUs one(1);
  Field field;
  field.param.setResidual(0.0); // every fit leaves some residual
  EXPECT_TRUE(field.run());
  const Facet& start = field.result(2, 2);
  EXPECT_TRUE(start.isBad());
  EXPECT_TRUE(start.isComputed());
  EXPECT_FALSE(start.isInvalid());
  int useable = 0;
  for (const Facet& f : field.result)
    useable += f.isUseable();
  EXPECT_EQ(useable, 1);
}
