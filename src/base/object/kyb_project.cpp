#include "kyb_project.h"

#include "kyb_error.h"
#include "kyb_filename.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QDir>
#include <sys/stat.h>
#include <vector>

namespace Kyb
{
namespace
{
constexpr const char* ERROR_CONTEXT = "Kyb_err";

void logDirectoryError(ErrorLog* log, const char* text, const QString& directory)
{
  *log << translate(ERROR_CONTEXT, text) << ' ' << QDir::toNativeSeparators(directory) << END_LOG;
}

bool isResultDirectory(const QString& name)
{
  return name == QLatin1String("recomputed") || name == QLatin1String("results");
}

constexpr mode_t OWNER_READ_WRITE = S_IRUSR | S_IWUSR;
constexpr mode_t OWNER_ALL = S_IRWXU;

bool hasOwnerReadWrite(mode_t mode)
{
  return (mode & OWNER_READ_WRITE) == OWNER_READ_WRITE;
}

// Visits every entry below the directory by its own status (links are not
// followed), depth first; the top-level result directories are not entered
// when asked. Stops with false at the first entry the visitor refuses or that
// cannot be read.
template <typename Visit>
bool walkTree(const QString& directory, bool skipResultDirectories, const Visit& visit)
{
  std::vector<QString> names;
  if (!OS::readDirectory(directory, names))
    return false;
  for (const QString& name : names)
  {
    const QString path = directory + QLatin1Char('/') + name;
    struct stat status;
    if (OS::lstat(path, &status) != 0 || !visit(path, status.st_mode))
      return false;
    const bool descend = S_ISDIR(status.st_mode) && !(skipResultDirectories && isResultDirectory(name));
    if (descend && !walkTree(path, false, visit))
      return false;
  }
  return true;
}
} // namespace

Project::Project() : m_lockManager(QString()) {}

Project::Project(const QString& fileName)
    : m_baseDirectory(Filename::Name(fileName).getDirectory()),
      m_lockManager(QString())
{}

Project::Project(const Project& other)
    : TObject(),
      m_baseDirectory(other.m_baseDirectory),
      m_modified(other.m_modified),
      m_lockManager(other.m_lockManager)
{}

Project& Project::operator=(const Project& other)
{
  if (this == &other)
    return *this;
  releaseLock();
  TObject::operator=(other);
  m_baseDirectory = other.m_baseDirectory;
  m_modified = other.m_modified;
  m_lockManager = other.m_lockManager;
  return *this;
}

Project::~Project()
{
  deinitializeTObject();
  releaseLock();
}

void Project::releaseLock()
{
  if (m_locked)
    m_lockManager.unlock(getLockFileName());
  m_locked = false;
}

QString Project::getFileNameExtension() const
{
  return QStringLiteral(".kyf");
}

QString Project::getLockFileName(const QString& directory)
{
  Filename::Name name;
  name.setDirectory(directory);
  name.setFileName(QStringLiteral("lock"));
  return name.getFullName();
}

bool Project::createAs(const QString& directory, ErrorLog* log)
{
  if (OS::mkdir(directory))
    return true;
  logDirectoryError(log, "cannot create directory", directory);
  return false;
}

Project::LockResult Project::createAndLock(const QString& directory, ErrorLog* log)
{
  if (!Project::createAs(directory, log))
    return LockResult::CREATE_FAILED;
  const QString previousDirectory = m_baseDirectory;
  const bool wasLocked = m_locked;
  setBaseDirectory(directory);
  m_locked = false;
  const LockResult result = lock();
  if (result.isLocked())
  {
    if (wasLocked)
      m_lockManager.unlock(getLockFileName(previousDirectory));
    return result;
  }
  logDirectoryError(log, "cannot lock directory", directory);
  setBaseDirectory(previousDirectory);
  m_locked = wasLocked;
  OS::rmdir(directory);
  return result;
}

Project::LockResult Project::lock()
{
  if (m_locked)
    KYB_PROG_ERROR("trying to lock locked project");
  if (!m_lockManager.lock(getLockFileName()))
    return LockResult::ALREADY_LOCKED;
  if (!isDirectoryTreeWriteable())
  {
    m_lockManager.unlock(getLockFileName());
    return LockResult::NOT_WRITEABLE;
  }
  m_locked = true;
  return LockResult::LOCKED;
}

bool Project::unlock()
{
  if (!m_locked)
    KYB_PROG_ERROR("trying to unlock unlocked project");
  releaseLock();
  return true;
}

bool Project::isProjectLocked(const QString& directory)
{
  return LockingManager(QString()).isLocked(getLockFileName(directory)) != LockingManager::NOT_LOCKED;
}

bool Project::setFilePermissions(const QString& directory, bool skipResultDirectories, bool* changed)
{
  // Directories need the search bit as well, or nothing below them is reachable.
  return walkTree(directory, skipResultDirectories, [changed](const QString& path, mode_t mode) {
    const mode_t required = S_ISDIR(mode) ? OWNER_ALL : OWNER_READ_WRITE;
    if ((mode & required) == required)
      return true;
    if (!OS::chmod(path, int((mode & 07777) | required)))
      return false;
    *changed = true;
    return true;
  });
}

bool Project::isDirectoryTreeWriteable() const
{
  struct stat status;
  if (OS::lstat(m_baseDirectory, &status) != 0 || !hasOwnerReadWrite(status.st_mode))
    return false;
  return walkTree(m_baseDirectory, true, [](const QString&, mode_t mode) { return hasOwnerReadWrite(mode); });
}

} // namespace Kyb
