#include "kyb_locking_manager.h"

#include "kyb_filename.h"
#include "kyb_os.h"

#include <QFile>
#include <cctype>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace Kyb
{
namespace
{
struct LockFile
{
  int owner = 0;
  bool opened = false;
};

// One decimal integer after optional white space, as a text stream reads it;
// anything else, and ids that cannot be processes, give 0.
int parseOwner(const std::string& text)
{
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  long long value = 0;
  const std::size_t digitsStart = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
  {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX)
      return 0;
  }
  if (i == digitsStart || negative)
    return 0;
  return int(value);
}

LockFile readLockFile(const QString& lockFileName)
{
  LockFile result;
  const int fd = ::open(QFile::encodeName(lockFileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return result;
  result.opened = true;
  char buffer[64];
  const ssize_t size = ::read(fd, buffer, sizeof buffer);
  if (size > 0)
    result.owner = parseOwner(std::string(buffer, std::size_t(size)));
  ::close(fd);
  return result;
}

bool ownerIsGone(int owner)
{
  return owner == 0 || !OS::pidExists(owner);
}

// Serialises the removal of stale lock files in one directory among all
// processes: a lock file found stale under the guard cannot be replaced by a
// live one before it is deleted, since the stale file must go first. Without
// a guard (directory not readable) the removal is still attempted.
class DirectoryGuard
{
public:
  explicit DirectoryGuard(const QString& lockFileName)
  {
    QString directory = Filename::Name(lockFileName).getDirectory();
    if (directory.isEmpty())
      directory = QStringLiteral("/");
    m_fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0)
      ::flock(m_fd, LOCK_EX);
  }
  DirectoryGuard(const DirectoryGuard&) = delete;
  DirectoryGuard& operator=(const DirectoryGuard&) = delete;
  ~DirectoryGuard()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }

private:
  int m_fd;
};

void removeIfStale(const QString& lockFileName)
{
  DirectoryGuard guard(lockFileName);
  const LockFile held = readLockFile(lockFileName);
  if (held.opened && ownerIsGone(held.owner))
    OS::unlink(lockFileName);
}

enum class Creation
{
  CREATED,
  EXISTS,
  FAILED
};

bool writeOwnerFile(int fd)
{
  const std::string text = std::to_string(OS::getPID()) + '\n';
  const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  return ::close(fd) == 0 && written;
}

// For file systems without hard links. The file is empty until the id is
// written, so this happens under the guard that stale-lock removal takes.
Creation createInPlace(const QString& lockFileName, const QByteArray& lockFile)
{
  DirectoryGuard guard(lockFileName);
  const int fd = ::open(lockFile.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0)
    return errno == EEXIST ? Creation::EXISTS : Creation::FAILED;
  if (writeOwnerFile(fd))
    return Creation::CREATED;
  ::unlink(lockFile.constData());
  return Creation::FAILED;
}

// Creates the lock file only if none exists. It is written under a private
// name first and then linked into place, so that no other process ever reads
// it empty and takes it for a stale lock.
Creation createLockFile(const QString& lockFileName)
{
  const QByteArray lockFile = QFile::encodeName(lockFileName);
  const QByteArray privateFile = lockFile + '.' + QByteArray::number(OS::getPID()) + ".tmp";
  const int fd = ::open(privateFile.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    return Creation::FAILED;
  if (!writeOwnerFile(fd))
  {
    ::unlink(privateFile.constData());
    return Creation::FAILED;
  }
  const bool linked = ::link(privateFile.constData(), lockFile.constData()) == 0;
  const int linkError = errno;
  ::unlink(privateFile.constData());
  if (linked)
    return Creation::CREATED;
  if (linkError == EEXIST)
    return Creation::EXISTS;
  if (linkError == EPERM || linkError == ENOTSUP || linkError == ENOSYS)
    return createInPlace(lockFileName, lockFile);
  return Creation::FAILED;
}
} // namespace

LockingManager::LockingManager(const QString& suffix) : m_suffix(suffix) {}

QString LockingManager::getLockFileName(const QString& path) const
{
  Filename::Name name(path);
  name.setExtension(name.getExtension() + m_suffix);
  return name.getFullName();
}

int LockingManager::getLockFilePID(const QString& path) const
{
  return readLockFile(getLockFileName(path)).owner;
}

LockingManager::LockingMode_t LockingManager::isLocked(const QString& path) const
{
  const int owner = getLockFilePID(path);
  if (owner == OS::getPID())
    return LOCKED_BY_THIS_PROCESS;
  if (owner != 0 && OS::pidExists(owner))
    return LOCKED_BY_OTHER_PROCESS;
  return NOT_LOCKED;
}

bool LockingManager::lock(const QString& path) const
{
  const QString lockFileName = getLockFileName(path);
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    const Creation creation = createLockFile(lockFileName);
    if (creation == Creation::CREATED)
      return true;
    if (creation == Creation::FAILED || attempt > 0)
      return false;
    const LockFile held = readLockFile(lockFileName);
    if (held.opened && (held.owner == OS::getPID() || !ownerIsGone(held.owner)))
      return false;
    removeIfStale(lockFileName);
  }
  return false;
}

void LockingManager::unlock(const QString& path) const
{
  const int owner = getLockFilePID(path);
  if (owner != 0 && owner != OS::getPID())
    return;
  OS::unlink(getLockFileName(path));
}

void LockingManager::removeStaleLocks(const QString& directory) const
{
  std::vector<QString> entries;
  if (!OS::readDirectory(directory, entries))
    return;
  for (const QString& entry : entries)
  {
    if (!entry.endsWith(m_suffix))
      continue;
    const QString lockFileName = directory + QLatin1Char('/') + entry;
    if (ownerIsGone(readLockFile(lockFileName).owner))
      removeIfStale(lockFileName);
  }
}

} // namespace Kyb
