#pragma once

#include "kyb_global.h"

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace Kyb
{
// The process-wide fault handler: on a fault it prints a report (exception
// description, backtrace, thread times) to standard output, writes a text
// dump next to the process log and ends the process with exit code 1.
// Everything it runs is async-signal-safe, so it works with a damaged heap
// and when the fault happened inside malloc or stdio.
class KYB_EXPORT CrashHandler
{
public:
  CrashHandler() = delete;

  // Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and
  // SIGABRT on an alternate stack of the calling thread, so that a stack
  // overflow on that thread is reported too.
  static void install();
  // Gives the calling thread an alternate signal stack of its own, so that a
  // stack overflow on it is reported too; it is released when the thread ends.
  static void prepareThread();

  // The exception description, e.g. "caught exception: EXCEPTION_ACCESS_VIOLATION
  // (write to address 0x0) at address 0x401a2c\n", written into `buffer`;
  // returns its length.
  static std::size_t describe(char* buffer, std::size_t capacity, int signalNumber, const siginfo_t* info,
                              const void* context);

  // The thread time text " 1d 2h 3m 4s 5ms" of a time in milliseconds; days
  // count within one calendar month.
  static std::size_t formatThreadTime(char* buffer, std::size_t capacity, std::uint64_t milliseconds);
};

namespace Debug
{
// Backtraces come from the crash handler only; this prints nothing.
KYB_EXPORT void printBacktrace(std::int32_t depth);
} // namespace Debug

} // namespace Kyb
