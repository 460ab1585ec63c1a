#include "kyb_font.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::Font;

TEST(Font, DefaultsAndStyleBits)
{
  Font font;
  EXPECT_EQ(font.getFamily(), QStringLiteral("Verdana"));
  EXPECT_EQ(font.getSize(), 12.0);
  EXPECT_EQ(font.getStyle(), Font::NORMAL);

  font.setStyle(Font::BOLD | Font::ITALIC);
  font.setUnderline(true);
  font.setStrikeout(true);
  EXPECT_EQ(font.getStyle(), 99u);
  font.setUnderline(false);
  EXPECT_FALSE(font.getUnderline());
  EXPECT_TRUE(font.getStrikeout());
  EXPECT_EQ(font.getStyle(), 67u);

  EXPECT_EQ(Font::getStyleMask() | Font::getEffectsMask(), 127u);
  EXPECT_EQ(Font::getStyleMask() & Font::getEffectsMask(), 0u);
}

TEST(Font, EqualityToleratesRoundingOfTheSize)
{
  const Font base(QStringLiteral("Arial"), 10.0, Font::BOLD);
  EXPECT_EQ(base, Font(QStringLiteral("Arial"), 10.0 * (1.0 + 1e-13), Font::BOLD));
  EXPECT_NE(base, Font(QStringLiteral("Arial"), 10.0 * (1.0 + 1e-11), Font::BOLD));
  EXPECT_NE(base, Font(QStringLiteral("arial"), 10.0, Font::BOLD));
  EXPECT_NE(base, Font(QStringLiteral("Arial"), 10.0, Font::ITALIC));
  EXPECT_EQ(Font(QStringLiteral("A"), 1e-60), Font(QStringLiteral("A"), 0.0));
  EXPECT_NE(Font(QStringLiteral("A"), 1e-40), Font(QStringLiteral("A"), 0.0));
}

TEST(Font, SystemLabelFont)
{
  const Font initial = Font::getSystemLabelFont();
  EXPECT_EQ(initial, Font(QStringLiteral("Verdana"), 8.0, Font::NORMAL));

  Font::getSystemLabelFont().setSize(9.0);
  EXPECT_EQ(Font::getSystemLabelFont().getSize(), 9.0);
  Font::setSystemLabelFont(initial);
  EXPECT_EQ(Font::getSystemLabelFont(), initial);
}

TEST(Font, ParameterStringWritesVersionThree)
{
  EXPECT_EQ(Font().getParameterString(), QStringLiteral("3-12.0000-127-0-Verdana"));
  EXPECT_EQ(Font(QStringLiteral("Arial"), 10.5, Font::BOLD | Font::UNDERLINE).getParameterString(),
            QStringLiteral("3-10.5000-127-34-Arial"));
  EXPECT_EQ(Font::createParameterString(false, QStringLiteral("X"), false, 9.0, 2, 2), QStringLiteral("3-0.0000-2-2-"));
  EXPECT_EQ(Font(QStringLiteral("Sans-Serif"), 1.23456).getParameterString(),
            QStringLiteral("3-1.2346-127-0-Sans-Serif"));
}

TEST(Font, ReadingParameterStrings)
{
  struct Case
  {
    const char* text;
    bool result;
    const char* family;
    double size;
    unsigned style;
  };
  // Every case starts from Times, 12, style 33.
  const Case cases[] = {
      {"3-10.5000-127-34-Arial", true, "Arial", 10.5, 34},
      {"3-0-2-2-", true, "Times", 12.0, 35},                // only the bold bit is named
      {"3-0-96-0-", true, "Times", 12.0, 1},                // clears the effects only
      {"1-14-1-Courier New", true, "Courier New", 14.0, 1}, // old forms set all seven bits
      {"2-9-2-Sans-Serif", true, "Sans-Serif", 9.0, 2},     // the family may hold '-'
      {"3-11-127-4-X", true, "Times", 11.0, 4},             // one-character family is ignored
      {"1-x-4-Arial", true, "Times", 12.0, 33},             // size 0 ends parsing
      {"3-11-y-4-Arial", true, "Times", 11.0, 33},          // mask 0: style kept
      {"1-13-z-Arial", true, "Times", 13.0, 0},             // style 0 ends parsing
      {"1-13", true, "Times", 12.0, 33},                    // no field reached
      {"0-12-1-Arial", false, "Times", 12.0, 33},
      {"4-12-127-1-Arial", false, "Times", 12.0, 33},
      {"v-12-127-1-Arial", false, "Times", 12.0, 33},
      {"Arial", false, "Times", 12.0, 33},
  };
  for (const Case& c : cases)
  {
    Font font(QStringLiteral("Times"), 12.0, 33);
    EXPECT_EQ(font.createFromParameterString(QString::fromUtf8(c.text)), c.result) << c.text;
    EXPECT_EQ(font.getFamily(), QString::fromUtf8(c.family)) << c.text;
    EXPECT_EQ(font.getSize(), c.size) << c.text;
    EXPECT_EQ(font.getStyle(), c.style) << c.text;
  }
}

TEST(Font, TextFormIsOneWordAndReadsBack)
{
  const Font font(QString::fromUtf8("DejaVu Sans \u00c4"), 10.5, Font::BOLD | Font::UNDERLINE);
  std::ostringstream out;
  out << font << ' ' << Font();
  const std::string text = out.str();
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 1);

  std::istringstream in(text);
  Font first(QStringLiteral("Times"), 3.0, 0);
  Font second(QStringLiteral("Times"), 3.0, 0);
  in >> first >> second;
  EXPECT_EQ(first, font);
  EXPECT_EQ(second, Font());
}

TEST(Font, OldTextFormIsLatin1)
{
  // Version 1 wrote the family as Latin-1: the byte E4 is an a-umlaut.
  std::istringstream in("1-14-1-M\\xe4rz");
  Font font;
  in >> font;
  EXPECT_EQ(font.getFamily(), QString::fromUtf8("M\u00e4rz"));
  EXPECT_EQ(font.getSize(), 14.0);
  EXPECT_EQ(font.getStyle(), 1u);
}
