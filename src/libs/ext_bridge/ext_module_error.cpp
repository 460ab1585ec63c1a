#include "ext_module_error.h"

#include <cstdio>
#include <cstdlib>

namespace ExtModule
{

ModuleError::ModuleError(int code) : code(code) {}

ModuleError::ModuleError(const ModuleException& exception)
{
  set(exception);
}

void ModuleError::set(int newCode)
{
  code = newCode;
  userCode = 0;
  userText.clear();
}

void ModuleError::set(const ModuleException& exception)
{
  set(ERROR_UNKNOWN);
  if (const auto* user = dynamic_cast<const UserException*>(&exception))
    setToUserException(user->getErrorCode(), user->what());
  else if (dynamic_cast<const DataError*>(&exception))
    code = ERROR_DATA;
}

void ModuleError::setToUserException(int newUserCode, const std::string& text)
{
  code = ERROR_USER_EXCEPTION;
  userCode = newUserCode;
  userText = text;
}

const char* ModuleError::getErrorText(int code)
{
  switch (code)
  {
  case ERROR_NONE:
    return "no error";
  case ERROR_UNKNOWN:
    return "unknown error";
  case ERROR_OUT_OF_MEMORY:
    return "out of memory";
  case ERROR_USER_EXCEPTION:
    return "user exception";
  case ERROR_DATA:
    return "data error";
  case ERROR_NO_CONNECTION:
    return "no connection";
  case ERROR_CONNECTION:
    return "unspecified connection error";
  case ERROR_CONNECTION_CLOSED:
    return "connection closed";
  case ERROR_CONNECTION_TIMEOUT:
    return "connection timeout";
  case ERROR_CONNECTION_INTERRUPTED:
    return "connection interrupted";
  case ERROR_MODULE_START:
    return "module start error";
  case ERROR_MODULE_LINK:
    return "module link error";
  case ERROR_SHARED_MEMORY:
    return "shared memory error";
  case ERROR_BAD_SIGNAL:
    return "bad signal";
  case ERROR_WRONG_MODULE_VERSION:
    return "wrong module version";
  default:
    return "unspecified error";
  }
}

std::string ModuleError::getErrorText() const
{
  return getErrorText(code);
}

std::string ModuleError::getFullErrorText() const
{
  // Appended piece by piece: g++ 12 warns falsely about the temporaries of
  // to_string(...) + "..." at -O3.
  std::string text = std::to_string(code);
  text += " (";
  text += getErrorText();
  if (userCode != 0)
  {
    text += ' ';
    text += std::to_string(userCode);
  }
  if (!userText.empty())
  {
    text += " (";
    text += userText;
    text += ')';
  }
  text += ')';
  return text;
}

ModuleException::ModuleException() : std::logic_error("") {}

ModuleException::ModuleException(const char* message) : std::logic_error(message ? message : "") {}

ModuleException::~ModuleException() = default;

UserException::UserException(int userCode) : userCode(userCode) {}

UserException::UserException(int userCode, const char* message) : ModuleException(message), userCode(userCode) {}

UserException::~UserException() = default;

DataError::DataError() : ModuleException("data error") {}

DataError::~DataError() = default;

namespace
{

[[noreturn]] void reportAndAbort(const std::string& report)
{
  std::fputs(report.c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

} // namespace

ProgError::ProgError()
{
  reportAndAbort("\nInternal program error: Unknown error\n\n");
}

ProgError::ProgError(const char* message)
{
  reportAndAbort(std::string("\nInternal program error: ") + message + "\n\n");
}

ProgError::ProgError(const char* function, const char* file, unsigned int line, const char* message)
{
  reportAndAbort(std::string("\nInternal program error: ") + message + "\nin function " + function + "\nin file " +
                 file + " line " + std::to_string(line) + "\n\n");
}

} // namespace ExtModule
