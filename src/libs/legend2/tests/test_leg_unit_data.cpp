#include "leg_unit_data.h"

#include "legend_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::UnitData;
using LegendTest::Block;

TEST(UnitData, ConstructionNamesAndEquality)
{
  const UnitData length(&Kyb::uLength);
  EXPECT_TRUE(length.hasUnit());
  EXPECT_EQ(length.getCurrentUnit(), Kyb::uLength.getDefault());
  EXPECT_EQ(length.getUnitName(), Kyb::uLength.getUName(Kyb::uLength.getDefault()));
  const UnitData named(QStringLiteral("N/mm"));
  EXPECT_FALSE(named.hasUnit());
  EXPECT_EQ(named.getUnitName(), QStringLiteral("N/mm"));

  UnitData custom = length;
  custom.setUnitName(QStringLiteral("x"));
  EXPECT_NE(custom, length);
  EXPECT_EQ(UnitData(&Kyb::uLength, Kyb::Unit::INCH), UnitData(&Kyb::uLength, Kyb::Unit::INCH));
}

TEST(UnitData, ParameterText)
{
  EXPECT_EQ(UnitData(QStringLiteral("kg")).getParameterString(QStringLiteral("axis")),
            QStringLiteral(", axis_custom='kg'"));

  const UnitData inch(&Kyb::uLength, Kyb::Unit::INCH);
  QString text = inch.getParameterString(QStringLiteral("axis"));
  UnitData read;
  read.createFromParameterString(text, QStringLiteral("axis"));
  EXPECT_EQ(read, inch);

  UnitData onlyCustom(&Kyb::uLength);
  QString custom = QStringLiteral(", axis_custom='t'");
  onlyCustom.createFromParameterString(custom, QStringLiteral("axis"));
  EXPECT_EQ(onlyCustom.getUnit(), &Kyb::uLength);
  EXPECT_EQ(onlyCustom, [] {
    UnitData expected(&Kyb::uLength);
    expected.setUnitName(QStringLiteral("t"));
    return expected;
  }());

  UnitData unknown(&Kyb::uLength);
  QString bad = QStringLiteral(", axis_unit='NO_SUCH', axis_current='mm'");
  EXPECT_EQ(LegendTest::paramError([&] { unknown.createFromParameterString(bad, QStringLiteral("axis")); }),
            QStringLiteral("unknown unit id"));
  EXPECT_FALSE(unknown.hasUnit());
  QString badCurrent = QStringLiteral(", axis_unit='LENGTH', axis_current='parsec'");
  EXPECT_EQ(LegendTest::paramError([&] { unknown.createFromParameterString(badCurrent, QStringLiteral("axis")); }),
            QStringLiteral("unknown current unit id"));
}

TEST(UnitData, BlockAndText)
{
  const UnitData inch(&Kyb::uLength, Kyb::Unit::INCH);
  UnitData read;
  LegendTest::blockRoundTrip(inch, &read);
  EXPECT_EQ(read, inch);

  UnitData kept(QStringLiteral("kept"));
  LegendTest::readStream(
      LegendTest::blocksBytes({Block(1).boolean(true).uint(0).text("NO_SUCH").text("")}), [&](Kyb::IO::InStream* in) {
        EXPECT_EQ(LegendTest::streamError([&] { kept.load(in); }), QStringLiteral("unknown unit identifier"));
      });
  EXPECT_EQ(kept, UnitData(QStringLiteral("kept")));

  std::ostringstream out;
  out << UnitData(QStringLiteral("a b"));
  EXPECT_EQ(out.str(), "1 0 0 \\ a\\_b");
  std::istringstream in(out.str());
  in >> read;
  EXPECT_EQ(read, UnitData(QStringLiteral("a b")));

  // The shown name of a unit comes back as the custom name.
  std::ostringstream unitOut;
  unitOut << inch;
  std::istringstream unitIn(unitOut.str());
  unitIn >> read;
  EXPECT_EQ(read.getUnitName(), inch.getUnitName());
  EXPECT_NE(read, inch);

  for (const char* text : {"2 0 0 \\ x", "1 1 0 NO_SUCH x"})
  {
    SCOPED_TRACE(text);
    UnitData same(QStringLiteral("same"));
    std::istringstream bad(text);
    bad >> same;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(same, UnitData(QStringLiteral("same")));
  }
}
