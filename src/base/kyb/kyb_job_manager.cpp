#include "kyb_job_manager.h"

#include "kyb_error.h"

#include <algorithm>

namespace Kyb
{

JobManager::JobManager() : m_jobCondition(KYB_LOCATION, &m_jobMutex) {}

JobManager::~JobManager()
{
  for (Worker* worker : m_workers)
  {
    if (worker->isRunning())
      progError(__PRETTY_FUNCTION__, KYB_SOURCE_NAME, __LINE__,
                "should never destroy a job manager with running jobs.");
    delete worker;
  }
}

void JobManager::startAllWorker()
{
  for (Worker* worker : m_workers)
    worker->start(QThread::InheritPriority);
}

void JobManager::waitForWorker()
{
  for (Worker* worker : m_workers)
    worker->wait();
}

void JobManager::interrupt()
{
  {
    AutoMutex lock(&m_interruptMutex);
    m_interrupted = true;
  }
  // Inside fetchJobData the broadcast that follows it wakes the waiting workers.
  if (m_notifyingThread.load() == std::this_thread::get_id())
    return;
  AutoMutex lock(&m_jobMutex);
  m_jobCondition.broadcast();
}

void JobManager::clearInterruptFlag()
{
  AutoMutex lock(&m_interruptMutex);
  m_interrupted = false;
}

bool JobManager::isInterrupted() const
{
  AutoMutex lock(&m_interruptMutex);
  return m_interrupted;
}

void JobManager::registerWorker(Worker* worker)
{
  m_workers.push_back(worker);
}

void JobManager::serve(Worker* worker)
{
  AutoMutex lock(&m_jobMutex);
  while (!isInterrupted() && hasRemainingJobs())
  {
    if (!getJobData(worker))
    {
      m_jobCondition.wait();
      continue;
    }
    // The job runs without the job mutex; the worker mutex is never taken under it.
    m_jobMutex.unlock(KYB_LOCATION);
    worker->setState(WORKER_WORKING);
    worker->setProgress(0);
    worker->doJob();
    worker->setProgress(100);
    worker->setState(WORKER_WAITING);
    notifyJobDone(worker);
    m_jobMutex.lock();
  }
}

bool JobManager::getJobData(Worker* worker)
{
  if (!isJobReady(worker))
    return false;
  pushJobData(worker);
  return true;
}

void JobManager::notifyJobDone(Worker* worker)
{
  AutoMutex lock(&m_jobMutex);
  m_notifyingThread = std::this_thread::get_id();
  fetchJobData(worker);
  m_jobCondition.broadcast();
  m_notifyingThread = std::thread::id();
}

Worker::Worker(LockGUI_t lockGUI, JobManager* manager) : Thread(lockGUI, KYB_LOCATION), m_manager(manager)
{
  m_manager->registerWorker(this);
}

Worker::~Worker() = default;

WorkerState_t Worker::getState() const
{
  AutoMutex lock(&m_mutex);
  return m_state;
}

int Worker::getProgress() const
{
  AutoMutex lock(&m_mutex);
  return m_progress;
}

void Worker::setProgress(int progress)
{
  AutoMutex lock(&m_mutex);
  m_progress = std::clamp(progress, 0, 100);
}

void Worker::setState(WorkerState_t state)
{
  AutoMutex lock(&m_mutex);
  m_state = state;
}

void Worker::run()
{
  setState(WORKER_WAITING);
  setProgress(0);
  m_manager->serve(this);
  setState(WORKER_STOPPED);
}

} // namespace Kyb
