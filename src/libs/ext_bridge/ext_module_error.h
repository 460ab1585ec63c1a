#pragma once

#include "ext_bridge_global.h"

#include <stdexcept>
#include <string>

namespace ExtModule
{

class ModuleException;

// The error value of the channel: failing operations return false and fill it.
class EXTBRIDGE_EXPORT ModuleError
{
public:
  enum Code : int
  {
    ERROR_NONE = 0,
    ERROR_UNKNOWN = 1,
    ERROR_OUT_OF_MEMORY = 2,
    ERROR_USER_EXCEPTION = 3,
    ERROR_DATA = 10,
    ERROR_NO_CONNECTION = 20,
    ERROR_CONNECTION = 21,
    ERROR_CONNECTION_CLOSED = 22,
    ERROR_CONNECTION_TIMEOUT = 23,
    ERROR_CONNECTION_INTERRUPTED = 24,
    ERROR_MODULE_START = 30,
    ERROR_MODULE_LINK = 31,
    ERROR_SHARED_MEMORY = 32,
    ERROR_BAD_SIGNAL = 33,
    ERROR_WRONG_MODULE_VERSION = 34
  };

  ModuleError() = default;
  ModuleError(int code);
  explicit ModuleError(const ModuleException& exception);

  void set(int code);
  void set(const ModuleException& exception);
  void setToUserException(int userCode, const std::string& text);

  int getErrorCode() const { return code; }
  int getUserErrorCode() const { return userCode; }
  const std::string& getUserErrorText() const { return userText; }

  static const char* getErrorText(int code);
  std::string getErrorText() const;
  std::string getFullErrorText() const;

private:
  int code = ERROR_NONE;
  int userCode = 0;
  std::string userText;
};

class EXTBRIDGE_EXPORT ModuleException : public std::logic_error
{
public:
  ModuleException();
  explicit ModuleException(const char* message);
  ~ModuleException() override;
};

// Thrown by a module function to hand an application error code and text to the client.
class EXTBRIDGE_EXPORT UserException : public ModuleException
{
public:
  explicit UserException(int userCode);
  UserException(int userCode, const char* message);
  ~UserException() override;

  int getErrorCode() const { return userCode; }
  std::string getErrorText() const { return what(); }

private:
  int userCode;
};

// Thrown by the payload reader when the next item is missing or of another type.
class EXTBRIDGE_EXPORT DataError : public ModuleException
{
public:
  DataError();
  ~DataError() override;
};

// A broken contract of the library: writes a report to standard error and aborts,
// so that a core dump records it. Never returns.
class EXTBRIDGE_EXPORT ProgError
{
public:
  [[noreturn]] ProgError();
  [[noreturn]] explicit ProgError(const char* message);
  [[noreturn]] ProgError(const char* function, const char* file, unsigned int line, const char* message);
};

} // namespace ExtModule
