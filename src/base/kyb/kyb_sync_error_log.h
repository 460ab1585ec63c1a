#pragma once

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_global.h"

#include <QString>

#include <memory>

namespace Kyb
{
// The lockable twin of ErrorLog for logs that several threads fill at once:
// the same operators and texts, each primitive under the log's own mutex. It
// is not an ErrorLog. Entries of two threads streaming at the same time may
// share an entry, but no primitive's text is split.
class KYB_EXPORT SyncErrorLog : public LogStreaming<SyncErrorLog>
{
  friend class LogStreaming<SyncErrorLog>;

public:
  static constexpr char endline = END_LOG;

  explicit SyncErrorLog(bool newestLast = false);
  SyncErrorLog(const SyncErrorLog&) = delete;
  SyncErrorLog& operator=(const SyncErrorLog&) = delete;
  virtual ~SyncErrorLog();

  void clear();
  // A copy taken under the lock.
  QString getLog() const;
  bool isLog() const;

protected:
  // Closes the open entry; called with the mutex held, so an override must
  // not call back into this log.
  virtual void appendLine();
  // The open entry and the log, for appendLine overrides.
  QString& entry();
  QString& log();

  void addInt64(long long value);
  void addUInt64(unsigned long long value);
  void addDouble(double value);
  void addPointer(const void* pointer);
  void addChar(char c);
  void addString(const QString& text);

  // Guards the texts and the variants' own fields.
  mutable Mutex m_mutex;

private:
  class Texts;

  std::unique_ptr<Texts> m_texts;
};

// Prints every closed entry to standard error when asked to, and keeps none.
class KYB_EXPORT SyncOutputErrorLog : public SyncErrorLog
{
public:
  explicit SyncOutputErrorLog(bool outputMessage);
  ~SyncOutputErrorLog() override;

  void setOutputMessage(bool outputMessage);

protected:
  void appendLine() override;

private:
  bool m_outputMessage;
};

// Prints every closed entry to standard error, keeps it (newest last, each
// ending in a line feed) and appends it to the file when a name was given.
// Writing the file happens under the lock; a file that cannot be opened is
// skipped silently.
class KYB_EXPORT SyncSystemErrorLog : public SyncErrorLog
{
public:
  // The first argument has no effect.
  SyncSystemErrorLog(bool, const QString& fileName);
  ~SyncSystemErrorLog() override;

protected:
  void appendLine() override;

private:
  QString m_fileName;
};

} // namespace Kyb
