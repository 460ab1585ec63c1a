#pragma once

#include "fg_bytes.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace Kyb::FG
{
// A request or result record of a remote call: zero-filled bytes with
// values placed at their offsets.
class Record
{
public:
  explicit Record(std::size_t size) : m_bytes(size, 0) {}

  template <typename T>
  void put(std::size_t offset, T value)
  {
    putValue(m_bytes.data() + offset, value);
  }
  template <typename T>
  T get(std::size_t offset) const
  {
    T value{};
    takeValue(m_bytes.data() + offset, &value);
    return value;
  }
  // Text into a slot, cut to leave the last byte zero.
  void putText(std::size_t offset, const QByteArray& text, std::size_t slot)
  {
    std::memcpy(m_bytes.data() + offset, text.constData(), std::min<std::size_t>(std::size_t(text.size()), slot - 1));
  }

  std::span<const char> bytes() const { return m_bytes; }
  std::span<char> bytes() { return m_bytes; }
  const char* data() const { return m_bytes.data(); }

private:
  std::vector<char> m_bytes;
};

} // namespace Kyb::FG

namespace Kyb::FG
{
// Count replies: 192 per-camera slots, then the number of valid ones.
inline constexpr std::size_t COUNT_SLOTS = 192;
inline constexpr std::size_t COUNTS_RECORD_SIZE = 4 * COUNT_SLOTS + 4;

// The valid counts of a count reply; the server's number is held to the slots.
inline std::vector<unsigned int> validCounts(const Record& record)
{
  const std::size_t valid = std::min<std::size_t>(record.get<std::uint32_t>(4 * COUNT_SLOTS), COUNT_SLOTS);
  std::vector<unsigned int> counts(valid);
  for (std::size_t i = 0; i < valid; ++i)
    counts[i] = record.get<std::uint32_t>(4 * i);
  return counts;
}
} // namespace Kyb::FG
