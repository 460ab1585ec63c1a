#include "kyb_parse_grammar.h"

#include "kyb_collector.h"

#include <boost/spirit/home/x3.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Kyb
{
namespace
{
namespace x3 = boost::spirit::x3;
using Iterator = const char*;

// Thrown by an expectation point; the guard in ParameterGrammer::run catches it.
struct ExpectationFailure
{
  Collector::Error_t code;
};

// What the actions reach through the parse context.
struct Sink
{
  Collector& collector;
  const char* base;
};
struct SinkTag;

template <typename Context>
Collector& collectorOf(const Context& context)
{
  return x3::get<SinkTag>(context).collector;
}

constexpr bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isDigit(char c)
{
  return c >= '0' && c <= '9';
}
constexpr bool isLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isNameChar(char c)
{
  return isLetter(c) || isDigit(c) || c == '_';
}
constexpr bool isBase64Char(char c)
{
  return isLetter(c) || isDigit(c) || c == '+' || c == '/';
}

int hexDigit(char c)
{
  if (isDigit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

Iterator skipDigits(Iterator p, Iterator last)
{
  while (p != last && isDigit(*p))
    ++p;
  return p;
}

Iterator skipSign(Iterator p, Iterator last)
{
  return (p != last && (*p == '+' || *p == '-')) ? p + 1 : p;
}

// A byte range of the parsed buffer, handed to the text actions.
struct Text
{
  Iterator begin = nullptr;
  Iterator end = nullptr;
  operator std::string_view() const { return {begin, static_cast<std::size_t>(end - begin)}; }
};

// The skipper: one blank.
struct Blank : x3::parser<Blank>
{
  using attribute_type = x3::unused_type;
  static const bool has_attribute = false;

  template <typename Context, typename RContext, typename Attribute>
  bool parse(Iterator& first, const Iterator& last, const Context&, RContext&, Attribute&) const
  {
    if (first == last || !isBlank(*first))
      return false;
    ++first;
    return true;
  }
};

// A token read without inner blanks after the blanks in front of it.
// Derived::scan advances its iterator only on success.
template <typename Derived, typename Value>
struct Token : x3::parser<Derived>
{
  using attribute_type = Value;
  static const bool has_attribute = true;

  template <typename Context, typename RContext, typename Attribute>
  bool parse(Iterator& first, const Iterator& last, const Context& context, RContext&, Attribute& attribute) const
  {
    x3::skip_over(first, last, context);
    Value value{};
    if (!static_cast<const Derived&>(*this).scan(first, last, value))
      return false;
    x3::traits::move_to(value, attribute);
    return true;
  }
};

// Optional sign and decimal digits whose value lies in [Min, Max].
template <typename Value, std::int64_t Min, std::int64_t Max>
struct Integer : Token<Integer<Value, Min, Max>, Value>
{
  bool scan(Iterator& it, Iterator last, Value& value) const
  {
    const Iterator digits = skipSign(it, last);
    const Iterator end = skipDigits(digits, last);
    if (end == digits)
      return false;
    const Iterator from = *it == '+' ? it + 1 : it; // from_chars takes no plus sign
    std::int64_t wide = 0;
    const auto [stop, error] = std::from_chars(from, end, wide);
    if (error != std::errc() || stop != end || wide < Min || wide > Max)
      return false;
    value = static_cast<Value>(wide);
    it = end;
    return true;
  }
};

// A decimal number; the strict form needs a point or an exponent. Values
// beyond the range of a double are no number. Converted independently of
// the locale and correctly rounded.
template <bool Strict>
struct Real : Token<Real<Strict>, double>
{
  bool scan(Iterator& it, Iterator last, double& value) const
  {
    Iterator p = skipSign(it, last);
    const Iterator integerBegin = p;
    p = skipDigits(p, last);
    const bool integerDigits = p != integerBegin;
    bool point = false;
    if (p != last && *p == '.')
    {
      const Iterator fraction = skipDigits(p + 1, last);
      point = integerDigits || fraction != p + 1;
      if (point)
        p = fraction;
    }
    if (!integerDigits && !point)
      return false;
    bool exponent = false;
    if (p != last && (*p == 'e' || *p == 'E'))
    {
      const Iterator exponentDigits = skipSign(p + 1, last);
      const Iterator exponentEnd = skipDigits(exponentDigits, last);
      exponent = exponentEnd != exponentDigits;
      if (exponent)
        p = exponentEnd;
    }
    if (Strict && !point && !exponent)
      return false;
    const Iterator from = *it == '+' ? it + 1 : it;
    const auto [stop, error] = std::from_chars(from, p, value);
    if (error != std::errc() || stop != p)
      return false;
    it = p;
    return true;
  }
};

// Text between quotes, quotes included. A backslash escapes the next
// character; "\x" must be followed by one or two hexadecimal digits worth
// at most 127, the range of a signed character.
template <bool DoubleQuotesToo>
struct Quoted : Token<Quoted<DoubleQuotesToo>, Text>
{
  bool scan(Iterator& it, Iterator last, Text& text) const
  {
    if (it == last || !(*it == '\'' || (DoubleQuotesToo && *it == '"')))
      return false;
    const char quote = *it;
    Iterator p = it + 1;
    while (p != last && *p != quote)
    {
      if (*p != '\\')
      {
        ++p;
        continue;
      }
      if (++p == last)
        return false;
      if (*p == 'x' || *p == 'X')
      {
        p = skipHexEscape(p + 1, last);
        if (p == nullptr)
          return false;
      }
      else
        ++p;
    }
    if (p == last)
      return false;
    text = {it, p + 1};
    it = p + 1;
    return true;
  }

  // The end of the digits of a hexadecimal escape, or null when it is invalid.
  static Iterator skipHexEscape(Iterator p, Iterator last)
  {
    int value = 0;
    int digits = 0;
    for (; digits < 2 && p != last && hexDigit(*p) >= 0; ++digits, ++p)
      value = value * 16 + hexDigit(*p);
    return (digits > 0 && value <= 127) ? p : nullptr;
  }
};

// A parameter name: everything up to the next "=", without the blanks
// around it. Fails when no "=" follows.
struct Name : Token<Name, Text>
{
  bool scan(Iterator& it, Iterator last, Text& text) const
  {
    const auto* equals = static_cast<Iterator>(std::memchr(it, '=', static_cast<std::size_t>(last - it)));
    if (equals == nullptr)
      return false;
    Iterator end = equals;
    while (end != it && isBlank(end[-1]))
      --end;
    text = {it, end};
    it = equals;
    return true;
  }
};

// Base64 characters, then padding. Blanks between the characters are passed
// over and stay part of the text.
struct Base64 : Token<Base64, Text>
{
  bool scan(Iterator& it, Iterator last, Text& text) const
  {
    Iterator end = it;
    end = skipEach(end, last, isBase64Char);
    end = skipEach(end, last, [](char c) { return c == '='; });
    text = {it, end};
    it = end;
    return true;
  }

  template <typename Predicate>
  static Iterator skipEach(Iterator end, Iterator last, Predicate matches)
  {
    for (;;)
    {
      Iterator p = end;
      while (p != last && isBlank(*p))
        ++p;
      if (p == last || !matches(*p))
        return end;
      end = p + 1;
    }
  }
};

// One letter, digit or underscore of the dotted part of a selection.
struct NameChar : x3::parser<NameChar>
{
  using attribute_type = x3::unused_type;
  static const bool has_attribute = false;

  template <typename Context, typename RContext, typename Attribute>
  bool parse(Iterator& first, const Iterator& last, const Context& context, RContext&, Attribute&) const
  {
    x3::skip_over(first, last, context);
    if (first == last || !isNameChar(*first))
      return false;
    ++first;
    return true;
  }
};

// Calls an operation of the collector without consuming input.
template <typename Operation>
struct Do : x3::parser<Do<Operation>>
{
  using attribute_type = x3::unused_type;
  static const bool has_attribute = false;

  constexpr explicit Do(Operation operation) : operation(operation) {}

  template <typename Context, typename RContext, typename Attribute>
  bool parse(Iterator&, const Iterator&, const Context& context, RContext&, Attribute&) const
  {
    operation(collectorOf(context));
    return true;
  }

  Operation operation;
};

template <void (Collector::*Operation)()>
constexpr auto then = Do([](Collector& collector) { (collector.*Operation)(); });

constexpr auto setState(Collector::State_t state)
{
  return Do([state](Collector& collector) { collector.setState(state); });
}

// Semantic action handing a token's value to an operation of the collector.
template <auto Operation>
constexpr auto call = [](auto& context) { (collectorOf(context).*Operation)(x3::_attr(context)); };

// An expectation point: when the subject fails, the parse ends with the code.
template <typename Subject>
struct Expect : x3::unary_parser<Subject, Expect<Subject>>
{
  using base_type = x3::unary_parser<Subject, Expect<Subject>>;
  static const bool is_pass_through_unary = true;

  constexpr Expect(const Subject& subject, Collector::Error_t code) : base_type(subject), code(code) {}

  template <typename Context, typename RContext, typename Attribute>
  bool parse(Iterator& first, const Iterator& last, const Context& context, RContext& rcontext,
             Attribute& attribute) const
  {
    if (this->subject.parse(first, last, context, rcontext, attribute))
      return true;
    throw ExpectationFailure{code};
  }

  Collector::Error_t code;
};

template <typename Subject>
constexpr auto expect(Collector::Error_t code, const Subject& subject)
{
  return Expect<typename x3::extension::as_parser<Subject>::value_type>(x3::as_parser(subject), code);
}

// A constructor keyword with or without the module prefix.
constexpr auto keyword(const char* shortName, const char* longName)
{
  return x3::lit(shortName) | x3::lit(longName);
}

using S = Collector;

// Parameter values and vector elements also take the unsigned 32-bit range,
// so that every unsigned value written can be read back; the parts of a
// composite value stay signed 32-bit.
const Integer<std::int64_t, INT32_MIN, UINT32_MAX> integer;
const Integer<int, INT32_MIN, INT32_MAX> compositeInteger;
const Real<true> strictReal;
const Real<false> number;
const Quoted<true> anyQuoted;
const Quoted<false> singleQuoted;

const auto compositeInt = compositeInteger[call<&S::addCompositeInt>];
const auto compositeReal = number[call<&S::addCompositeReal>];

const auto selectionValue = x3::lit("app.selection") >> -(x3::lit('.') >> +NameChar()) >> setState(S::SELECTION);

const auto booleanValue = (x3::lit("True") >> Do([](Collector& c) { c.addBool(true); }) |
                           x3::lit("False") >> Do([](Collector& c) { c.addBool(false); })) >>
                          setState(S::BOOLEAN);
const auto integerValue = integer[call<&S::addInt>] >> setState(S::INTEGER);
const auto realValue = strictReal[call<&S::addDouble>] >> setState(S::FLOAT);
const auto stringValue = anyQuoted[call<&S::addString>] >> setState(S::STRING);

const auto fileType = '(' >> singleQuoted[call<&S::setTypeDescription>] >> ',' >>
                      singleQuoted[call<&S::setTypePattern>] >> ')' >> then<&S::addFileType>;
const auto fileTypeList = x3::lit(',') >> '[' >> -(fileType % ',') >> ']';
const auto fileValue = keyword("File", "zuv.File") >> '(' >> singleQuoted[call<&S::addFile>] >> -fileTypeList >> ')' >>
                       setState(S::FILE);
const auto directoryValue = keyword("Directory", "zuv.Directory") >> '(' >> singleQuoted[call<&S::addDirectory>] >>
                            ')' >> setState(S::DIRECTORY);

const auto dateValue = keyword("Date", "zuv.Date") >> '(' >> compositeInt >> ',' >> compositeInt >> ',' >>
                       compositeInt >> ')' >> then<&S::addDate> >> setState(S::DATE);
const auto colorValue = keyword("Color", "zuv.Color") >> '(' >> compositeInt >> ',' >> compositeInt >> ',' >>
                        compositeInt >> ',' >> compositeInt >> ')' >> then<&S::addColor> >> setState(S::COLOR);
const auto vec2dValue = keyword("Vec2d", "zuv.Vec2d") >> '(' >> compositeReal >> ',' >> compositeReal >> ')' >>
                        then<&S::addVec2d> >> setState(S::VEC2D);
const auto vec3dValue = keyword("Vec3d", "zuv.Vec3d") >> '(' >> compositeReal >> ',' >> compositeReal >> ',' >>
                        compositeReal >> ')' >> then<&S::addVec3d> >> setState(S::VEC3D);
const auto tupleValue = keyword("Tuple", "zuv.Tuple") >> '(' >> compositeInt >> ',' >> compositeInt >> ')' >>
                        then<&S::addTuple> >> setState(S::TUPLE);
const auto tripleValue = keyword("Triple", "zuv.Triple") >> '(' >> compositeInt >> ',' >> compositeInt >> ',' >>
                         compositeInt >> ')' >> then<&S::addTriple> >> setState(S::TRIPLE);
const auto point2dValue = keyword("Point2d", "zuv.Point2d") >> '(' >> compositeReal >> ',' >> compositeReal >> ',' >>
                          compositeInt >> ')' >> then<&S::addPoint2d> >> setState(S::POINT2D);
const auto point3dValue = keyword("Point3d", "zuv.Point3d") >> '(' >> compositeReal >> ',' >> compositeReal >> ',' >>
                          compositeReal >> ',' >> compositeInt >> ')' >> then<&S::addPoint3d> >> setState(S::POINT3D);
const auto fontValue = keyword("Font", "zuv.Font") >> '(' >> singleQuoted[call<&S::addFontFamily>] >> ',' >>
                       compositeReal >> ',' >> compositeInt >> ')' >> then<&S::addFont> >> setState(S::FONT);
const auto binaryValue = keyword("Binary", "zuv.Binary") >> '(' >> '\'' >> Base64()[call<&S::addBinary>] >> '\'' >>
                         ')' >> setState(S::BINARY);

const auto emptyVector = x3::lit('[') >> ']' >> setState(S::EMPTY_VECTOR);

// Once "[" and a first element matched, every further element and the
// closing bracket are expected.
template <typename Element>
constexpr auto vectorOf(const Element& element, Collector::Error_t code, Collector::State_t kind)
{
  return '[' >> element >> *(',' >> expect(code, element)) >> expect(S::VECTOR_DELIMITER_EXPECTED, x3::lit(']')) >>
         setState(kind);
}

const auto vectorValue = emptyVector | vectorOf(booleanValue, S::BOOLEAN_EXPECTED, S::BOOLEAN_VECTOR) |
                         vectorOf(realValue, S::REAL_EXPECTED, S::FLOAT_VECTOR) |
                         vectorOf(integerValue, S::INTEGER_EXPECTED, S::INTEGER_VECTOR) |
                         vectorOf(stringValue, S::STRING_EXPECTED, S::STRING_VECTOR) |
                         vectorOf(fileValue, S::FILE_EXPECTED, S::FILE_VECTOR) |
                         vectorOf(directoryValue, S::DIRECTORY_EXPECTED, S::DIRECTORY_VECTOR) |
                         vectorOf(dateValue, S::DATE_EXPECTED, S::DATE_VECTOR) |
                         vectorOf(colorValue, S::COLOR_EXPECTED, S::COLOR_VECTOR) |
                         vectorOf(vec2dValue, S::VEC2D_EXPECTED, S::VEC2D_VECTOR) |
                         vectorOf(vec3dValue, S::VEC3D_EXPECTED, S::VEC3D_VECTOR) |
                         vectorOf(tupleValue, S::TUPLE_EXPECTED, S::TUPLE_VECTOR) |
                         vectorOf(tripleValue, S::TRIPLE_EXPECTED, S::TRIPLE_VECTOR) |
                         vectorOf(point2dValue, S::POINT2D_EXPECTED, S::POINT2D_VECTOR) |
                         vectorOf(point3dValue, S::POINT3D_EXPECTED, S::POINT3D_VECTOR) |
                         vectorOf(binaryValue, S::BINARY_EXPECTED, S::BINARY_VECTOR);

const auto listValue = keyword("List", "zuv.List") >> '(' >> singleQuoted[call<&S::addChosenEntry>] >> ',' >> '[' >>
                       (singleQuoted[call<&S::addAdmissibleEntry>] % ',') >> ']' >> ')' >> setState(S::LIST);
const auto listVectorValue = keyword("ListVector", "zuv.ListVector") >> '(' >> '[' >>
                             -(singleQuoted[call<&S::addChosenEntry>] % ',') >> ']' >> ',' >> '[' >>
                             (singleQuoted[call<&S::addAdmissibleEntry>] % ',') >> ']' >> ')' >>
                             setState(S::LIST_VECTOR);

// The order decides: reals before integers, and the empty vector first of the vectors.
const auto anyValue = selectionValue | booleanValue | realValue | integerValue | stringValue | fileValue |
                      directoryValue | dateValue | colorValue | vec2dValue | vec3dValue | tupleValue | tripleValue |
                      point2dValue | point3dValue | fontValue | binaryValue | vectorValue | listValue | listVectorValue;

const auto endParameter = [](auto& context) {
  const Sink& sink = x3::get<SinkTag>(context);
  const auto& range = x3::_attr(context);
  sink.collector.setParameterRange(range.begin() - sink.base, range.end() - sink.base);
  sink.collector.endParameter();
};

const auto parameterItem = x3::raw[-x3::lit(',') >> Name()[call<&S::setName>] >> '=' >>
                                   expect(S::ILLEGAL_VALUE_FORMAT, anyValue)][endParameter];

const auto parameterList = *parameterItem;

} // namespace

const char* ParameterGrammer::run(const char* begin, const char* end) const
{
  Sink sink{*m_collector, begin};
  const char* stop = begin;
  try
  {
    x3::phrase_parse(stop, end, x3::with<SinkTag>(sink)[parameterList], Blank());
  }
  catch (const ExpectationFailure& failure)
  {
    m_collector->setError(failure.code);
    return begin;
  }
  return stop;
}

} // namespace Kyb
