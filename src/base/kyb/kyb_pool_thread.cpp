#include "kyb_pool_thread.h"

#include "kyb_error.h"

namespace Kyb
{
namespace
{
// Guards the registry instance and its map.
constinit Mutex registryMutex;
PoolForThreads* pool = nullptr;
} // namespace

PoolThread::PoolThread(LockGUI_t lockGUI, const char* function, const char* file, unsigned int line)
    : Thread(lockGUI, function, file, line),
      m_mutex(KYB_LOCATION),
      m_condition(KYB_LOCATION, &m_mutex)
{}

PoolThread::~PoolThread() = default;

void PoolThread::startWorking()
{
  AutoMutex lock(&m_mutex);
  m_state = WORKING;
  m_condition.signal();
}

void PoolThread::waitForWorking()
{
  AutoMutex lock(&m_mutex);
  while (m_state == WORKING)
    m_condition.wait();
}

void PoolThread::prepareExit()
{
  AutoMutex lock(&m_mutex);
  m_state = EXIT_REQUESTED;
  m_condition.signal();
}

void PoolThread::run()
{
  while (waitForRequest())
  {
    work();
    finishPass();
  }
}

// Sleeps while idle; true when a pass is requested, false on exit.
bool PoolThread::waitForRequest()
{
  AutoMutex lock(&m_mutex);
  while (m_state == IDLE)
    m_condition.wait();
  return m_state == WORKING;
}

// An exit requested during the pass stays in force.
void PoolThread::finishPass()
{
  AutoMutex lock(&m_mutex);
  if (m_state != WORKING)
    return;
  m_state = IDLE;
  m_condition.signal();
}

PoolForThreads* PoolForThreads::getPool()
{
  AutoMutex lock(&registryMutex);
  if (!pool)
    pool = new PoolForThreads;
  return pool;
}

void PoolForThreads::deinitialize()
{
  AutoMutex lock(&registryMutex);
  if (!pool)
    return;
  pool->destroyAllThreads();
  delete pool;
  pool = nullptr;
}

void PoolForThreads::registerThreads(const QString& name, const ThreadList& threads)
{
  if (threads.empty())
    return;
  AutoMutex lock(&registryMutex);
  if (m_groups.contains(name))
    progError("Kyb::PoolForThreads::registerThreads", KYB_SOURCE_NAME, __LINE__, "Thread with the same name exists!");
  m_groups.emplace(name, threads);
}

unsigned int PoolForThreads::getNumberOfThreads(const QString& name) const
{
  AutoMutex lock(&registryMutex);
  const auto group = m_groups.find(name);
  return group == m_groups.end() ? 0 : static_cast<unsigned int>(group->second.size());
}

void PoolForThreads::destroyThreads(const QString& name)
{
  AutoMutex lock(&registryMutex);
  destroyThreadsImp(name);
}

void PoolForThreads::destroyThreadsImp(const QString& name)
{
  const auto group = m_groups.find(name);
  if (group == m_groups.end())
    return;
  for (PoolThread* thread : group->second)
  {
    thread->prepareExit();
    thread->wait();
    delete thread;
  }
  m_groups.erase(group);
}

void PoolForThreads::destroyAllThreads()
{
  while (!m_groups.empty())
    destroyThreadsImp(m_groups.begin()->first);
}

} // namespace Kyb
