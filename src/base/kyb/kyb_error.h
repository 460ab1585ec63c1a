#pragma once

#include "kyb_global.h"

#include <QString>
#include <stdexcept>

namespace Kyb
{
// Streaming END_LOG into an ErrorLog closes the open entry and files it.
inline constexpr char END_LOG = 1;

// The streaming operators of the message logs. Each forwards to the log's
// primitives addChar, addUInt64, addInt64, addDouble, addString and addPointer:
// a character with the value END_LOG closes the entry; an unsigned char is a
// number, not a character; 8-bit text is UTF-8.
template <typename Log>
class LogStreaming
{
public:
  Log& operator<<(char c)
  {
    log().addChar(c);
    return log();
  }
  Log& operator<<(unsigned char v)
  {
    log().addUInt64(v);
    return log();
  }
  Log& operator<<(unsigned short v)
  {
    log().addUInt64(v);
    return log();
  }
  Log& operator<<(unsigned int v)
  {
    log().addUInt64(v);
    return log();
  }
  Log& operator<<(unsigned long v)
  {
    log().addUInt64(v);
    return log();
  }
  Log& operator<<(unsigned long long v)
  {
    log().addUInt64(v);
    return log();
  }
  Log& operator<<(short v)
  {
    log().addInt64(v);
    return log();
  }
  Log& operator<<(int v)
  {
    log().addInt64(v);
    return log();
  }
  Log& operator<<(long v)
  {
    log().addInt64(v);
    return log();
  }
  Log& operator<<(long long v)
  {
    log().addInt64(v);
    return log();
  }
  Log& operator<<(float v)
  {
    log().addDouble(v);
    return log();
  }
  Log& operator<<(double v)
  {
    log().addDouble(v);
    return log();
  }
  Log& operator<<(const char* text)
  {
    log().addString(QString::fromUtf8(text));
    return log();
  }
  Log& operator<<(const QString& text)
  {
    log().addString(text);
    return log();
  }
  Log& operator<<(const void* pointer)
  {
    log().addPointer(pointer);
    return log();
  }

private:
  Log& log() { return static_cast<Log&>(*this); }
};

// A log of user-readable messages that an operation fills while it returns a
// success flag. Entries are filed newest first unless the log is newest-last.
class KYB_EXPORT ErrorLog : public LogStreaming<ErrorLog>
{
  friend class LogStreaming<ErrorLog>;

public:
  static constexpr char endline = END_LOG;

  explicit ErrorLog(bool newestLast = false);
  ErrorLog(const ErrorLog&) = default;
  ErrorLog& operator=(const ErrorLog&) = default;
  virtual ~ErrorLog();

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
[[noreturn]] KYB_EXPORT void progError(const char* function, const char* file, unsigned int line, const char* message);

} // namespace Kyb

// Reports a programming error at the calling location.
#define KYB_PROG_ERROR(message) ::Kyb::progError(__PRETTY_FUNCTION__, __FILE_NAME__, __LINE__, (message))
