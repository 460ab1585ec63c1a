#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QSet>
#include <QString>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace Kyb
{
namespace
{
struct PendingDirectory
{
  QString path;
  bool visited;
};

QString tr(const char* message)
{
  return translate("Kyb_DeleteDirectory_err", message);
}

bool report(ErrorLog* log, const QString& message)
{
  *log << message << END_LOG;
  return false;
}

QString systemErrorText(int error)
{
  char buffer[256];
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

// A symbolic link is never a directory here, so the walk cannot leave the tree.
bool isRealDirectory(const QString& path)
{
  struct ::stat status;
  return OS::lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// The walk over one directory tree, with the pending directories on an explicit stack.
class TreeDeletion
{
public:
  explicit TreeDeletion(ErrorLog* log) : m_log(log) {}

  bool run(const QString& root)
  {
    push({root, false});
    while (!m_stack.empty())
    {
      const PendingDirectory entry = pop();
      if (!deleteStep(entry))
        return false;
    }
    return true;
  }

private:
  bool deleteStep(const PendingDirectory& entry)
  {
    std::vector<QString> names;
    if (!OS::readDirectory(entry.path, names))
    {
      if (!OS::rmdir(entry.path))
        return report(m_log, tr("deletion of directory \"%1\" failed").arg(entry.path));
      return true;
    }
    if (!entry.visited)
    {
      bool descended = false;
      if (!deleteContents(entry, names, &descended))
        return false;
      if (descended)
        return true;
    }
    else if (!names.empty())
    {
      return report(m_log, tr("directory \"%1\" is not empty").arg(entry.path));
    }
    if (!OS::rmdir(entry.path))
    {
      const int error = errno;
      return report(m_log, tr("deletion of directory \"%1\" failed: %2").arg(entry.path, systemErrorText(error)));
    }
    return true;
  }

  // Deletes the files of a directory seen for the first time and stacks its
  // subdirectories, with the directory itself below them to be removed last.
  bool deleteContents(const PendingDirectory& entry, const std::vector<QString>& names, bool* descended)
  {
    for (const QString& name : names)
    {
      const QString child = entry.path + QLatin1Char('/') + name;
      if (!isRealDirectory(child))
      {
        if (!OS::unlink(child))
          return report(m_log, tr("deletion of file \"%1\" failed").arg(child));
        continue;
      }
      if (m_onStack.contains(child))
        return report(m_log, tr("defect file system"));
      if (!*descended)
      {
        push({entry.path, true});
        *descended = true;
      }
      push({child, false});
    }
    return true;
  }

  void push(const PendingDirectory& entry)
  {
    m_stack.push_back(entry);
    m_onStack.insert(entry.path);
  }

  PendingDirectory pop()
  {
    PendingDirectory entry = m_stack.back();
    m_stack.pop_back();
    m_onStack.remove(entry.path);
    return entry;
  }

  ErrorLog* m_log;
  std::vector<PendingDirectory> m_stack;
  QSet<QString> m_onStack;
};
} // namespace

bool OS::deleteDirectoryRecursion(const QString& path, ErrorLog* log)
{
  if (!log)
    KYB_PROG_ERROR("no error log");
  struct ::stat status;
  if (OS::lstat(path, &status) != 0)
    return report(log, tr("cannot stat the directory or file to delete"));
  if (!S_ISDIR(status.st_mode))
  {
    if (!OS::unlink(path))
      return report(log, tr("deletion of file \"%1\" failed").arg(path));
    return true;
  }
  return TreeDeletion(log).run(path);
}

} // namespace Kyb
