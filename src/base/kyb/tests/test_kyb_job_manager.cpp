#include "kyb_job_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
std::atomic<int> destroyedWorkers{0};

// Squares its input; with a gate set, a job waits until the test opens it.
class SquareWorker : public Kyb::Worker
{
public:
  explicit SquareWorker(Kyb::JobManager* manager) : Kyb::Worker(LOCK_GUI_OFF, manager) {}
  ~SquareWorker() override { ++destroyedWorkers; }

  using Kyb::Worker::setProgress;

  int job = -1;
  long long result = 0;
  int jobsDone = 0;
  std::atomic<bool> gated{false};
  std::atomic<bool> inJob{false};
  std::atomic<bool> gateOpen{false};

protected:
  void doJob() override
  {
    inJob = true;
    while (gated && !gateOpen)
      std::this_thread::yield();
    result = static_cast<long long>(job) * job;
    ++jobsDone;
  }
};

// Jobs 0..count-1 in waves of waveSize: a job is ready only once every result
// of the previous wave has been fetched, so workers must sleep and be woken.
class SquareManager : public Kyb::JobManager
{
public:
  SquareManager(int count, int waveSize) : results(count, -1), fetchedTimes(count, 0), m_waveSize(waveSize) {}

  std::vector<long long> results;
  std::vector<int> fetchedTimes;
  int interruptAfter = -1; // interrupt from fetchJobData after this many results
  int fetched = 0;

  SquareWorker* worker(int i) { return static_cast<SquareWorker*>(*(workerBegin() + i)); }
  int jobsDone()
  {
    int done = 0;
    for (auto it = workerBegin(); it != workerEnd(); ++it)
      done += static_cast<SquareWorker*>(*it)->jobsDone;
    return done;
  }

protected:
  bool hasRemainingJobs() override { return m_next < static_cast<int>(results.size()); }
  bool isJobReady(Kyb::Worker*) override { return fetched >= m_next / m_waveSize * m_waveSize; }
  void pushJobData(Kyb::Worker* worker) override { static_cast<SquareWorker*>(worker)->job = m_next++; }
  void fetchJobData(Kyb::Worker* worker) override
  {
    auto* square = static_cast<SquareWorker*>(worker);
    results[square->job] = square->result;
    ++fetchedTimes[square->job];
    if (++fetched == interruptAfter)
      interrupt();
  }

private:
  int m_waveSize;
  int m_next = 0;
};

SquareManager* managerWithWorkers(int jobs, int waveSize, int workers)
{
  auto* manager = new SquareManager(jobs, waveSize);
  for (int i = 0; i < workers; ++i)
    new SquareWorker(manager);
  return manager;
}
} // namespace

TEST(JobManager, EveryJobIsDoneOnceAndItsResultFetched)
{
  for (int waveSize : {1, 3, 1000})
  {
    auto* manager = managerWithWorkers(200, waveSize, 4);
    manager->startAllWorker();
    manager->waitForWorker();
    for (int job = 0; job < 200; ++job)
    {
      EXPECT_EQ(manager->results[job], static_cast<long long>(job) * job) << job;
      EXPECT_EQ(manager->fetchedTimes[job], 1) << job;
    }
    EXPECT_EQ(manager->jobsDone(), 200);
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(manager->worker(i)->getState(), Kyb::WORKER_STOPPED);
      if (manager->worker(i)->jobsDone > 0)
      {
        EXPECT_EQ(manager->worker(i)->getProgress(), 100);
      }
    }
    delete manager;
  }
}

TEST(JobManager, NoRemainingJobsStopsEveryWorkerWithoutAJob)
{
  auto* manager = managerWithWorkers(0, 1, 3);
  manager->startAllWorker();
  manager->waitForWorker();
  EXPECT_EQ(manager->jobsDone(), 0);
  EXPECT_EQ(manager->worker(0)->getState(), Kyb::WORKER_STOPPED);
  delete manager;
}

TEST(JobManager, InterruptBeforeTheStartHandsOutNoJob)
{
  auto* manager = managerWithWorkers(10, 1, 3);
  manager->interrupt();
  EXPECT_TRUE(manager->isInterrupted());
  manager->startAllWorker();
  manager->waitForWorker();
  EXPECT_EQ(manager->jobsDone(), 0);

  manager->clearInterruptFlag();
  EXPECT_FALSE(manager->isInterrupted());
  manager->startAllWorker();
  manager->waitForWorker();
  EXPECT_EQ(manager->jobsDone(), 10);
  delete manager;
}

TEST(JobManager, InterruptFromFetchJobDataEndsAllWorkersAfterTheirJob)
{
  // Waves of one job keep the other workers asleep; the interrupt must wake them.
  for (int waveSize : {1, 1000})
  {
    auto* manager = managerWithWorkers(1000, waveSize, 4);
    manager->interruptAfter = 3;
    manager->startAllWorker();
    manager->waitForWorker();
    EXPECT_GE(manager->fetched, 3);
    EXPECT_LE(manager->fetched, 3 + 3); // at most the jobs already running on the others
    delete manager;
  }
}

TEST(JobManager, InterruptFromAnotherThreadWakesSleepingWorkers)
{
  auto* manager = managerWithWorkers(10, 1, 3);
  for (int i = 0; i < 3; ++i)
    manager->worker(i)->gated = true;
  manager->startAllWorker();
  // Waves of one: one worker holds job 0 at the gate, the other two sleep
  // until a result arrives, which only the interrupt may replace.
  SquareWorker* busy = nullptr;
  while (!busy)
    for (int i = 0; i < 3 && !busy; ++i)
      if (manager->worker(i)->inJob)
        busy = manager->worker(i);
  // Let the other two fall asleep; should they not, the test only loses sensitivity.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  manager->interrupt();
  for (int i = 0; i < 3; ++i)
    if (manager->worker(i) != busy)
    {
      EXPECT_TRUE(manager->worker(i)->wait(QDeadlineTimer(10000))) << "a sleeping worker was not woken";
    }
  busy->gateOpen = true;
  manager->waitForWorker();
  EXPECT_EQ(manager->jobsDone(), 1);
  delete manager;
}

TEST(Worker, ProgressIsClampedAndDeletingTheManagerDeletesItsWorkers)
{
  auto* manager = new SquareManager(0, 1);
  auto* worker = new SquareWorker(manager);
  new SquareWorker(manager);
  const struct
  {
    int value;
    int stored;
  } cases[] = {{-5, 0}, {0, 0}, {42, 42}, {100, 100}, {250, 100}};
  for (const auto& c : cases)
  {
    worker->setProgress(c.value);
    EXPECT_EQ(worker->getProgress(), c.stored) << c.value;
  }
  EXPECT_EQ(worker->getState(), Kyb::WORKER_STOPPED);
  const int before = destroyedWorkers;
  delete manager;
  EXPECT_EQ(destroyedWorkers - before, 2);
}

TEST(JobManagerDeathTest, DestroyingAManagerWithARunningWorkerIsAProgramError)
{
  EXPECT_DEATH(
      {
        auto* manager = new SquareManager(1, 1);
        auto* worker = new SquareWorker(manager);
        worker->gated = true;
        manager->startAllWorker();
        while (!worker->inJob)
          std::this_thread::yield();
        delete manager;
      },
      "should never destroy a job manager with running jobs.\nin function .*~JobManager");
}
