#include "kyb_error.h"

#include "kyb_shared_memory.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace Kyb
{

ErrorLog::ErrorLog(bool newestLast) : m_newestLast(newestLast) {}

ErrorLog::~ErrorLog() = default;

void ErrorLog::clear()
{
  m_entry.clear();
  m_log.clear();
}

void ErrorLog::appendLine()
{
  if (m_log.isEmpty())
    m_log = m_entry;
  else if (m_newestLast)
    m_log += QLatin1Char('\n') + m_entry;
  else
    m_log = m_entry + QLatin1Char('\n') + m_log;
  m_entry.clear();
}

void ErrorLog::addInt64(long long value)
{
  m_entry += QString::number(value);
}

void ErrorLog::addUInt64(unsigned long long value)
{
  m_entry += QString::number(value);
}

void ErrorLog::addDouble(double value)
{
  m_entry += QString::number(value, 'g', 6);
}

void ErrorLog::addPointer(const void* pointer)
{
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  m_entry += QStringLiteral("0x") + QString::number(address, 16).rightJustified(8, QLatin1Char('0'));
}

void ErrorLog::addChar(char c)
{
  if (c == END_LOG)
    appendLine();
  else
    m_entry += QChar::fromLatin1(c);
}

void ErrorLog::addString(const QString& text)
{
  m_entry += text;
}

OutputErrorLog::OutputErrorLog(bool outputMessage) : ErrorLog(true), m_outputMessage(outputMessage) {}

OutputErrorLog::~OutputErrorLog() = default;

void OutputErrorLog::appendLine()
{
  if (m_outputMessage)
  {
    const QByteArray bytes = m_entry.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
  }
  m_entry.clear();
}

Exception::Exception() : std::logic_error("") {}

Exception::Exception(const QString& text) : std::logic_error(text.toUtf8().toStdString()) {}

Exception::~Exception() = default;

QString Exception::getText() const
{
  return QString::fromUtf8(what());
}

namespace
{
// The report must work with a damaged heap or stream state: plain write(2) calls only.
void writeRaw(const char* text, std::size_t length)
{
  while (length > 0)
  {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeRaw(const char* text)
{
  writeRaw(text, text ? std::strlen(text) : 0);
}

void writeInt(long long value)
{
  char buffer[100];
  const int length = std::snprintf(buffer, sizeof buffer, "%lld", value);
  if (length > 0)
    writeRaw(buffer, static_cast<std::size_t>(length));
}

// Faults by a write to address 0, so that the crash handler reports an access
// violation there. The address comes from a volatile so the compiler cannot see
// the null store, and the sanitizers must not turn it into their own report.
[[noreturn]] __attribute__((no_sanitize("undefined", "address"))) void faultAtZero()
{
  static volatile std::uintptr_t zero = 0;
  *reinterpret_cast<volatile int*>(zero) = 0;
  __builtin_trap();
}

void beginReport(const char* message)
{
  SharedMemory::freeSharedMemoryResources();
  writeRaw("\nInternal program error: ");
  writeRaw(message);
}
} // namespace

ProgError::ProgError(const char* function, const char* file, unsigned int line, const char* message)
{
  progError(function, file, line, message);
}

ProgError::ProgError(const char* message, bool crash)
{
  beginReport(message);
  writeRaw("\n\n");
  if (!crash)
    ::_exit(1);
  faultAtZero();
}

ProgError::ProgError(const QString& message)
{
  const QByteArray bytes = message.toLocal8Bit();
  beginReport(bytes.constData());
  writeRaw("\n\n");
  faultAtZero();
}

ProgError::ProgError()
{
  beginReport("Unknown error");
  writeRaw("\n\n");
  faultAtZero();
}

void ProgError::CallDebugger()
{
  faultAtZero();
}

void progError(const char* function, const char* file, unsigned int line, const char* message)
{
  beginReport(message);
  writeRaw("\nin function ");
  writeRaw(function);
  writeRaw("\nin file ");
  writeRaw(file);
  writeRaw(" line ");
  writeInt(static_cast<int>(line));
  writeRaw("\n\n");
  faultAtZero();
}

} // namespace Kyb
