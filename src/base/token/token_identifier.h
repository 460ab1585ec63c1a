#pragma once

#include "token_global.h"
#include "token_info.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Names the stage (one measurement step of a series) of per-stage data.
class KYBTOKEN_EXPORT StageIdentifier
{
public:
  static constexpr std::uint32_t NO_STAGE = 0xFFFFFFFFu;      // data that belongs to no stage
  static constexpr std::uint32_t UNINITIALIZED = 0xFFFFFFFEu; // a default-constructed identifier
  static constexpr std::uint32_t DEFAULT_DATASET = 0xFFFFFFFDu;
  static const std::vector<StageIdentifier> NO_STAGE_VEC; // holds NO_STAGE alone

  StageIdentifier() = default;
  StageIdentifier(std::uint32_t identifier) : m_identifier(identifier) {}

  std::uint32_t getIdentifier() const { return m_identifier; }
  void setIdentifier(std::uint32_t identifier) { m_identifier = identifier; }

  bool operator==(const StageIdentifier& other) const { return m_identifier == other.m_identifier; }
  bool operator!=(const StageIdentifier& other) const { return m_identifier != other.m_identifier; }
  bool operator<(const StageIdentifier& other) const { return m_identifier < other.m_identifier; }

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);
  // A whole vector in one block; loading appends to what the vector holds.
  static void saveStageIdentifier(Kyb::IO::OutStream* stream, const std::vector<StageIdentifier>& stages);
  static void loadStageIdentifier(Kyb::IO::InStream* stream, std::vector<StageIdentifier>* stages);

private:
  std::uint32_t m_identifier = UNINITIALIZED;
};

// Names one entry of a token value that is a vector or table: up to three
// positions, of which the first `dimensions` carry meaning.
class KYBTOKEN_EXPORT IndexIdentifier
{
public:
  static constexpr std::uint32_t MAX_DIMENSIONS = 3;
  static const IndexIdentifier NO_INDEX; // 0 dimensions: a scalar token

  IndexIdentifier() = default;
  explicit IndexIdentifier(std::uint32_t i) : m_dimensions(1), m_index{i, 0, 0} {}
  IndexIdentifier(std::uint32_t i, std::uint32_t j) : m_dimensions(2), m_index{i, j, 0} {}
  IndexIdentifier(std::uint32_t i, std::uint32_t j, std::uint32_t k) : m_dimensions(3), m_index{i, j, k} {}

  std::uint32_t getDimensions() const { return m_dimensions; }
  // More than three dimensions cannot be held: a programming error.
  void setDimensions(std::uint32_t dimensions);
  // Positions 0 to 2; any other is a programming error.
  std::uint32_t getIndex(std::uint32_t position) const;
  void setIndex(std::uint32_t position, std::uint32_t value);

  // Only the meaningful entries take part; fewer dimensions order first.
  bool operator==(const IndexIdentifier& other) const;
  bool operator!=(const IndexIdentifier& other) const { return !(*this == other); }
  bool operator<(const IndexIdentifier& other) const;

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);

private:
  std::uint32_t m_dimensions = 0;
  std::uint32_t m_index[MAX_DIMENSIONS] = {0, 0, 0};
};

// A token description paired with a text, a number and a flag.
class KYBTOKEN_EXPORT TokenValue
{
public:
  static constexpr double NO_VALUE = 1.7976931348623157e308; // the largest finite double: no number

  TokenValue() = default;
  TokenValue(TokenInfo::Type_t type, const QString& token, const QString& translation);
  TokenValue(const QString& token, const QString& translation, const QString& text);
  TokenValue(const QString& token, const QString& translation, double number);
  TokenValue(const QString& token, const QString& translation, bool flag);
  // A character array would silently choose the flag form.
  TokenValue(const QString& token, const QString& translation, const char* text) = delete;

  TokenInfo info;
  QString stringValue;
  double doubleValue = NO_VALUE;
  bool boolValue = false;
};

} // namespace Kyb
