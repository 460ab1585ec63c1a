#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace Kyb::FG
{
// The server's records are little-endian memory images; the client runs on a
// little-endian host, so a value's own bytes are its wire form.
static_assert(std::endian::native == std::endian::little);

template <typename T>
char* putValue(char* at, T value)
{
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(at, &value, sizeof value);
  return at + sizeof value;
}

template <typename T>
const char* takeValue(const char* at, T* value)
{
  static_assert(std::is_arithmetic_v<T>);
  std::memcpy(value, at, sizeof *value);
  return at + sizeof *value;
}

} // namespace Kyb::FG
