#pragma once

#include "kyb_global.h"

#include <QMutex>
#include <QWaitCondition>

#include <cstddef>

namespace Kyb
{
namespace Detail
{
template <std::size_t N>
struct SourceName
{
  char text[N];
};

// The file name without its extension, computed at compile time so that the
// result is static text like the other two parts of a location.
template <std::size_t N>
consteval SourceName<N> sourceStem(const char (&file)[N])
{
  SourceName<N> name{};
  std::size_t end = N - 1;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (file[i] == '.')
      end = i;
  for (std::size_t i = 0; i < end; ++i)
    name.text[i] = file[i];
  return name;
}
} // namespace Detail
} // namespace Kyb

// The calling source file's name without extension, e.g. "kyb_progress".
#define KYB_SOURCE_NAME                                                                                                \
  ([]() -> const char* {                                                                                               \
    static constexpr auto name = ::Kyb::Detail::sourceStem(__FILE_NAME__);                                             \
    return name.text;                                                                                                  \
  }())

// The location triple (function, source name, line) that mutexes, conditions,
// read-write locks and threads take from their creator. Use it in constructor
// bodies or initialiser lists: in a default member initialiser the function
// reads "top level".
#define KYB_LOCATION __PRETTY_FUNCTION__, KYB_SOURCE_NAME, static_cast<unsigned int>(__LINE__)

namespace Kyb
{
// A non-recursive QMutex that remembers where it was created, so that
// destroying it while locked names its creator. Plain locking uses QMutex.
class KYB_EXPORT Mutex : public QMutex
{
public:
  // Constant-initialised, so that static mutexes are usable during static initialisation.
  constexpr Mutex() : m_function("global"), m_file("unknown file"), m_line(0) {}
  constexpr Mutex(const char* function, const char* file, unsigned int line)
      : m_function(function),
        m_file(file),
        m_line(line)
  {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  ~Mutex();

  using QMutex::unlock;
  // The location names the caller for diagnostics; it does not change the unlocking.
  void unlock(const char* function, const char* file, unsigned int line);

private:
  const char* m_function;
  const char* m_file;
  unsigned int m_line;
};

// Holds a mutex from construction until unlock() or destruction.
class KYB_EXPORT AutoMutex
{
public:
  explicit AutoMutex(Mutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
  AutoMutex(const AutoMutex&) = delete;
  AutoMutex& operator=(const AutoMutex&) = delete;
  ~AutoMutex() { unlock(); }

  void unlock()
  {
    if (!m_mutex)
      return;
    m_mutex->unlock("Kyb::AutoMutex::unlock", KYB_SOURCE_NAME, __LINE__);
    m_mutex = nullptr;
  }

private:
  Mutex* m_mutex;
};

// A wait condition bound for life to one mutex, which callers hold around
// wait(), signal() and broadcast().
class KYB_EXPORT Condition
{
public:
  Condition(const char* function, const char* file, unsigned int line, Mutex* mutex);
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  ~Condition();

  void wait() { m_condition.wait(m_mutex); }
  void signal() { m_condition.wakeOne(); }
  void broadcast() { m_condition.wakeAll(); }

private:
  Mutex* m_mutex;
  QWaitCondition m_condition;
  // The creator, for finding a hung waiter's condition in a debugger or core dump.
  const char* m_function;
  const char* m_file;
  unsigned int m_line;
};

// Readers share the lock, a writer holds it alone. Only the counts are kept
// under the internal mutex, never the caller's work. Readers are admitted
// while other readers hold it, so there is no writer preference.
class KYB_EXPORT MutexReadWrite
{
public:
  MutexReadWrite(const char* function, const char* file, unsigned int line);
  MutexReadWrite(const MutexReadWrite&) = delete;
  MutexReadWrite& operator=(const MutexReadWrite&) = delete;
  ~MutexReadWrite();

  void lockRead();
  void lockWrite();
  // The location is the caller's and names it in the report of an unbalanced unlock.
  void unlockRead(const char* function, const char* file, unsigned int line);
  void unlockWrite(const char* function, const char* file, unsigned int line);

private:
  int m_readers = 0;
  int m_writers = 0;
  Mutex m_mutex;
  Condition m_condition;
  // The creator, for finding a hung lock in a debugger or core dump.
  const char* m_function;
  const char* m_file;
  unsigned int m_line;
};

} // namespace Kyb
