#include "kyb_os.h"

#include "kyb_error.h"
#include "os_kib.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Kyb
{
namespace
{
// Paths go to the C library in the file-system encoding.
QByteArray native(const QString& path)
{
  return QFile::encodeName(path);
}

const char* modeString(OS::OpenMode mode)
{
  switch (mode)
  {
  case OS::READ_TEXT:
    return "r";
  case OS::READ_BINARY:
    return "rb";
  case OS::WRITE_TEXT:
    return "w";
  case OS::WRITE_BINARY:
    return "wb";
  case OS::APPEND_TEXT:
    return "a";
  case OS::APPEND_BINARY:
    return "ab";
  }
  return nullptr;
}

bool writeAll(int descriptor, const char* data, ssize_t length)
{
  while (length > 0)
  {
    const ssize_t written = ::write(descriptor, data, static_cast<std::size_t>(length));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    data += written;
    length -= written;
  }
  return true;
}

bool copyContents(int source, int target)
{
  char buffer[65536];
  for (;;)
  {
    const ssize_t got = ::read(source, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    if (!writeAll(target, buffer, got))
      return false;
  }
}

bool isSameFile(const struct ::stat& status, const QString& path)
{
  struct ::stat other;
  return ::stat(native(path).constData(), &other) == 0 && other.st_dev == status.st_dev &&
         other.st_ino == status.st_ino;
}

QString replaced(QString text, QChar from, QChar to)
{
  return text.replace(from, to);
}
} // namespace

int OS::openFile(const QString& path, OpenMode mode)
{
  switch (mode)
  {
  case READ_BINARY:
    return ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
  case WRITE_BINARY:
    return ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  default:
    throw ProgError("Kyb::OS::openFile", "os_directory", __LINE__, "not implemented, use QFile");
  }
}

void OS::closeFile(int descriptor)
{
  ::close(descriptor);
}

FILE* OS::openFileStream(const QString& path, OpenMode mode)
{
  const char* modeText = modeString(mode);
  return modeText ? std::fopen(native(path).constData(), modeText) : nullptr;
}

void OS::openStdStream(std::ifstream& stream, const QString& path, OpenMode mode)
{
  switch (mode)
  {
  case WRITE_TEXT:
  case WRITE_BINARY:
  case APPEND_TEXT:
  case APPEND_BINARY:
    throw ProgError("Kyb::OS::openStdStream", "os_directory", __LINE__, "write on ifstream");
  case READ_BINARY:
    stream.open(native(path).constData(), std::ios::in | std::ios::binary);
    return;
  default:
    stream.open(native(path).constData(), std::ios::in);
    return;
  }
}

void OS::openStdStream(std::ofstream& stream, const QString& path, OpenMode mode)
{
  switch (mode)
  {
  case READ_TEXT:
  case READ_BINARY:
    throw ProgError("Kyb::OS::openStdStream", "os_directory", __LINE__, "read on ofstream");
  case WRITE_BINARY:
    stream.open(native(path).constData(), std::ios::out | std::ios::trunc | std::ios::binary);
    return;
  case APPEND_TEXT:
    stream.open(native(path).constData(), std::ios::out | std::ios::app);
    return;
  case APPEND_BINARY:
    stream.open(native(path).constData(), std::ios::out | std::ios::app | std::ios::binary);
    return;
  default:
    stream.open(native(path).constData(), std::ios::out | std::ios::trunc);
    return;
  }
}

int OS::stat(const QString& path, struct ::stat* status)
{
  return ::stat(native(path).constData(), status);
}

int OS::lstat(const QString& path, struct ::stat* status)
{
  return ::lstat(native(path).constData(), status);
}

bool OS::chmod(const QString& path, int permissions)
{
  return ::chmod(native(path).constData(), static_cast<mode_t>(permissions)) == 0;
}

bool OS::unlink(const QString& path)
{
  return ::unlink(native(path).constData()) == 0;
}

bool OS::rename(const QString& from, const QString& to)
{
  return ::rename(native(from).constData(), native(to).constData()) == 0;
}

// Copies in place over an existing target; a failed copy leaves no partial target.
// Copying a file onto itself is refused: truncating the target would destroy the source.
bool OS::copyFile(const QString& from, const QString& to)
{
  const int source = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
  if (source < 0)
    return false;
  struct ::stat sourceStatus;
  if (::fstat(source, &sourceStatus) != 0 || S_ISDIR(sourceStatus.st_mode) || isSameFile(sourceStatus, to))
  {
    ::close(source);
    return false;
  }
  const int target =
      ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sourceStatus.st_mode & 07777);
  if (target < 0)
  {
    ::close(source);
    return false;
  }
  bool copied = copyContents(source, target);
  copied = ::close(target) == 0 && copied;
  ::close(source);
  if (!copied)
    ::unlink(native(to).constData());
  return copied;
}

bool OS::hardLink(const QString& existing, const QString& link)
{
  return ::link(native(existing).constData(), native(link).constData()) == 0;
}

// A read-only source is copied so that the target is independent of it.
bool OS::linkOrCopy(const QString& source, const QString& target)
{
  struct ::stat status;
  if (stat(target, &status) == 0)
    unlink(target);
  if (stat(source, &status) != 0)
    return false;
  const mode_t readWrite = S_IRUSR | S_IWUSR;
  if ((status.st_mode & readWrite) == readWrite && hardLink(source, target))
    return true;
  return copyFile(source, target);
}

// There are no short names here: an existing path is its own short form.
bool OS::convertToFATStylePath(const QString& path, QString& shortPath)
{
  struct ::stat status;
  if (path.size() > 259 || stat(path, &status) != 0)
    return false;
  shortPath = path;
  return true;
}

bool OS::mkdir(const QString& path)
{
  return ::mkdir(native(path).constData(), 0777) == 0;
}

bool OS::rmdir(const QString& path)
{
  return ::rmdir(native(path).constData()) == 0;
}

bool OS::changeCWD(const QString& path)
{
  return ::chdir(native(path).constData()) == 0;
}

QString OS::getCWD()
{
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? QFile::decodeName(buffer) : QString();
}

QString OS::convertSeparators(const QString& path)
{
  return replaced(path, u'/', u'\\');
}

QString OS::convertSeparatorsToUnix(const QString& path)
{
  return replaced(path, u'\\', u'/');
}

// Entries come in the order the system delivers them, unsorted.
bool OS::readDirectory(const QString& directory, std::vector<QString>& entries)
{
  entries.clear();
  DIR* listing = ::opendir(native(directory).constData());
  if (!listing)
    return false;
  while (const dirent* entry = ::readdir(listing))
  {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
      entries.push_back(QFile::decodeName(name));
  }
  ::closedir(listing);
  return true;
}

int OS::getFreeDiscSpace(const QString& path)
{
  struct ::statvfs volume;
  if (::statvfs(native(path).constData(), &volume) != 0)
    return -1;
  return OSDetail::kibOf(volume.f_bavail, volume.f_frsize);
}

int OS::getPartitionSize(const QString& path)
{
  struct ::statvfs volume;
  if (::statvfs(native(path).constData(), &volume) != 0)
    return -1;
  return OSDetail::kibOf(volume.f_blocks, volume.f_frsize);
}

bool OS::getEnv(const QString& name, QString* value)
{
  const QByteArray key = name.toLocal8Bit();
  const bool isSet = qEnvironmentVariableIsSet(key.constData());
  if (value)
    *value = isSet ? qEnvironmentVariable(key.constData()) : QString();
  return isSet;
}

bool OS::setEnv(const QString& name, const QString& value)
{
  const QByteArray key = name.toLocal8Bit();
  if (key.isEmpty() || key.contains('='))
    return false;
  if (value.isEmpty())
    return qunsetenv(key.constData());
  return qputenv(key.constData(), value.toLocal8Bit());
}

OS::SignalHandler OS::signal(int signalNumber, SignalHandler handler)
{
  return std::signal(signalNumber, handler);
}

} // namespace Kyb
