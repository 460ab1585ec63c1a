#pragma once

#include "ext_bridge_global.h"

#include <cstdio>
#include <string>

namespace ExtModule
{

// Version text and build date of the channel: written in log headers and sent in
// the handshake.
EXTBRIDGE_EXPORT extern const char* const VERSION_TEXT;
EXTBRIDGE_EXPORT extern const char* const BUILD_DATE_TEXT;

// Longest text that formatText produces; longer output is cut.
constexpr unsigned int MAX_FORMATTED_TEXT = 4095;

// printf-style formatting into at most MAX_FORMATTED_TEXT characters.
EXTBRIDGE_EXPORT std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Levelled line logger of the channel: 1 failures and main events, 2 normal
// trace, 3 detailed trace. Lines go to standard output (when switched on) and
// to a log file (when one is set).
class EXTBRIDGE_EXPORT LogObject
{
public:
  // Level and console switch from KYB_DEBUG_MODULES, KYB_DEBUG_COMMANDS and
  // KYB_DEBUG_MODULES_CONSOLE.
  LogObject();
  // The given level; only the console switch is read from the environment.
  explicit LogObject(unsigned int level);
  ~LogObject();
  LogObject(const LogObject&) = delete;
  LogObject& operator=(const LogObject&) = delete;

  void setLogLevel(unsigned int newLevel) { level = newLevel; }
  unsigned int getLogLevel() const { return level; }
  void suppressLogging(bool suppress) { suppressed = suppress; }
  void setLogPrefix(const char* text) { prefix = text ? text : ""; }
  // Closes the current file and, for a non-empty path, opens that one (truncated).
  void setLogFile(const char* path);

  void log(unsigned int messageLevel, const char* text) const;
  void logFormat(unsigned int messageLevel, const char* format, ...) const __attribute__((format(printf, 3, 4)));

private:
  bool passes(unsigned int messageLevel) const { return !suppressed && messageLevel <= level; }
  void closeFile();

  unsigned int level = 1;
  bool suppressed = false;
  bool toConsole = false;
  std::string prefix;
  std::FILE* file = nullptr;
};

// Library-wide silent log object (level 0) for objects built without one.
EXTBRIDGE_EXPORT extern const LogObject& the_log_object;

class EXTBRIDGE_EXPORT StringTools
{
public:
  // The leading decimal integer (optional white space and sign), 0 when there is none.
  static int toInt(const std::string& text);
  // As toInt, with a negative value replaced by 0.
  static unsigned int toUInt(const std::string& text);
  static std::string number(int value);
  static std::string number(unsigned int value);
};

} // namespace ExtModule
