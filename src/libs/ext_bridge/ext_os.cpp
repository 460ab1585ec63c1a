#include "ext_os.h"

#include "ext_module_log.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExtModule
{

namespace
{

constexpr int KILL_WAIT_MS = 10000;

std::string withClosingSlash(std::string path)
{
  if (path.empty() || path.back() != '/')
    path += '/';
  return path;
}

// The exit of an ended child, as a log text, without reaping it.
std::string describeEnd(int handle)
{
  siginfo_t info{};
  if (::waitid(P_PIDFD, id_t(handle), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
    return "process terminated";
  if (info.si_code != CLD_EXITED)
    return formatText("process terminated by signal %d", info.si_status);
  if (info.si_status == 127) // the dynamic loader's exit when a library is missing
    return "dynamic library load error (exit code 127)";
  return formatText("process terminated with exit code %d", info.si_status);
}

} // namespace

int OS::getPID()
{
  return int(::getpid());
}

OS::PID OS::NOPID()
{
  return PID();
}

bool OS::existsProcess(const LogObject& log, const PID& process)
{
  pollfd exited{process.handle, POLLIN, 0};
  int ready;
  do
    ready = process.handle < 0 ? (errno = EBADF, -1) : ::poll(&exited, 1, 0);
  while (ready < 0 && errno == EINTR);
  if (ready < 0)
  {
    log.logFormat(2, "existsProcess: GetExitCodeProcess failed: %s", getSystemError().c_str());
    return false;
  }
  if (ready == 0)
    return true;
  log.log(2, describeEnd(process.handle).c_str());
  return false;
}

bool OS::existsProcess(const PID& process)
{
  return existsProcess(the_log_object, process);
}

void OS::killProcess(const PID& process)
{
  if (process.handle < 0)
    return;
  ::pidfd_send_signal(process.handle, SIGKILL, nullptr, 0);
  pollfd exited{process.handle, POLLIN, 0};
  while (::poll(&exited, 1, KILL_WAIT_MS) < 0 && errno == EINTR)
  {}
}

void OS::closeProcess(PID* process)
{
  if (process->handle >= 0)
  {
    siginfo_t info{};
    ::waitid(P_PIDFD, id_t(process->handle), &info, WEXITED | WNOHANG);
    ::close(process->handle);
  }
  *process = NOPID();
}

int OS::spawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, PID* process)
{
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment)
    envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int result = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0)
    return result;

  const int handle = ::pidfd_open(pid, 0);
  if (handle < 0)
  {
    // Without a handle the child could not be watched safely: end it at once.
    result = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return result;
  }
  ::fcntl(handle, F_SETFD, FD_CLOEXEC);
  process->pid = int(pid);
  process->handle = handle;
  return 0;
}

void OS::sleep(unsigned int milliseconds)
{
  timespec remaining{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
  {}
}

OS::Time OS::getTime()
{
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  Time time;
  time.seconds = uint32_t(uint64_t(now.tv_sec));
  time.milliseconds = uint32_t(now.tv_nsec / 1000000);
  return time;
}

std::string OS::getTimeString()
{
  const time_t now = ::time(nullptr);
  char buffer[64];
  if (!::ctime_r(&now, buffer))
    return "\n";
  return buffer;
}

std::string OS::getTempDir(const LogObject& log)
{
  std::string path;
  if (!getEnv("TMPDIR", &path) || path.empty())
    path = "/tmp";
  path = withClosingSlash(path);
  if (path.size() >= PATH_MAX)
  {
    log.logFormat(2, "GetTempPath failed: path name too long (%d)", int(path.size()));
    return std::string();
  }
  return path;
}

std::string OS::getTempDir()
{
  return getTempDir(the_log_object);
}

std::string OS::getChannelDir(const LogObject& log)
{
  std::string runtime;
  std::string dir;
  if (getEnv("XDG_RUNTIME_DIR", &runtime) && !runtime.empty())
    dir = withClosingSlash(runtime) + "kyb-ext-modules";
  else
    dir = formatText("/tmp/kyb-ext-modules-%u", unsigned(::geteuid()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
  {
    log.logFormat(1, "cannot create channel directory %s: %s", dir.c_str(), getSystemError().c_str());
    return std::string();
  }
  // Somebody else's directory, or one that others may enter, is never used.
  struct stat status
  {};
  if (::lstat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
      (status.st_mode & 0777) != 0700)
  {
    log.logFormat(1, "channel directory %s is not private", dir.c_str());
    return std::string();
  }
  return dir + '/';
}

std::string OS::getCWD(const LogObject& log)
{
  char* path = ::getcwd(nullptr, 0);
  if (!path)
  {
    log.logFormat(2, "GetCurrentDirectory failed: %s", getSystemError().c_str());
    return std::string();
  }
  std::string result(path);
  std::free(path);
  if (result.size() >= PATH_MAX)
  {
    log.logFormat(2, "GetCurrentDirectory failed: path name too long (%d)", int(result.size()));
    return std::string();
  }
  return result;
}

std::string OS::getCWD()
{
  return getCWD(the_log_object);
}

bool OS::existsFile(const char* path)
{
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool OS::unlink(const char* path)
{
  return ::unlink(path) == 0;
}

bool OS::getEnv(const char* name, std::string* value)
{
  const char* text = std::getenv(name);
  *value = text ? text : "";
  return text != nullptr;
}

bool OS::setEnv(const char* name, const char* value)
{
  return ::setenv(name, value, 1) == 0;
}

std::string OS::getSystemError()
{
  const int code = errno;
  char buffer[256];
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  const std::string result = formatText("%d (%s)", code, text);
  errno = code;
  return result;
}

void openWindowsConsole(const char*) {}

} // namespace ExtModule
