#pragma once

#include "kyb_global.h"

#include <QString>
#include <stdexcept>

namespace Kyb
{
// Streaming END_LOG into an ErrorLog closes the open entry and files it.
inline constexpr char END_LOG = 1;

// A log of user-readable messages that an operation fills while it returns a
// success flag. Entries are filed newest first unless the log is newest-last.
class KYB_EXPORT ErrorLog
{
public:
  static constexpr char endline = END_LOG;

  explicit ErrorLog(bool newestLast = false);
  ErrorLog(const ErrorLog&) = default;
  ErrorLog& operator=(const ErrorLog&) = default;
  virtual ~ErrorLog();

  ErrorLog& operator<<(char c) { addChar(c); return *this; }
  ErrorLog& operator<<(unsigned char v) { addUInt64(v); return *this; }
  ErrorLog& operator<<(unsigned short v) { addUInt64(v); return *this; }
  ErrorLog& operator<<(unsigned int v) { addUInt64(v); return *this; }
  ErrorLog& operator<<(unsigned long v) { addUInt64(v); return *this; }
  ErrorLog& operator<<(unsigned long long v) { addUInt64(v); return *this; }
  ErrorLog& operator<<(short v) { addInt64(v); return *this; }
  ErrorLog& operator<<(int v) { addInt64(v); return *this; }
  ErrorLog& operator<<(long v) { addInt64(v); return *this; }
  ErrorLog& operator<<(long long v) { addInt64(v); return *this; }
  ErrorLog& operator<<(float v) { addDouble(v); return *this; }
  ErrorLog& operator<<(double v) { addDouble(v); return *this; }
  ErrorLog& operator<<(const char* text) { addString(QString::fromUtf8(text)); return *this; }
  ErrorLog& operator<<(const QString& text) { addString(text); return *this; }
  ErrorLog& operator<<(const void* pointer) { addPointer(pointer); return *this; }

  void clear();
  const QString& getLog() const { return m_log; }
  bool isLog() const { return !m_log.isEmpty(); }

protected:
  virtual void appendLine();

  void addInt64(long long value);
  void addUInt64(unsigned long long value);
  void addDouble(double value);
  void addPointer(const void* pointer);
  void addChar(char c);
  void addString(const QString& text);

  QString m_entry;
  QString m_log;
  bool m_newestLast;
};

// Prints every closed entry to standard error instead of keeping it.
class KYB_EXPORT OutputErrorLog : public ErrorLog
{
public:
  explicit OutputErrorLog(bool outputMessage);
  OutputErrorLog(const OutputErrorLog&) = default;
  OutputErrorLog& operator=(const OutputErrorLog&) = default;
  ~OutputErrorLog() override;

  void setOutputMessage(bool outputMessage) { m_outputMessage = outputMessage; }

protected:
  void appendLine() override;

private:
  bool m_outputMessage;
};

// Base of the system's catchable exceptions; the message is kept as UTF-8.
class KYB_EXPORT Exception : public std::logic_error
{
public:
  Exception();
  explicit Exception(const QString& text);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  QString getText() const;
};

// The fatal report of a programming error. No constructor returns: each writes
// the report to standard error and ends the process (normally by a fault, so
// that the crash handler writes a dump), which is why it can stand in a throw
// expression at any call site.
class KYB_EXPORT ProgError
{
public:
  [[noreturn]] ProgError(const char* function, const char* file, unsigned int line, const char* message);
  [[noreturn]] ProgError(const char* message, bool crash);
  [[noreturn]] explicit ProgError(const QString& message);
  [[noreturn]] ProgError();
  ~ProgError() = default;
  ProgError& operator=(const ProgError&) { return *this; }

  // Faults at once: no report, nothing released.
  [[noreturn]] static void CallDebugger();
};

// The same report as a plain [[noreturn]] function, for noexcept code and
// destructors, where a throw expression would draw -Wterminate.
[[noreturn]] KYB_EXPORT void progError(const char* function, const char* file, unsigned int line,
                                       const char* message);

} // namespace Kyb

// Reports a programming error at the calling location.
#define KYB_PROG_ERROR(message) ::Kyb::progError(__PRETTY_FUNCTION__, __FILE_NAME__, __LINE__, (message))
