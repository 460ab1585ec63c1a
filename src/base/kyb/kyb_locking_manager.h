#pragma once

#include "kyb_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
// Marks a file as in use by a process: next to it a lock file holds the
// owner's process id. A lock whose owner no longer runs counts as free.
class KYB_EXPORT LockingManager
{
public:
  enum LockingMode_t : std::int32_t
  {
    NOT_LOCKED = 0,
    LOCKED_BY_THIS_PROCESS = 1,
    LOCKED_BY_OTHER_PROCESS = 2
  };

  static constexpr char LOCK_FILE_SUFFIX[] = ".lock";

  explicit LockingManager(const QString& suffix = QString::fromLatin1(LOCK_FILE_SUFFIX));
  LockingManager(const LockingManager&) = default;
  LockingManager& operator=(const LockingManager&) = default;
  ~LockingManager() = default;

  // The locked file's name with the suffix appended to its extension.
  QString getLockFileName(const QString& path) const;
  LockingMode_t isLocked(const QString& path) const;
  // Creates the lock file atomically; false when another running process (or
  // this one) holds the lock or the lock file cannot be written.
  bool lock(const QString& path) const;
  // Deletes the lock file unless it belongs to another process.
  void unlock(const QString& path) const;
  // Deletes the lock files in the directory whose owners no longer run.
  void removeStaleLocks(const QString& directory) const;

private:
  int getLockFilePID(const QString& path) const;

  QString m_suffix;
};

} // namespace Kyb
