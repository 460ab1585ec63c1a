#pragma once

// Start-up changes process-wide state once, so tests that need a started
// library run it in a child process and report their failures from there.

#include "kyb_init.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace KybTest
{
// Collects failed checks inside the child; the child's exit code carries the verdict.
class ChildChecks
{
public:
  template <class A, class B>
  void equal(const A& actual, const B& expected, int line)
  {
    if (!(actual == expected))
      m_failures << QStringLiteral("line %1: got '%2', expected '%3'").arg(line).arg(text(actual), text(expected));
  }
  void that(bool condition, const char* what, int line)
  {
    if (!condition)
      m_failures << QStringLiteral("line %1: %2").arg(line).arg(QString::fromUtf8(what));
  }
  [[noreturn]] void finish(int reportFd) const
  {
    const QByteArray report = m_failures.join(u'\n').toLocal8Bit() + '\n';
    if (::write(reportFd, report.constData(), static_cast<std::size_t>(report.size())) < 0)
      ::_exit(2);
    ::_exit(m_failures.isEmpty() ? 0 : 1);
  }

private:
  static QString text(const QString& s) { return s; }
  static QString text(const char* s) { return QString::fromUtf8(s); }
  static QString text(const QByteArray& s) { return QString::fromUtf8(s); }
  template <class T>
  static QString text(const T& value)
  {
    return QString::number(value);
  }

  QStringList m_failures;
};

#define CHILD_EQ(checks, actual, expected) (checks).equal((actual), (expected), __LINE__)
#define CHILD_TRUE(checks, condition) (checks).that((condition), #condition, __LINE__)

// Runs `body(checks)` in a child after setting the environment for start-up:
// no redirection unless the body asks for it, configuration under `root`.
template <class Body>
void inStartedChild(const QString& root, Body body)
{
  EXPECT_EXIT(
      {
        const int report = ::dup(STDERR_FILENO);
        ::setenv("KYB_CONSOLE", "tty", 1);
        ::setenv("KYB_CONFIG_DIR", (root + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
        ::setenv("KYB", (root + QStringLiteral("/software")).toLocal8Bit().constData(), 1);
        ChildChecks checks;
        body(checks);
        checks.finish(report);
      },
      ::testing::ExitedWithCode(0), "");
}

// Writes a file, creating its directory.
inline void writeFile(const QString& path, const QByteArray& content = "x")
{
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

inline QByteArray readFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void initLibrary(Kyb::Application_t kind)
{
  QStringList args = {QStringLiteral("test")};
  Kyb::KybInit::InitLibrary(kind, args);
}
} // namespace KybTest
