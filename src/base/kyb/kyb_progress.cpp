#include "kyb_progress.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_never_destroyed.h"
#include "kyb_time.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kyb
{
namespace
{
// Text changes closer together than this make no event.
const Time TEXT_EVENT_INTERVAL(0, 200000);

constinit Mutex progressMutex;
unsigned int progressValue = 0;
int progressMin = Progress::NO_PROGRESS_MIN;
int progressMax = Progress::NO_PROGRESS_MAX;
QString message;
Time lastTextChangeEvent;
bool lastTextChangeEventValid = false;

constinit Mutex splitMutex;
int splitMin = Progress::NO_PROGRESS_MIN;
int splitMax = Progress::NO_PROGRESS_MAX;
unsigned int splitNumSteps = 1;
unsigned int splitStep = 0;

constinit Mutex abortMutex;
bool abortFlag = false;

// Never destroyed, so that event creators held in statics can deregister at exit.
struct GUIEventState
{
  Mutex lock;
  int createEvents = 0;
  QObject* receiver = nullptr;
  std::vector<GUIThreadEventCreator*> creators;
};
constinit NeverDestroyed<GUIEventState> events;

// The fraction of the whole computation that the state shows, in percent.
std::uint32_t overallPercent()
{
  const auto min = static_cast<std::uint32_t>(progressMin);
  const auto max = static_cast<std::uint32_t>(progressMax);
  return min + (max - min) * progressValue / 100u;
}

bool isValidWindow(int min, int max)
{
  return min >= 0 && max >= min && max <= 100;
}

// Part i of n equal parts of a to b starts here. 64 bits keep (b - a) * i exact.
int partBoundary(const char* function, int a, int b, unsigned int n, std::uint64_t i)
{
  if (n == 0 || a > b)
    progError(function, KYB_SOURCE_NAME, __LINE__, "invalid progress part");
  const auto width = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>(width * i / n));
}
} // namespace

GUIThreadEvent::~GUIThreadEvent() = default;

GUIThreadEventCreator::~GUIThreadEventCreator() = default;

void Progress::reset()
{
  bool changed;
  {
    AutoMutex lock(&progressMutex);
    changed = progressValue != 0 || !message.isEmpty();
    progressValue = 0;
    progressMin = 0;
    progressMax = 100;
    message.clear();
  }
  if (changed)
    createGUIEvents();
}

void Progress::setProgress(int min, int max, unsigned int value)
{
  if (min == NO_PROGRESS_MIN || max == NO_PROGRESS_MAX)
    return;
  if (!isValidWindow(min, max))
    progError("Kyb::Progress::setProgress", KYB_SOURCE_NAME, __LINE__, "invalid progress range");
  if (value > 100)
    progError("Kyb::Progress::setProgress", KYB_SOURCE_NAME, __LINE__, "invalid progress value");
  bool changed;
  {
    AutoMutex lock(&progressMutex);
    const std::uint32_t before = overallPercent();
    progressMin = min;
    progressMax = max;
    progressValue = value;
    changed = overallPercent() != before;
  }
  if (changed)
    createGUIEvents();
}

void Progress::setProgressString(const QString& text, bool force)
{
  bool changed;
  {
    AutoMutex lock(&progressMutex);
    const Time now = Time::currentTime();
    const bool throttled = lastTextChangeEventValid && !text.isEmpty() && !message.isEmpty() && !force &&
                           now.absoluteDifference(lastTextChangeEvent) < TEXT_EVENT_INTERVAL;
    changed = text != message && !throttled;
    message = text;
    if (changed)
    {
      lastTextChangeEvent = now;
      lastTextChangeEventValid = true;
    }
  }
  if (changed)
    createGUIEvents();
}

void Progress::splitProgress(int min, int max, unsigned int steps)
{
  if (min == NO_PROGRESS_MIN || max == NO_PROGRESS_MAX)
  {
    AutoMutex lock(&splitMutex);
    splitMin = NO_PROGRESS_MIN;
    splitMax = NO_PROGRESS_MAX;
    return;
  }
  if (!isValidWindow(min, max))
    progError("Kyb::Progress::splitProgress", KYB_SOURCE_NAME, __LINE__, "invalid progress range");
  AutoMutex lock(&splitMutex);
  splitMin = min;
  splitMax = max;
  splitNumSteps = std::max(steps, 1u);
  splitStep = 0;
  setProgress(min, max, 0);
}

void Progress::addProgressSteps(unsigned int steps)
{
  AutoMutex lock(&splitMutex);
  // Saturates at the last step, which stays below 100 percent.
  const unsigned int last = splitNumSteps - 1;
  splitStep = steps >= last - splitStep ? last : splitStep + steps;
  const auto value = static_cast<std::uint64_t>(splitStep) * 100u / splitNumSteps;
  setProgress(splitMin, splitMax, static_cast<unsigned int>(value));
}

int Progress::min(int a, int b, unsigned int n, unsigned int i)
{
  return partBoundary("Kyb::Progress::min", a, b, n, i);
}

int Progress::max(int a, int b, unsigned int n, unsigned int i)
{
  return partBoundary("Kyb::Progress::max", a, b, n, static_cast<std::uint64_t>(i) + 1);
}

unsigned int Progress::getProgress()
{
  AutoMutex lock(&progressMutex);
  return progressValue;
}

int Progress::getProgressMin()
{
  AutoMutex lock(&progressMutex);
  return progressMin;
}

int Progress::getProgressMax()
{
  AutoMutex lock(&progressMutex);
  return progressMax;
}

QString Progress::getProgressString()
{
  AutoMutex lock(&progressMutex);
  return message;
}

void Progress::setAbortFlag(bool abort)
{
  AutoMutex lock(&abortMutex);
  abortFlag = abort;
}

bool Progress::getAbortFlag()
{
  AutoMutex lock(&abortMutex);
  return abortFlag;
}

void Progress::setCreateGUIEvents(bool create)
{
  AutoMutex lock(&events->lock);
  if (create)
    ++events->createEvents;
  else if (events->createEvents > 0)
    --events->createEvents;
}

bool Progress::isCreateGUIEventAllowed()
{
  AutoMutex lock(&events->lock);
  return events->createEvents > 0;
}

void Progress::setEventReceiver(QObject* receiver)
{
  AutoMutex lock(&events->lock);
  events->receiver = receiver;
}

void Progress::registerGUIEventCreator(GUIThreadEventCreator* creator)
{
  AutoMutex lock(&events->lock);
  events->creators.push_back(creator);
}

void Progress::deregisterGUIEventCreator(GUIThreadEventCreator* creator)
{
  AutoMutex lock(&events->lock);
  const auto found = std::find(events->creators.begin(), events->creators.end(), creator);
  if (found != events->creators.end())
    events->creators.erase(found);
}

void Progress::destroyGUIEventCreators()
{
  AutoMutex lock(&events->lock);
  for (GUIThreadEventCreator* creator : events->creators)
    delete creator;
  events->creators.clear();
}

void Progress::createGUIEvents()
{
  AutoMutex lock(&events->lock);
  if (events->createEvents <= 0 || !events->receiver)
    return;
  for (GUIThreadEventCreator* creator : events->creators)
    if (GUIThreadEvent* event = creator->createEvent())
      QCoreApplication::postEvent(events->receiver, event);
}

} // namespace Kyb
