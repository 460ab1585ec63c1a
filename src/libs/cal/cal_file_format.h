#pragma once
// The ".cal" calibration file: one "KybCal" block stream of eleven blocks,
// optionally followed by the "KybCalInfo" stream of the calibration
// information. What its reader and its writer share.
#include "kyb_error.h"
#include "kyb_progress.h"

#include <QString>

#include <cstdint>

namespace Kyb::Cal::CalNS
{
inline constexpr char FILE_TYPE[] = "KybCal";
inline constexpr char INFO_FILE_TYPE[] = "KybCalInfo";
inline constexpr std::uint32_t FILE_VERSION = 6;
inline constexpr std::uint32_t INFO_FILE_VERSION = 1;
inline constexpr unsigned int NUMBER_OF_BLOCKS = 11;
// Version written and highest version read, by block id.
inline constexpr std::uint32_t BLOCK_VERSIONS[NUMBER_OF_BLOCKS] = {3, 7, 9, 6, 1, 1, 1, 3, 1, 1, 1};
inline constexpr unsigned int PROGRESS_STEPS = 33;
inline constexpr unsigned int IMAGE_STEPS = 17;
inline constexpr unsigned int OBJECT_POINT_STEPS = 5;
inline constexpr std::uint32_t OLD_CREATION_SECONDS = 1017753305;
inline constexpr std::uint32_t IMAGE_POINT_SIZE = 76;
inline constexpr std::uint32_t OLD_IMAGE_POINT_SIZE = 60;

// Hands out progress steps spread evenly over the items of one block.
class StepSpreader
{
public:
  StepSpreader(bool on, unsigned int steps, std::uint64_t items) : m_on(on), m_steps(steps), m_items(items) {}
  void itemDone()
  {
    ++m_done;
    if (!m_on || m_items == 0)
      return;
    const auto due = static_cast<unsigned int>(m_done * m_steps / m_items);
    if (due > m_given)
    {
      Progress::addProgressSteps(due - m_given);
      m_given = due;
    }
  }
  void finish()
  {
    if (m_on && m_given < m_steps)
      Progress::addProgressSteps(m_steps - m_given);
    m_given = m_steps;
  }

private:
  bool m_on;
  unsigned int m_steps;
  std::uint64_t m_items;
  std::uint64_t m_done = 0;
  unsigned int m_given = 0;
};

inline void logText(ErrorLog* log, const QString& text)
{
  if (log)
    *log << text << END_LOG;
}

} // namespace Kyb::Cal::CalNS
