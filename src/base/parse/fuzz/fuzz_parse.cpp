// Reads arbitrary bytes as a parameter text: whole into a cache, and as a
// search for one parameter with an expected kind taken from the first byte.
// Every fault of the text must surface as a ParamError.
#include "kyb_collector.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_parser_cache.h"

#include "kyb_struct_vector.h"

#include <cstddef>
#include <cstdint>

namespace
{
void readWhole(const QString& text)
{
  Kyb::ParserCache cache;
  try
  {
    Kyb::Parse::parse(text, &cache);
  }
  catch (const Kyb::ParamError&)
  {}
  // Binary blocks decode within a small bound, so that a bomb cannot pass.
  for (auto it = cache.getParameterBegin(); it != cache.getParameterEnd(); ++it)
  {
    try
    {
      Kyb::StructVector<unsigned char> data;
      cache.getBinary(it->first, &data, 1u << 20);
    }
    catch (const Kyb::ParamError&)
    {}
  }
}

void search(const QString& text, Kyb::Collector::State_t expected)
{
  try
  {
    Kyb::Collector collector(QStringLiteral("a"), expected);
    QString rest = text;
    collector.parse(rest);
    Kyb::Parse::parameterExists(rest, QStringLiteral("b"));
  }
  catch (const Kyb::ParamError&)
  {}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const auto expected = static_cast<Kyb::Collector::State_t>(data[0] % 36);
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  readWhole(text);
  search(text, expected);
  return 0;
}
