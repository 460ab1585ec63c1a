#pragma once

#include "abm_global.h"

#include "KybMutex.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace Kyb::ABM
{

// Process-wide registry through which running matching jobs publish their
// counters to other threads, with a log of the jobs that have ended.
class KYBABM_EXPORT Progress
{
public:
  struct Info
  {
    QString name;
    std::uint32_t doneAtStart = 0;
    std::uint32_t openAtStart = 0;
    std::uint32_t done = 0;
    std::uint32_t open = 0;
  };

  // Ids count up from 0 and are not reused.
  static unsigned int registerJob(const QString& name);
  // The job keeps its registered name whatever name info carries; an
  // unknown id is listed from now on with an empty name.
  static void setInfo(unsigned int id, const Info& info);
  // Moves the job's last record into the log.
  static void unregisterJob(unsigned int id);
  // The running jobs in ascending id order.
  static std::vector<Info> getInfo();
  static std::vector<Info> getLog();
  static void clearLog();

private:
  Progress() {}

  static Mutex _mutex_progress;
  static std::uint32_t _next_id;
  static std::map<std::uint32_t, Info> _info_map;
  static std::vector<Info> _info_log;
};

} // namespace Kyb::ABM
