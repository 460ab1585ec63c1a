#include "kyb_color.h"

#include <istream>
#include <ostream>
#include <tuple>

namespace Kyb
{
namespace
{
std::uint8_t fade(std::uint8_t value)
{
  return static_cast<std::uint8_t>((value + 255) / 3);
}
} // namespace

Color Color::fadeColor() const
{
  return Color(fade(r), fade(g), fade(b), a);
}

bool ColorCmp::operator()(const Color& first, const Color& second) const
{
  return std::tie(first.r, first.g, first.b, first.a) < std::tie(second.r, second.g, second.b, second.a);
}

std::ostream& operator<<(std::ostream& out, const Color& color)
{
  return out << unsigned(color.r) << ' ' << unsigned(color.g) << ' ' << unsigned(color.b) << ' ' << unsigned(color.a);
}

std::istream& operator>>(std::istream& in, Color& color)
{
  int red = 0;
  int green = 0;
  int blue = 0;
  int alpha = 0;
  in >> red >> green >> blue >> alpha;
  // The end of the input right after the last number still is a full colour.
  if (!in.fail())
    color = Color(static_cast<std::uint8_t>(red & 0xFF), static_cast<std::uint8_t>(green & 0xFF),
                  static_cast<std::uint8_t>(blue & 0xFF), static_cast<std::uint8_t>(alpha & 0xFF));
  return in;
}

} // namespace Kyb
