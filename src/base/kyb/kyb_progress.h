#pragma once

#include "kyb_global.h"

#include <QEvent>
#include <QString>

class QObject;

namespace Kyb
{
// Work to be done in the GUI thread: posted to a receiver living there, whose
// custom-event handler recognises it by its dynamic type and calls execute().
class KYB_EXPORT GUIThreadEvent : public QEvent
{
public:
  GUIThreadEvent() : QEvent(QEvent::User) {}
  explicit GUIThreadEvent(QEvent::Type type) : QEvent(type) {}
  ~GUIThreadEvent() override;

  virtual void execute() = 0;
};

// Makes the event that shows a progress change in the GUI. It runs in the
// thread that changed the progress, with the event list locked, so it must
// not call the event operations of Progress.
class KYB_EXPORT GUIThreadEventCreator
{
public:
  GUIThreadEventCreator() = default;
  virtual ~GUIThreadEventCreator();

  // A new event for the caller to own, or null when none is wanted.
  virtual GUIThreadEvent* createEvent() = 0;
};

// The one progress state of the process: a text, a value in percent within a
// window of the whole computation, a step counter for evenly divided windows
// and the abort flag that long computations poll. Callable from any thread;
// GUI events are posted only when the overall percentage or the text changes,
// and text changes reach the GUI at most five times a second unless forced or
// to or from an empty text.
//
// Lock order: the split lock before the progress lock and the event lock; the
// progress lock is released before events are made.
class KYB_EXPORT Progress
{
public:
  Progress() = delete;

  // A window of -1 means that no progress window is active: the call changes nothing.
  static constexpr int NO_PROGRESS_MIN = -1;
  static constexpr int NO_PROGRESS_MAX = -1;

  // Window 0 to 100, value 0, empty text.
  static void reset();
  // Window min to max within 0..100 and a value 0..100 within it.
  static void setProgress(int min, int max, unsigned int value);
  static void setProgressString(const QString& text, bool force = false);
  // Divides a window into steps (0 counts as 1), or ends the division with -1.
  static void splitProgress(int min, int max, unsigned int steps);
  // Advances the division; the last step never shows 100 percent.
  static void addProgressSteps(unsigned int steps);

  // The window of part i (from 0) of n equal parts of a to b, for nesting a
  // sub-computation into the current window.
  static int min(int a, int b, unsigned int n, unsigned int i);
  static int max(int a, int b, unsigned int n, unsigned int i);

  static unsigned int getProgress();
  static int getProgressMin();
  static int getProgressMax();
  static QString getProgressString();

  static void setAbortFlag(bool abort);
  static bool getAbortFlag();

  // A counter: events are made only while more calls said true than false.
  static void setCreateGUIEvents(bool create);
  static bool isCreateGUIEventAllowed();
  static void setEventReceiver(QObject* receiver);
  // The list owns its creators.
  static void registerGUIEventCreator(GUIThreadEventCreator* creator);
  // Removes the creator without deleting it; an unknown one is ignored.
  static void deregisterGUIEventCreator(GUIThreadEventCreator* creator);
  static void destroyGUIEventCreators();

private:
  static void createGUIEvents();
};

} // namespace Kyb
