#pragma once

#include "ext_bridge_global.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ExtModule
{

class LogObject;

// The channel's thin layer over the operating system. All operations are static.
class EXTBRIDGE_EXPORT OS
{
public:
  // A process and a pidfd of it (-1 for none). Copies share the descriptor;
  // its owner closes it with closeProcess.
  struct EXTBRIDGE_EXPORT PID
  {
    int pid = 0;
    int handle = -1;

    bool operator==(const PID& other) const { return pid == other.pid && handle == other.handle; }
    bool operator!=(const PID& other) const { return !(*this == other); }
  };

  struct Time
  {
    uint32_t seconds = 0;      // low 32 bits of the seconds since 1970 (UTC)
    uint32_t milliseconds = 0; // 0 to 999
  };

  static int getPID();
  static PID NOPID();
  // True while the process has not ended. Never signals the process: a zombie
  // still answers to kill(pid, 0), and a pid can be reused.
  static bool existsProcess(const LogObject& log, const PID& process);
  static bool existsProcess(const PID& process);
  // Kills the process and waits up to 10000 ms for it to end; the handle stays open.
  static void killProcess(const PID& process);
  // Reaps an ended child (so no zombie is left) and closes the handle.
  static void closeProcess(PID* process);
  // Starts path with the argument list and environment (name=value texts), without
  // a shell. Only standard input, output and error are inherited. Returns 0 or the
  // errno value of the failure.
  static int spawnProcess(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, PID* process);

  static void sleep(unsigned int milliseconds);
  static Time getTime();
  // Local time as "Thu Dec 17 22:02:24 2026" followed by a line feed.
  static std::string getTimeString();
  // $TMPDIR or /tmp, with a closing '/' so that callers append names directly.
  static std::string getTempDir(const LogObject& log);
  static std::string getTempDir();
  // The per-user private directory (mode 0700, owned by the caller) that holds the
  // channel's sockets and log files, with a closing '/'; created when missing.
  // Empty when it cannot be made safe.
  static std::string getChannelDir(const LogObject& log);
  static std::string getCWD(const LogObject& log);
  static std::string getCWD();
  static bool existsFile(const char* path);
  static bool unlink(const char* path);
  static bool getEnv(const char* name, std::string* value);
  static bool setEnv(const char* name, const char* value);
  // "<errno> (<text>)" of the calling thread's last error.
  static std::string getSystemError();
};

// Kept for callers that ask for a console; a Linux process has its terminal already.
EXTBRIDGE_EXPORT void openWindowsConsole(const char* title);

} // namespace ExtModule
