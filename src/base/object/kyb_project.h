#pragma once

#include "kyb_locking_manager.h"
#include "kyb_tobject.h"
#include "object_global.h"

#include <QString>

namespace Kyb
{
class ErrorLog;

// The data object of a project directory: knows its base directory, creates
// it, and locks it against a second running program through the file "lock"
// in it, which holds the locking process's id and a line break.
//
// Copies never carry the lock: only the object that took it gives it back.
class KYBOBJECT_EXPORT Project : public TObject
{
public:
  class KYBOBJECT_EXPORT LockResult
  {
  public:
    enum Result_t : int
    {
      LOCKED = 0,
      ALREADY_LOCKED = 1, // held by this program or another running one
      NOT_WRITEABLE = 2,  // the tree is not writeable; the lock was given back
      CREATE_FAILED = 3
    };

    LockResult(Result_t result) : m_result(result) {}
    Result_t getResult() const { return m_result; }
    bool isLocked() const { return m_result == LOCKED; }

  private:
    Result_t m_result;
  };

  Project();
  // The base directory is the directory part of the file name.
  explicit Project(const QString& fileName);
  Project(const Project& other);
  // Gives this project's own lock back first.
  Project& operator=(const Project& other);
  ~Project() override;

  virtual QString getFileNameExtension() const;
  QString getBaseDirectory() const { return m_baseDirectory; }

  // Creates the directory and moves the project and its lock there. On success
  // the previous directory's lock is given back; on failure the project keeps
  // its previous directory and lock, and the new directory is removed.
  virtual LockResult createAndLock(const QString& directory, ErrorLog* log);
  virtual bool createAs(const QString& directory, ErrorLog* log);

  virtual LockResult lock();
  virtual bool unlock();
  bool isLocked() const { return m_locked; }
  // Forgets the lock without touching the lock file.
  void resetLockedState() { m_locked = false; }
  // Held by this program or another running one.
  static bool isProjectLocked(const QString& directory);

  virtual bool isModified() const { return m_modified; }
  virtual void setModified(bool modified) { m_modified = modified; }

  // Gives every entry below the directory owner read and write permission
  // (directories also search permission); *changed becomes true when any entry
  // needed it. With skipResultDirectories the top-level "recomputed" and
  // "results" directories are not entered. Symbolic links are not followed.
  static bool setFilePermissions(const QString& directory, bool skipResultDirectories, bool* changed);
  // The base directory and everything below it, except the top-level result
  // directories, has owner read and write permission.
  bool isDirectoryTreeWriteable() const;

protected:
  virtual void setBaseDirectory(const QString& directory) { m_baseDirectory = directory; }

private:
  QString getLockFileName() const { return getLockFileName(m_baseDirectory); }
  static QString getLockFileName(const QString& directory);
  void releaseLock();

  QString m_baseDirectory;
  bool m_modified = false;
  bool m_locked = false;
  LockingManager m_lockManager;
};

} // namespace Kyb
