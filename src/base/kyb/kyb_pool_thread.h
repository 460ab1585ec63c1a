#pragma once

#include "KybMutex.h"
#include "kyb_global.h"
#include "os_thread.h"

#include <QString>

#include <map>
#include <vector>

namespace Kyb
{
// A long-lived worker that runs one pass of work() per request, so that an
// algorithm with many passes does not start a thread per pass.
//
// Calling order: start each thread (QThread::start, inherited priority), then
// per pass startWorking() on every thread and waitForWorking() on every
// thread; at the end prepareExit(), QThread::wait() and delete each (or leave
// the last three to PoolForThreads). Data for work() is handed over before
// startWorking() and read back after waitForWorking(); the thread's mutex
// orders those accesses.
class KYB_EXPORT PoolThread : public Thread
{
public:
  PoolThread(LockGUI_t lockGUI, const char* function, const char* file, unsigned int line);
  // The thread must have ended.
  ~PoolThread() override;

  // Requests one pass. A request during a running pass adds no second pass.
  void startWorking();
  // Returns once the requested pass is finished; at once on an idle thread.
  void waitForWorking();
  // Ends the thread after the running pass, or at once when it waits for work.
  void prepareExit();

protected:
  void run() override;
  // One pass of the subclass's work, called in the pool thread without the lock.
  virtual void work() = 0;

private:
  enum RunState
  {
    IDLE = 0,
    WORKING = 1,
    EXIT_REQUESTED = 2
  };

  bool waitForRequest();
  void finishPass();

  int m_state = IDLE;
  Mutex m_mutex;
  Condition m_condition;
};

// The process-wide registry of named groups of pool threads. It owns the
// registered threads and ends them when a group is destroyed or at library
// shutdown. Ending a group waits for its threads with the registry locked, so
// work() must not call the registry.
class KYB_EXPORT PoolForThreads
{
public:
  using ThreadList = std::vector<PoolThread*>;

  static PoolForThreads* getPool();
  // Ends and deletes every registered thread and the registry; a later
  // getPool() creates a new, empty one.
  static void deinitialize();

  // Takes ownership of the threads; an empty list registers nothing.
  void registerThreads(const QString& name, const ThreadList& threads);
  unsigned int getNumberOfThreads(const QString& name) const;
  void destroyThreads(const QString& name);

  PoolForThreads(const PoolForThreads&) = delete;
  PoolForThreads& operator=(const PoolForThreads&) = delete;

private:
  PoolForThreads() = default;
  ~PoolForThreads() = default;

  // Both run with the registry mutex held.
  void destroyThreadsImp(const QString& name);
  void destroyAllThreads();

  std::map<QString, ThreadList> m_groups;
};

} // namespace Kyb
