#pragma once

// Shared helpers of the colour legend tests: block streams in memory, a writer
// of hand-made blocks for the stored versions, and error capture.

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_color.h"
#include "kyb_param_error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Readable QString values in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
  *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace LegendTest
{
inline const QString FILE_TYPE = QStringLiteral("LEGEND-TEST");

// The bytes of a block stream filled by `write`.
template <typename Write>
std::string streamBytes(Write write)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, FILE_TYPE, 1);
  write(&out);
  out.close();
  return bytes.str();
}

// Runs `read` on a block stream of the bytes.
template <typename Read>
void readStream(const std::string& bytes, Read read)
{
  std::istringstream input(bytes);
  Kyb::IO::InStream in(&input);
  read(&in);
}

// A block of any version built field by field, its size counted as it grows.
class Block
{
public:
  explicit Block(std::uint32_t version) : m_version(version) {}

  Block& boolean(bool value)
  {
    return add(1, [value](Kyb::IO::OutStream* out) { out->writeBool(value); });
  }
  Block& uint(std::uint32_t value)
  {
    return add(4, [value](Kyb::IO::OutStream* out) { out->writeUInt(value); });
  }
  Block& integer(std::int32_t value)
  {
    return add(4, [value](Kyb::IO::OutStream* out) { out->writeInt(value); });
  }
  Block& real(double value)
  {
    return add(8, [value](Kyb::IO::OutStream* out) { out->writeDouble(value); });
  }
  Block& color(Kyb::Color value)
  {
    return add(4, [value](Kyb::IO::OutStream* out) { out->writeColor(value); });
  }
  Block& text(const QString& value)
  {
    return add(Kyb::IO::Stream::sizeOf(value), [value](Kyb::IO::OutStream* out) { out->writeString(value); });
  }

  void writeTo(Kyb::IO::OutStream* out) const
  {
    out->beginBlock(m_size, m_version);
    for (const auto& write : m_fields)
      write(out);
    out->endBlock();
  }

private:
  Block& add(std::uint32_t size, std::function<void(Kyb::IO::OutStream*)> write)
  {
    m_size += size;
    m_fields.push_back(std::move(write));
    return *this;
  }

  std::uint32_t m_version;
  std::uint32_t m_size = 0;
  std::vector<std::function<void(Kyb::IO::OutStream*)>> m_fields;
};

// The bytes of a stream holding the blocks in order.
inline std::string blocksBytes(const std::vector<Block>& blocks)
{
  return streamBytes([&](Kyb::IO::OutStream* out) {
    for (const Block& block : blocks)
      block.writeTo(out);
  });
}

// The text of the exception of type E that `action` throws; empty when none.
template <typename E, typename Action>
QString errorText(Action action)
{
  try
  {
    action();
  }
  catch (const E& e)
  {
    return e.getText();
  }
  return QString();
}

template <typename Action>
QString streamError(Action action)
{
  return errorText<Kyb::IO::StreamException>(action);
}

template <typename Action>
QString paramError(Action action)
{
  return errorText<Kyb::ParamError>(action);
}

// Saves with `save` and loads into `target` with `load` through a block stream.
template <typename T>
void blockRoundTrip(const T& source, T* target)
{
  const std::string bytes = streamBytes([&](Kyb::IO::OutStream* out) { source.save(out); });
  readStream(bytes, [&](Kyb::IO::InStream* in) { target->load(in); });
}

} // namespace LegendTest
