#pragma once

// Runs the client against the stand-in server in a private channel directory
// and software root, so that tests running at the same time never meet.
#include "environment_guard.h"
#include "fg_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace FGTest
{
// A private channel directory and a software root whose bin/kyb-server is the
// stand-in program.
class Sandbox
{
public:
  Sandbox()
      : m_dir(QStringLiteral("/tmp/fgtest-XXXXXX")),
        m_channels("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit().constData()),
        m_root("KYB", root().toLocal8Bit().constData())
  {
    QDir(m_dir.path()).mkpath(QStringLiteral("root/bin"));
    QDir(m_dir.path()).mkpath(QStringLiteral("root/lib"));
    QFile::link(QStringLiteral(FG_STANDIN_SERVER), root() + QStringLiteral("/bin/kyb-server"));
  }

  QString path(const QString& name) const { return m_dir.filePath(name); }
  QString root() const { return m_dir.path() + QStringLiteral("/root"); }

  QString writeScenario(const QString& text, const QString& name = QStringLiteral("scenario.txt")) const
  {
    QFile file(path(name));
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
    return file.fileName();
  }

  QStringList readLog(const QString& name = QStringLiteral("scenario.txt.log")) const
  {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

private:
  QTemporaryDir m_dir;
  TestSupport::EnvironmentGuard m_channels;
  TestSupport::EnvironmentGuard m_root;
};

// The stand-in serving on a thread of this process, as if started by hand.
class InProcessServer
{
public:
  InProcessServer(const std::string& scenario, const std::string& log) : m_server("")
  {
    m_server.setScenarioFile(scenario);
    m_server.setLogFile(log);
    m_thread = std::thread([this] { m_served = m_server.run(&m_error); });
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  ~InProcessServer()
  {
    m_server.stop();
    join();
  }
  void join()
  {
    if (m_thread.joinable())
      m_thread.join();
  }
  bool served() const { return m_served; }

private:
  FGStandIn::Server m_server;
  std::thread m_thread;
  bool m_served = false;
  std::string m_error;
};

// The application object that posted events need; tests that use signals make one.
inline std::unique_ptr<QCoreApplication> makeApplication()
{
  static int argc = 1;
  static char name[] = "fg_tests";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QCoreApplication>(argc, argv);
}

// Delivers posted events until the condition holds or the time is up.
inline bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
  QDeadlineTimer deadline(milliseconds);
  while (!condition())
  {
    if (deadline.hasExpired())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace FGTest

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* stream)
{
  *stream << '"' << text.toStdString() << '"';
}
