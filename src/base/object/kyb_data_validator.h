#pragma once

#include <cstdint>

namespace Kyb
{
class StageObject;

// Where the values of one listed stage are kept (its data index, the slot in
// the derived value arrays) and whether they are up to date.
class DataValidator
{
public:
  // The stage is listed but owns no slot.
  static constexpr std::uint32_t NO_DATA_INDEX = 0xFFFFFFFFu;

  DataValidator() = default;
  DataValidator(std::uint32_t dataIndex, bool valid) : m_dataIndex(dataIndex), m_valid(valid) {}

  bool hasData() const { return m_dataIndex != NO_DATA_INDEX; }
  std::uint32_t getDataIndex() const { return m_dataIndex; }
  bool isValid() const { return m_valid; }

  bool operator==(const DataValidator&) const = default;

protected:
  friend class StageObject;

  void setDataIndex(std::uint32_t dataIndex) { m_dataIndex = dataIndex; }
  void setValid(bool valid) { m_valid = valid; }

private:
  std::uint32_t m_dataIndex = NO_DATA_INDEX;
  bool m_valid = false;
};

} // namespace Kyb
