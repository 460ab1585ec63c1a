#include "os_thread.h"

#include "kyb_crash_handler.h"
#include "kyb_error.h"

namespace Kyb
{

Mutex::~Mutex()
{
  // Destroying a held QMutex is undefined; report the creator instead.
  if (!tryLock())
    progError(m_function, m_file, m_line, "mutex is still locked");
  QMutex::unlock();
}

void Mutex::unlock(const char*, const char*, unsigned int)
{
  QMutex::unlock();
}

Condition::Condition(const char* function, const char* file, unsigned int line, Mutex* mutex)
    : m_mutex(mutex),
      m_function(function),
      m_file(file),
      m_line(line)
{}

Condition::~Condition() = default;

MutexReadWrite::MutexReadWrite(const char* function, const char* file, unsigned int line)
    : m_mutex(KYB_LOCATION),
      m_condition(KYB_LOCATION, &m_mutex),
      m_function(function),
      m_file(file),
      m_line(line)
{}

MutexReadWrite::~MutexReadWrite() = default;

void MutexReadWrite::lockRead()
{
  AutoMutex lock(&m_mutex);
  while (m_writers != 0)
    m_condition.wait();
  ++m_readers;
}

void MutexReadWrite::lockWrite()
{
  AutoMutex lock(&m_mutex);
  while (m_writers != 0 || m_readers != 0)
    m_condition.wait();
  ++m_writers;
}

void MutexReadWrite::unlockRead(const char* function, const char* file, unsigned int line)
{
  AutoMutex lock(&m_mutex);
  if (m_readers == 0)
    progError(function, file, line, "unlock reader is not possible, because there are no more readers!");
  if (--m_readers == 0)
    m_condition.signal();
}

void MutexReadWrite::unlockWrite(const char* function, const char* file, unsigned int line)
{
  AutoMutex lock(&m_mutex);
  if (m_writers == 0)
    progError(function, file, line, "unlock write is not possible, because there are no more writers!");
  if (--m_writers == 0)
    m_condition.broadcast();
}

Thread::Thread(LockGUI_t lockGUI, const char* function, const char* file, unsigned int line)
    : Thread(nullptr, lockGUI, function, file, line)
{}

Thread::Thread(QObject* parent, LockGUI_t lockGUI, const char* function, const char* file, unsigned int line)
    : QThread(parent),
      m_function(function),
      m_file(file),
      m_line(line),
      m_lockGUI(lockGUI != LOCK_GUI_OFF)
{
  // The crash handler needs an alternate signal stack on every thread, or a
  // stack overflow there ends the process without a report. started() is
  // emitted on the new thread before run().
  connect(
      this, &QThread::started, this, [] { CrashHandler::prepareThread(); }, Qt::DirectConnection);
}

Thread::~Thread() = default;

} // namespace Kyb
