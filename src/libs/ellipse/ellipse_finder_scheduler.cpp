#include "ellipse_finder_scheduler.h"

#include "ellipse_finder.h"
#include "ellipse_finder_jobs.h"

#include "kyb_error.h"
#include "kyb_os.h"

#include <algorithm>

namespace Kyb::EllipseFinderNS
{
Scheduler::Scheduler(EllipseFinder* owner)
    : Thread(LOCK_GUI_OFF, KYB_LOCATION),
      m_owner(owner),
      m_workerCount(unsigned(std::max(1, OS::getNumberOfCPUs()))),
      m_jobLock(KYB_LOCATION),
      m_jobCondition(KYB_LOCATION, &m_jobLock),
      m_stopLock(KYB_LOCATION),
      m_stopCondition(KYB_LOCATION, &m_stopLock)
{}

Scheduler::~Scheduler()
{
  for (ElliThread* worker : m_workers)
    delete worker;
  for (Job* job : m_jobs)
    delete job;
}

void Scheduler::addJob(const Job& job)
{
  Job* copy = new Job(job);
  AutoMutex lock(&m_jobLock);
  m_jobs.push_back(copy);
  if (copy->m_pieceCount < 2)
    m_jobCondition.signal();
  else
    m_jobCondition.broadcast();
}

Job* Scheduler::getNextJob(unsigned int* piece)
{
  AutoMutex lock(&m_jobLock);
  while (true)
  {
    for (Job* job : m_jobs)
    {
      if (job->m_aborted || job->m_finished + job->m_running >= job->m_pieceCount)
        continue;
      *piece = job->m_finished + job->m_running;
      ++job->m_running;
      return job;
    }
    if (exitThreads())
      return nullptr;
    m_jobCondition.wait();
  }
}

void Scheduler::returnPiece(Job* job)
{
  AutoMutex lock(&m_jobLock);
  --job->m_running;
}

void Scheduler::finishedJob(Job* job, int next, unsigned int nextPieces)
{
  AutoMutex lock(&m_jobLock);
  ++job->m_finished;
  --job->m_running;
  if (next == Job::STATE_ABORTED)
    job->m_aborted = true;
  if (job->m_finished < job->m_pieceCount)
    return;
  if (next != Job::STATE_DONE && !job->m_aborted)
  {
    job->m_state = next;
    job->m_pieceCount = nextPieces;
    job->m_finished = 0;
    if (nextPieces > 1)
      m_jobCondition.broadcast();
    return;
  }
  const auto it = std::find(m_jobs.begin(), m_jobs.end(), job);
  if (it == m_jobs.end())
  {
    lock.unlock();
    progError("Kyb::EllipseFinderNS::Scheduler::finishedJob", KYB_SOURCE_NAME, __LINE__, "Job existiert nicht");
  }
  m_jobs.erase(it);
  ++m_delivering;
  lock.unlock();

  if (EllipseFinder::Callback* callback = m_owner->fetchCallback())
    callback->ellipsesComputed(job->m_image, job->m_result, job->m_contrast);
  delete job;
  // A waiter returns only once every result has reached the callback.
  AutoMutex relock(&m_jobLock);
  if (--m_delivering == 0 && m_jobs.empty())
    m_jobCondition.broadcast();
}

void Scheduler::waitForJobs()
{
  AutoMutex lock(&m_jobLock);
  while (!m_jobs.empty() || m_delivering != 0)
  {
    m_jobCondition.wait();
    // A wake-up meant for a worker must not be lost on this waiter.
    if (!m_jobs.empty())
      m_jobCondition.signal();
  }
}

void Scheduler::finishWork()
{
  AutoMutex lock(&m_stopLock);
  m_stop = true;
  m_stopCondition.broadcast();
}

bool Scheduler::exitThreads()
{
  AutoMutex lock(&m_stopLock);
  return m_stop;
}

void Scheduler::run()
{
  // The stop flag is cleared by the constructor, not here: a stop requested
  // before this thread got to run must not be lost.
  {
    AutoMutex lock(&m_jobLock);
    for (unsigned int i = 0; i < m_workerCount; ++i)
    {
      m_workers.push_back(new ElliThread(this));
      m_workers.back()->start(QThread::InheritPriority);
    }
  }
  {
    AutoMutex lock(&m_stopLock);
    while (!m_stop)
      m_stopCondition.wait();
  }
  {
    AutoMutex lock(&m_jobLock);
    m_jobCondition.broadcast();
  }
  for (ElliThread* worker : m_workers)
    worker->wait();
  for (ElliThread* worker : m_workers)
    delete worker;
  m_workers.clear();
  AutoMutex lock(&m_jobLock);
  for (Job* job : m_jobs)
    delete job;
  m_jobs.clear();
}

ElliThread::ElliThread(Scheduler* scheduler) : Thread(LOCK_GUI_OFF, KYB_LOCATION), m_scheduler(scheduler) {}

ElliThread::~ElliThread() = default;

void ElliThread::run()
{
  if (m_scheduler->exitThreads())
    return;
  while (true)
  {
    unsigned int piece = 0;
    if (Job* job = m_scheduler->getNextJob(&piece))
    {
      if (m_scheduler->exitThreads())
      {
        m_scheduler->returnPiece(job);
        return;
      }
      int next = Job::STATE_DONE;
      unsigned int nextPieces = 1;
      job->computeState(piece, &next, &nextPieces);
      m_scheduler->finishedJob(job, next, nextPieces);
    }
    if (m_scheduler->exitThreads())
      return;
  }
}

} // namespace Kyb::EllipseFinderNS
