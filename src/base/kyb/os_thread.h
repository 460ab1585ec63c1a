#pragma once

#include "KybMutex.h"
#include "kyb_global.h"

#include <QThread>

namespace Kyb
{
// Base of every computation thread. Besides its creator's location it carries
// the flags that the application frame reads when it runs a computation in
// the background. Concrete classes implement QThread::run().
class KYB_EXPORT Thread : public QThread
{
public:
  enum LockGUI_t
  {
    LOCK_GUI_OFF = 0, // the user interface stays usable while the thread runs
    LOCK_GUI_ON = 1   // the application frame blocks drawing while the thread runs
  };

  Thread(LockGUI_t lockGUI, const char* function, const char* file, unsigned int line);
  Thread(QObject* parent, LockGUI_t lockGUI, const char* function, const char* file, unsigned int line);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() override;

  bool lockGUI() const { return m_lockGUI; }
  // Set by the owner before the start when it records the thread's changes for undo.
  bool isUndoable() const { return m_undoable; }
  void setUndoable(bool undoable) { m_undoable = undoable; }
  // Set by the application frame when the user aborted an undoable computation and chose to undo it.
  bool requiresUndo() const { return m_requiresUndo; }
  void setRequiresUndo(bool requiresUndo) { m_requiresUndo = requiresUndo; }

protected:
  void run() override = 0;

private:
  // The creator, for finding a hung thread in a debugger or core dump.
  const char* m_function;
  const char* m_file;
  unsigned int m_line;
  bool m_lockGUI;
  bool m_undoable = false;
  bool m_requiresUndo = false;
};

} // namespace Kyb
