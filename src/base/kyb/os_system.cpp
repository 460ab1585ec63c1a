#include "kyb_os.h"

#include "kyb_error.h"

#include <QProcess>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kyb
{
int OS::_main_pid = 0;

namespace
{
std::atomic<int> numberOfCPUsOverride{0};

// Arguments in the local 8-bit encoding with the pointer array that exec wants.
class ArgumentVector
{
public:
  explicit ArgumentVector(const QStringList& words)
  {
    for (const QString& word : words)
      m_bytes.push_back(word.toLocal8Bit());
    for (QByteArray& bytes : m_bytes)
      m_pointers.push_back(bytes.data());
    m_pointers.push_back(nullptr);
  }

  char* const* data() const { return m_pointers.data(); }

private:
  std::vector<QByteArray> m_bytes;
  std::vector<char*> m_pointers;
};

// Starts the program without a shell and without our descriptors beyond the standard three.
pid_t spawn(const QString& commandLine)
{
  const QStringList words = QProcess::splitCommand(commandLine);
  if (words.isEmpty())
    return -1;
  const ArgumentVector arguments(words);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int failed = ::posix_spawnp(&pid, arguments.data()[0], &actions, nullptr, arguments.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

bool exitedWithZero(int status)
{
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool waitForSuccess(pid_t pid)
{
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR)
    ;
  return done == pid && exitedWithZero(status);
}

// A background program counts as a success only when it has already ended well;
// one still running is reaped by a waiting thread so that it leaves no zombie.
bool collectInBackground(pid_t pid)
{
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid)
    return exitedWithZero(status);
  std::thread([pid] { waitForSuccess(pid); }).detach();
  return false;
}

void sleepMilliseconds(unsigned milliseconds)
{
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    ;
}

bool representable(time_t seconds)
{
  return seconds >= 0 && seconds <= static_cast<time_t>(0xFFFFFFFFu);
}

time_t localToUTC(int second, int minute, int hour, int day, int month, int year)
{
  tm local{};
  local.tm_sec = second;
  local.tm_min = minute;
  local.tm_hour = hour;
  local.tm_mday = day;
  local.tm_mon = month - 1;
  local.tm_year = year - 1900;
  local.tm_isdst = -1;
  return std::mktime(&local);
}
} // namespace

int OS::getPID()
{
  return static_cast<int>(::getpid());
}

// Asks the kernel directly: a process we may not signal still exists.
bool OS::pidExists(int pid)
{
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Every process can be asked to end with SIGTERM, windows or not.
bool OS::processCanBeTerminated(int pid)
{
  return pidExists(pid);
}

bool OS::executeShell(const QString& commandLine, RunMode mode, QString* standardOutput, QString* standardError)
{
  if (standardOutput || standardError)
    throw ProgError("Kyb::executeShellInternal", "os_system", __LINE__,
                    "stdout and stderr output not possible in windows");
  const pid_t pid = spawn(commandLine);
  if (pid < 0)
    return false;
  return mode == RUN_WAIT ? waitForSuccess(pid) : collectInBackground(pid);
}

// Starting a program with other credentials for network access only has no
// counterpart here; the credentials are not looked at.
bool OS::executeShellAsUser(const QString&, const QString&, const QString&, const QString&)
{
  return false;
}

bool OS::openPreferredApplication(const QString& pathOrAddress)
{
  return QProcess::startDetached(QStringLiteral("xdg-open"), {pathOrAddress});
}

void OS::usleep(unsigned microseconds)
{
  const unsigned milliseconds = microseconds / 1000 + (microseconds % 1000 != 0 ? 1 : 0);
  if (milliseconds == 0)
    ::sched_yield();
  else
    sleepMilliseconds(milliseconds);
}

int OS::getNumberOfCPUs()
{
  const int override = numberOfCPUsOverride.load(std::memory_order_relaxed);
  if (override != 0)
    return override;
  cpu_set_t usable;
  if (::sched_getaffinity(0, sizeof usable, &usable) == 0)
    return CPU_COUNT(&usable);
  return static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
}

void OS::setNumberOfCPUs(int count)
{
  numberOfCPUsOverride.store(count, std::memory_order_relaxed);
}

void OS::getTime(std::uint32_t* seconds, std::uint32_t* microseconds)
{
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (seconds)
    *seconds = static_cast<std::uint32_t>(now.tv_sec);
  if (microseconds)
    *microseconds = static_cast<std::uint32_t>(now.tv_nsec / 1000000) * 1000;
}

// Dates outside the unsigned 32-bit seconds (before 1970, after 2106) fall back
// to the same day and time in 1970.
void OS::convertTime(std::uint32_t* seconds, std::uint32_t* microseconds, std::uint32_t givenMicroseconds, int second,
                     int minute, int hour, int day, int month, int year)
{
  time_t converted = localToUTC(second, minute, hour, day, month, year);
  if (!representable(converted))
    converted = localToUTC(second, minute, hour, day, month, 1970);
  const bool ok = representable(converted);
  if (seconds)
    *seconds = ok ? static_cast<std::uint32_t>(converted) : 0;
  if (microseconds)
    *microseconds = ok ? givenMicroseconds : 0;
}

QString OS::__getTimeString(std::uint32_t seconds, std::uint32_t microseconds, bool withMicroseconds)
{
  const time_t time = seconds;
  char buffer[64];
  if (!::ctime_r(&time, buffer))
    return QString();
  QByteArray text = QByteArray(buffer) + ' ' + QByteArray::number(microseconds) + " us";
  if (withMicroseconds)
    text.replace('\n', ',');
  else
    text.truncate(text.lastIndexOf('\n'));
  return QString::fromLocal8Bit(text);
}

unsigned OS::getRandom()
{
  std::uint32_t seconds = 0;
  getTime(&seconds, nullptr);
  return static_cast<unsigned>(getPID()) + seconds;
}

} // namespace Kyb
