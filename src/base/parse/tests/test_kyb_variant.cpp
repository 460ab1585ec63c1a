#include "kyb_variant.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb;

namespace
{
Variant vectorOf(std::initializer_list<Variant> values)
{
  return Variant(Variant::Vector(values));
}
} // namespace

TEST(Variant, TextFormOfEveryKind)
{
  Variant::Map map;
  map[QStringLiteral("b")] = Variant(2);
  map[QStringLiteral("a")] = Variant("x");
  const struct
  {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(), "<invalid>"},
      {Variant(Variant::STATE_NONE), "None"},
      {Variant::NONE, "None"},
      {Variant::INVALID, "<invalid>"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(-12), "-12"},
      {Variant(0.0), "0.00000000e+00"},
      {Variant(1.5), "1.50000000e+00"},
      {Variant(-0.001), "-1.00000000e-03"},
      {Variant(1e300), "1.00000000e+300"},
      {Variant("it's"), "'it\\'s'"},
      {Variant(QStringLiteral("a\nb\\")), "'a\\nb\\\\'"},
      {Variant(QString::fromUtf8("\xc3\xa4")), "'\xc3\xa4'"},
      {vectorOf({Variant(1), Variant("a"), Variant::NONE}), "[1, 'a', None]"},
      {vectorOf({vectorOf({}), vectorOf({Variant(true)})}), "[[], [True]]"},
      {Variant(map), "{'a': 'x', 'b': 2}"},
      {Variant(Variant::Map()), "{}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.text)) << c.text;
}

TEST(Variant, ByteStringIsReadAsUtf8)
{
  EXPECT_EQ(Variant("\xc3\xa4").getString(), QString(QChar(0xe4)));
}

TEST(Variant, ConstantsAreUsableBeforeAnyDynamicInitialisation)
{
  // Constant-initialised: their kind is right even for static initialisers of other libraries.
  EXPECT_EQ(Variant::NONE.getType(), Variant::TYPE_NONE);
  EXPECT_EQ(Variant::INVALID.getType(), Variant::TYPE_INVALID);
}

TEST(Variant, Equality)
{
  Variant::Map ab, ba, a;
  ab[QStringLiteral("a")] = Variant(1);
  ab[QStringLiteral("b")] = vectorOf({Variant(2.5)});
  ba[QStringLiteral("b")] = vectorOf({Variant(2.5)});
  ba[QStringLiteral("a")] = Variant(1);
  a[QStringLiteral("a")] = Variant(1);

  EXPECT_NE(Variant(1), Variant(1.0));
  EXPECT_EQ(Variant(2.5), Variant(2.5));
  EXPECT_NE(Variant(std::nan("")), Variant(std::nan("")));
  EXPECT_NE(Variant::NONE, Variant::INVALID);
  EXPECT_EQ(Variant::NONE, Variant(Variant::STATE_NONE));
  EXPECT_EQ(Variant(true), Variant(true));
  EXPECT_NE(Variant(true), Variant(1));
  EXPECT_NE(Variant("A"), Variant("a"));
  EXPECT_EQ(Variant(ab), Variant(ba));
  EXPECT_NE(Variant(ab), Variant(a));
  EXPECT_NE(vectorOf({Variant(1), Variant(2)}), vectorOf({Variant(2), Variant(1)}));
  EXPECT_NE(vectorOf({Variant(1)}), vectorOf({Variant(1), Variant(1)}));
}

TEST(Variant, CopiesAreDeep)
{
  Variant b = vectorOf({Variant("x"), vectorOf({Variant(1)})});
  Variant a;
  a = b;
  b = Variant(7);
  EXPECT_EQ(a.toString(), QStringLiteral("['x', [1]]"));

  Variant c(a);
  a = Variant::NONE;
  EXPECT_EQ(c.getVector().at(1).getVector().at(0).getInt(), 1);

  c = c;
  EXPECT_EQ(c.toString(), QStringLiteral("['x', [1]]"));
}

TEST(Variant, MovedFromVariantIsInvalid)
{
  Variant a("text");
  Variant b(std::move(a));
  EXPECT_EQ(b.getString(), QStringLiteral("text"));
  EXPECT_EQ(a.getType(), Variant::TYPE_INVALID); // NOLINT(bugprone-use-after-move)
}

TEST(VariantDeathTest, GetterOfAnotherKindIsAProgrammingError)
{
  EXPECT_DEATH(Variant(1.0).getInt(), "Internal program error: Value is not an integer");
  EXPECT_DEATH(Variant(1).getBool(), "Internal program error: Value is not a boolean");
  EXPECT_DEATH(Variant::NONE.getDouble(), "Internal program error: Value is not a double");
  EXPECT_DEATH(Variant(1).getString(), "Internal program error: Value is not a string");
  EXPECT_DEATH(Variant(1).getVector(), "Internal program error: Value is not a vector");
  EXPECT_DEATH(Variant(1).getMap(), "Internal program error: Value is not a map");
}
