#include "../abm_parameter.h"
#include "abm_test_stream.h"

#include "kyb_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Kyb;
using namespace Kyb::ABM;
using AbmTest::writeBlock;

namespace
{
Parameter loaded(const std::string& bytes, Parameter p = Parameter(), bool* ok = nullptr, QString* log = nullptr)
{
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  ErrorLog errors(true);
  const bool result = p.load(&stream, &errors);
  if (ok)
    *ok = result;
  if (log)
    *log = errors.getLog();
  return p;
}
} // namespace

TEST(ParameterTest, DefaultsAndMemoryRecord)
{
  const Parameter p;
  unsigned char bytes[48];
  static_assert(sizeof(Parameter) == 48);
  std::memcpy(bytes, &p, sizeof bytes);
  double d;
  std::int32_t i;
  std::uint32_t u;
  std::memcpy(&d, bytes, 8);
  EXPECT_EQ(d, 0.001);
  std::memcpy(&d, bytes + 8, 8);
  EXPECT_EQ(d, 10.0);
  std::memcpy(&u, bytes + 16, 4);
  EXPECT_EQ(u, 20u);
  std::memcpy(&u, bytes + 20, 4);
  EXPECT_EQ(u, 3u);
  std::memcpy(&d, bytes + 24, 8);
  EXPECT_EQ(d, -1.0);
  std::memcpy(&i, bytes + 32, 4);
  EXPECT_EQ(i, 1);
  std::memcpy(&i, bytes + 36, 4);
  EXPECT_EQ(i, 99);
  std::memcpy(&i, bytes + 40, 4);
  EXPECT_EQ(i, 0);
  std::memcpy(&i, bytes + 44, 4);
  EXPECT_EQ(i, 0);
}

TEST(ParameterTest, ChangedConstantChangesLaterDefaults)
{
  const unsigned int saved = Parameter::MAX_ITER_SOLVE;
  Parameter::MAX_ITER_SOLVE = 7;
  EXPECT_EQ(Parameter().getMaxIter(), 7u);
  Parameter::MAX_ITER_SOLVE = saved;
  EXPECT_EQ(Parameter::MAX_ITER_STARTPOINTS, 30u);
  EXPECT_EQ(Parameter::MAX_SAMPLES, 0xFFFFFFFFu);
}

TEST(ParameterTest, SaveWritesVersionSixAndRoundTrips)
{
  Parameter p;
  p.setAccuracy(0.25);
  p.setResidual(3.5);
  p.setBreakAccuracy(0.01);
  p.setInterpolationMethod(INTERPOLATION_CATMULL);
  p.setMaskLimits(5, 80);
  p.setObservations(120);
  p.setMaxIter(4);
  ErrorLog log;
  const std::string bytes = AbmTest::writeStream([&](IO::OutStream& out) { ASSERT_TRUE(p.save(&out, &log)); });
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  stream.openBlock();
  EXPECT_EQ(stream.getBlockVersion(), 6u);
  EXPECT_EQ(stream.getBlockSize(), 40u);
  bool ok = false;
  const Parameter back = loaded(bytes, Parameter(), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.getMaxIter(), 20u) << "iteration limits are not stored";
}

TEST(ParameterTest, OlderVersionsSetTheMissingFields)
{
  Parameter start;
  start.setObservations(9);
  start.setMaxIter(11);
  int m1, m2;

  Parameter v1 = loaded(writeBlock(16, 1, [](IO::OutStream& o) { o.writeDouble(0.5), o.writeDouble(2); }), start);
  v1.getMaskLimits(m1, m2);
  EXPECT_EQ(v1.getAccuracy(), 0.5);
  EXPECT_EQ(v1.getResidual(), 2.0);
  EXPECT_EQ(v1.getBreakAccuracy(), -1.0);
  EXPECT_EQ(v1.getInterpolationMethod(), INTERPOLATION_BILINEAR);
  EXPECT_EQ(std::make_pair(m1, m2), std::make_pair(-1, -1));
  EXPECT_EQ(v1.getMaxIter(), 11u);

  start.setInterpolationMethod(INTERPOLATION_MITCHELL);
  Parameter v3 = loaded(
      writeBlock(28, 3,
                 [](IO::OutStream& o) { o.writeDouble(0.5), o.writeDouble(2), o.writeDouble(0.1), o.writeInt(1); }),
      start);
  v3.getMaskLimits(m1, m2);
  EXPECT_EQ(v3.getBreakAccuracy(), 0.1);
  EXPECT_EQ(v3.getInterpolationMethod(), INTERPOLATION_BSPLINE);
  EXPECT_EQ(std::make_pair(m1, m2), std::make_pair(-1, -1));

  const auto v4Body = [](IO::OutStream& o) {
    o.writeDouble(0.5), o.writeDouble(2), o.writeDouble(0.1);
    o.writeInt(2), o.writeInt(12345), o.writeInt(4), o.writeInt(90);
  };
  Parameter v4 = loaded(writeBlock(40, 4, v4Body), start);
  v4.getMaskLimits(m1, m2);
  EXPECT_EQ(std::make_pair(m1, m2), std::make_pair(4, 90)) << "the second integer is skipped";
  EXPECT_EQ(v4.getObservations(), 9);

  Parameter v5 = loaded(writeBlock(44, 5, [&](IO::OutStream& o) { v4Body(o), o.writeInt(77); }), start);
  EXPECT_EQ(v5.getObservations(), 77);
}

TEST(ParameterTest, UnknownVersionAndShortBlockFail)
{
  Parameter start;
  start.setAccuracy(0.3);
  bool ok = true;
  QString log;
  const Parameter p =
      loaded(writeBlock(16, 7, [](IO::OutStream& o) { o.writeDouble(1), o.writeDouble(2); }), start, &ok, &log);
  EXPECT_FALSE(ok);
  EXPECT_EQ(log, QStringLiteral("unknown parameter block version"));
  EXPECT_EQ(p.getAccuracy(), 0.3);

  ok = true;
  loaded(writeBlock(8, 6, [](IO::OutStream& o) { o.writeDouble(1); }), start, &ok, &log);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(log.isEmpty());
}

TEST(ParameterTest, EqualityAndEquivalence)
{
  struct Case
  {
    const char* name;
    void (*change)(Parameter& a, Parameter& b);
    bool equal;
    bool equivalent;
  };
  const Case cases[] = {
      {"maxIter only", [](Parameter& a, Parameter&) { a.setMaxIter(2), a.setEarlyBreakIter(9); }, true, true},
      {"break -1 vs 0", [](Parameter& a, Parameter& b) { a.setBreakAccuracy(-1), b.setBreakAccuracy(0); }, false, true},
      {"break 0.001 vs -1", [](Parameter& a, Parameter& b) { a.setBreakAccuracy(0.001), b.setBreakAccuracy(-1); },
       false, false},
      {"observations 0 vs -5", [](Parameter& a, Parameter& b) { a.setObservations(0), b.setObservations(-5); }, false,
       true},
      {"observations 0 vs 3", [](Parameter& a, Parameter& b) { a.setObservations(0), b.setObservations(3); }, false,
       false},
      {"accuracy within 1e-12", [](Parameter& a, Parameter& b) { a.setAccuracy(1.0), b.setAccuracy(1.0 + 1e-13); },
       true, true},
      {"tiny against zero", [](Parameter& a, Parameter& b) { a.setAccuracy(1e-60), b.setAccuracy(0); }, true, true},
      {"zero against tiny", [](Parameter& a, Parameter& b) { a.setAccuracy(0), b.setAccuracy(1e-60); }, false, false},
      {"mask limits", [](Parameter& a, Parameter&) { a.setMaskLimits(1, 98); }, false, false},
      {"method", [](Parameter& a, Parameter&) { a.setInterpolationMethod(INTERPOLATION_BSPLINE); }, false, false},
  };
  for (const Case& c : cases)
  {
    Parameter a, b;
    c.change(a, b);
    EXPECT_EQ(a == b, c.equal) << c.name;
    EXPECT_EQ(a != b, !c.equal) << c.name;
    EXPECT_EQ(a.equivalent(b), c.equivalent) << c.name;
  }
}
