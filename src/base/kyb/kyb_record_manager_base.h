#pragma once

#include "kyb_global.h"

#include <cstdint>

namespace Kyb
{
// Base of every recording vector: each registers itself, so that the undo
// history can return all of them to recording mode 0 at once when it drops
// its records. Registration is thread-safe; vectors are made in any thread.
class KYB_EXPORT StructRecordVectorBase
{
public:
  StructRecordVectorBase();
  StructRecordVectorBase(const StructRecordVectorBase&) = delete;
  StructRecordVectorBase& operator=(const StructRecordVectorBase&) = delete;
  virtual ~StructRecordVectorBase();

  virtual void resetRecordingMode() = 0;

  // Calls resetRecordingMode of every registered vector, under the registry's lock.
  static void resetAllRecordingModes();
};

// The library-level face of the one undo/redo manager of the process, so that
// the application frame reaches it without depending on the element libraries
// that implement it. The defaults describe "no undo history".
class KYB_EXPORT RecordManagerBase
{
public:
  // A second manager, even after the first was destroyed, is a program error.
  RecordManagerBase();
  RecordManagerBase(const RecordManagerBase&) = delete;
  RecordManagerBase& operator=(const RecordManagerBase&) = delete;
  // Leaves _manager_base set: one manager exists for the life of the process.
  virtual ~RecordManagerBase();

  virtual bool isRecording() const { return false; }
  virtual void clearAll() {}
  virtual bool isUndoRedoAllowed() const { return false; }
  virtual bool undo() { return false; }
  virtual bool redo() { return false; }

  static RecordManagerBase* _manager_base;
  // Numbers the manager's records.
  static uint32_t _next_record_id;
};

} // namespace Kyb
