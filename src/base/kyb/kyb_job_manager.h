#pragma once

#include "KybMutex.h"
#include "kyb_global.h"
#include "os_thread.h"

#include <atomic>
#include <thread>
#include <vector>

namespace Kyb
{
class Worker;

enum WorkerState_t
{
  WORKER_STOPPED = 0, // not running; initial and final
  WORKER_WAITING = 1, // running, between jobs
  WORKER_WORKING = 2  // running a job
};

// Scheduler for data-parallel work whose jobs become ready in an order only
// the algorithm knows. A derived manager holds the job queue and the results;
// the workers ask for jobs in their own threads.
//
// hasRemainingJobs, isJobReady and pushJobData run in a worker thread with the
// job mutex held, fetchJobData with the job mutex held as well, Worker::doJob
// with no scheduler lock. A worker that finds no ready job sleeps until another
// delivers a result or the manager is interrupted, so isJobReady must be true
// for some waiting worker whenever jobs remain and none is running.
//
// Typical use: fill the queue, create the workers with new (they register
// themselves), startAllWorker(), waitForWorker(), read the results, delete the
// manager, which deletes the workers.
class KYB_EXPORT JobManager
{
public:
  using WorkerList = std::vector<Worker*>;

  JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;
  // The workers must have ended.
  virtual ~JobManager();

  void startAllWorker();
  void waitForWorker();

  // Makes every worker end after its current job; callable from any thread
  // that does not hold the job mutex, and from inside fetchJobData.
  void interrupt();
  void clearInterruptFlag();
  bool isInterrupted() const;

  WorkerList::iterator workerBegin() { return m_workers.begin(); }
  WorkerList::iterator workerEnd() { return m_workers.end(); }
  WorkerList::const_iterator workerBegin() const { return m_workers.begin(); }
  WorkerList::const_iterator workerEnd() const { return m_workers.end(); }

protected:
  // True while any job is still to be handed out.
  virtual bool hasRemainingJobs() = 0;
  // True if a job can be handed to this worker now.
  virtual bool isJobReady(Worker* worker) = 0;
  // Takes the next ready job out of the queue and stores its input in the worker.
  virtual void pushJobData(Worker* worker) = 0;
  // Takes the result of the worker's finished job into the manager.
  virtual void fetchJobData(Worker* worker) = 0;

private:
  friend class Worker;

  void registerWorker(Worker* worker);
  // The worker loop, run in the worker's thread.
  void serve(Worker* worker);
  // With the job mutex held: hands a ready job to the worker, or tells that none is ready.
  bool getJobData(Worker* worker);
  void notifyJobDone(Worker* worker);

  WorkerList m_workers;
  Mutex m_jobMutex;
  Condition m_jobCondition;
  // The worker thread that is inside fetchJobData, whose interrupt() must not
  // take the job mutex it already holds.
  std::atomic<std::thread::id> m_notifyingThread;
  mutable Mutex m_interruptMutex;
  bool m_interrupted = false;
};

// Processes one job at a time of its manager in its own thread.
class KYB_EXPORT Worker : public Thread
{
public:
  // Registers the worker with the manager, which owns it from then on.
  Worker(LockGUI_t lockGUI, JobManager* manager);
  ~Worker() override;

  WorkerState_t getState() const;
  // Progress of the current job, 0 to 100.
  int getProgress() const;
  // Polled by doJob to stop early.
  bool isManagerInterrupted() const { return m_manager->isInterrupted(); }

protected:
  // Processes the input that pushJobData stored in this worker and leaves the result in it.
  virtual void doJob() = 0;
  // Clamped to 0..100.
  void setProgress(int progress);

private:
  friend class JobManager;

  void run() override;
  void setState(WorkerState_t state);

  JobManager* m_manager;
  mutable Mutex m_mutex;
  WorkerState_t m_state = WORKER_STOPPED;
  int m_progress = 0;
};

} // namespace Kyb
