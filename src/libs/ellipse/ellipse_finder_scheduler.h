#pragma once

#include "ellipse_global.h"

#include "KybMutex.h"
#include "os_thread.h"

#include <vector>

namespace Kyb
{
class EllipseFinder;

namespace EllipseFinderNS
{
class ElliThread;
class Job;

// Runs the jobs of one finder: starts one worker per processor, hands out the
// pieces of the jobs' states, front-most job first, and ends the workers when
// told to stop.
class KYBELLIPSE_EXPORT Scheduler : public Thread
{
public:
  explicit Scheduler(EllipseFinder* owner);
  ~Scheduler() override;

  unsigned int getNumberOfWorkers() const { return m_workerCount; }

  // Queues a copy of the job.
  void addJob(const Job& job);
  // The job of the next free piece and the piece's index; null only when stopping.
  Job* getNextJob(unsigned int* piece);
  // A piece fetched but not run because the workers stop.
  void returnPiece(Job* job);
  // Records the end of a piece with the state and piece count it asks for next;
  // the last piece of a finished or aborted job tells the callback and deletes the job.
  void finishedJob(Job* job, int next, unsigned int nextPieces);
  // Returns when the job list is empty.
  void waitForJobs();
  void finishWork();
  bool exitThreads();

protected:
  void run() override;

private:
  EllipseFinder* m_owner;
  unsigned int m_workerCount;
  Mutex m_jobLock;
  std::vector<Job*> m_jobs;
  // Finished jobs whose results are still being handed to the callback.
  unsigned int m_delivering = 0;
  Condition m_jobCondition;
  Mutex m_stopLock;
  bool m_stop = false;
  Condition m_stopCondition;
  std::vector<ElliThread*> m_workers;
};

// Takes pieces from the scheduler and runs them until it stops.
class KYBELLIPSE_EXPORT ElliThread : public Thread
{
public:
  explicit ElliThread(Scheduler* scheduler);
  ~ElliThread() override;

protected:
  void run() override;

private:
  Scheduler* m_scheduler;
};

} // namespace EllipseFinderNS
} // namespace Kyb
