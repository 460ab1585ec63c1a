#pragma once

// Permission checks do not bind the superuser, and CI runs as root. Tests of
// what happens when a permission is missing run their body through
// runUnprivileged: directly for an ordinary user, otherwise in a forked child
// that has given the paths to "nobody" and dropped to that user first.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport
{
inline constexpr uid_t NOBODY = 65534;

inline void giveToNobody(const QString& path)
{
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), NOBODY, NOBODY), 0) << path.toStdString();
  QDirIterator entries(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext())
    ASSERT_EQ(::lchown(QFile::encodeName(entries.next()).constData(), NOBODY, NOBODY), 0);
}

template <typename Body>
void runUnprivileged(std::initializer_list<QString> ownedPaths, Body body)
{
  if (::geteuid() != 0)
  {
    body();
    return;
  }
  for (const QString& path : ownedPaths)
    giveToNobody(path);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)
      ::_exit(2);
    body();
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged part failed; its messages are above";
}
} // namespace TestSupport
