#include "ext_module_log.h"

#include "ext_os.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ExtModule
{

const char* const VERSION_TEXT = "6.2.0-6";
const char* const BUILD_DATE_TEXT = "2010-02-05";

namespace
{

std::string formatArguments(const char* format, va_list arguments)
{
  char buffer[MAX_FORMATTED_TEXT + 1];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (length < 0)
    return std::string();
  return std::string(buffer, std::min<unsigned int>(unsigned(length), MAX_FORMATTED_TEXT));
}

bool isSetAndNotEmpty(const char* name, std::string* value = nullptr)
{
  const char* text = std::getenv(name);
  if (!text || !*text)
    return false;
  if (value)
    *value = text;
  return true;
}

unsigned int levelFromEnvironment()
{
  unsigned int level = 1;
  if (isSetAndNotEmpty("KYB_DEBUG_COMMANDS"))
    level = 2;
  std::string modules;
  if (isSetAndNotEmpty("KYB_DEBUG_MODULES", &modules))
  {
    level = 2;
    if (modules == "level0")
      level = 0;
    else if (modules == "level1")
      level = 1;
    else if (modules == "level3")
      level = 3;
  }
  return level;
}

} // namespace

std::string formatText(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  std::string text = formatArguments(format, arguments);
  va_end(arguments);
  return text;
}

LogObject::LogObject() : LogObject(levelFromEnvironment()) {}

LogObject::LogObject(unsigned int level) : level(level), toConsole(isSetAndNotEmpty("KYB_DEBUG_MODULES_CONSOLE")) {}

LogObject::~LogObject()
{
  closeFile();
}

void LogObject::closeFile()
{
  if (file)
    std::fclose(file);
  file = nullptr;
}

void LogObject::setLogFile(const char* path)
{
  closeFile();
  if (!path || !*path)
    return;
  // Never follow a planted link; the file is readable by its owner only.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 || !(file = ::fdopen(fd, "w")))
  {
    const std::string error = OS::getSystemError();
    if (fd >= 0)
      ::close(fd);
    the_log_object.logFormat(2, "cannot open log file '%s': %s", path, error.c_str());
    return;
  }
  std::fprintf(file, "%s Build %s\nlevel %u - %s\n", VERSION_TEXT, BUILD_DATE_TEXT, level, OS::getTimeString().c_str());
  std::fflush(file);
}

void LogObject::log(unsigned int messageLevel, const char* text) const
{
  if (!passes(messageLevel))
    return;
  if (toConsole)
  {
    std::fprintf(stdout, "%s: %s\n", prefix.c_str(), text);
    std::fflush(stdout);
  }
  if (file)
  {
    std::fprintf(file, "%s: %s\n", prefix.c_str(), text);
    std::fflush(file);
  }
}

void LogObject::logFormat(unsigned int messageLevel, const char* format, ...) const
{
  if (!passes(messageLevel))
    return;
  va_list arguments;
  va_start(arguments, format);
  const std::string text = formatArguments(format, arguments);
  va_end(arguments);
  log(messageLevel, text.c_str());
}

namespace
{
const LogObject silentLog(0);
}
const LogObject& the_log_object = silentLog;

int StringTools::toInt(const std::string& text)
{
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return int(value);
}

unsigned int StringTools::toUInt(const std::string& text)
{
  const int value = toInt(text);
  return value < 0 ? 0u : unsigned(value);
}

std::string StringTools::number(int value)
{
  return std::to_string(value);
}

std::string StringTools::number(unsigned int value)
{
  return std::to_string(value);
}

} // namespace ExtModule
