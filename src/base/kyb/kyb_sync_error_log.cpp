#include "kyb_sync_error_log.h"

#include "kyb_os.h"

#include <QByteArray>

#include <cstdio>
#include <fstream>

namespace Kyb
{
// The texts and their formatting are an ErrorLog's, so both logs write the
// same; closing an entry is left to the owning log's appendLine.
class SyncErrorLog::Texts : public ErrorLog
{
public:
  Texts(SyncErrorLog* owner, bool newestLast) : ErrorLog(newestLast), m_owner(owner) {}

  using ErrorLog::addChar;
  using ErrorLog::addDouble;
  using ErrorLog::addInt64;
  using ErrorLog::addPointer;
  using ErrorLog::addString;
  using ErrorLog::addUInt64;

  void fileEntry() { ErrorLog::appendLine(); }
  QString& entry() { return m_entry; }
  QString& log() { return m_log; }

protected:
  void appendLine() override { m_owner->appendLine(); }

private:
  SyncErrorLog* m_owner;
};

namespace
{
void printEntry(const QString& entry)
{
  const QByteArray bytes = entry.toLocal8Bit();
  std::fprintf(stderr, "%s\n", bytes.constData());
  std::fflush(stderr);
}
} // namespace

SyncErrorLog::SyncErrorLog(bool newestLast) : m_texts(std::make_unique<Texts>(this, newestLast)) {}

SyncErrorLog::~SyncErrorLog() = default;

void SyncErrorLog::clear()
{
  AutoMutex lock(&m_mutex);
  m_texts->clear();
}

QString SyncErrorLog::getLog() const
{
  AutoMutex lock(&m_mutex);
  return m_texts->getLog();
}

bool SyncErrorLog::isLog() const
{
  AutoMutex lock(&m_mutex);
  return m_texts->isLog();
}

void SyncErrorLog::appendLine()
{
  m_texts->fileEntry();
}

QString& SyncErrorLog::entry()
{
  return m_texts->entry();
}

QString& SyncErrorLog::log()
{
  return m_texts->log();
}

void SyncErrorLog::addInt64(long long value)
{
  AutoMutex lock(&m_mutex);
  m_texts->addInt64(value);
}

void SyncErrorLog::addUInt64(unsigned long long value)
{
  AutoMutex lock(&m_mutex);
  m_texts->addUInt64(value);
}

void SyncErrorLog::addDouble(double value)
{
  AutoMutex lock(&m_mutex);
  m_texts->addDouble(value);
}

void SyncErrorLog::addPointer(const void* pointer)
{
  AutoMutex lock(&m_mutex);
  m_texts->addPointer(pointer);
}

void SyncErrorLog::addChar(char c)
{
  AutoMutex lock(&m_mutex);
  m_texts->addChar(c);
}

void SyncErrorLog::addString(const QString& text)
{
  AutoMutex lock(&m_mutex);
  m_texts->addString(text);
}

SyncOutputErrorLog::SyncOutputErrorLog(bool outputMessage) : SyncErrorLog(true), m_outputMessage(outputMessage) {}

SyncOutputErrorLog::~SyncOutputErrorLog() = default;

void SyncOutputErrorLog::setOutputMessage(bool outputMessage)
{
  AutoMutex lock(&m_mutex);
  m_outputMessage = outputMessage;
}

void SyncOutputErrorLog::appendLine()
{
  if (m_outputMessage)
    printEntry(entry());
  entry().clear();
}

SyncSystemErrorLog::SyncSystemErrorLog(bool, const QString& fileName) : SyncErrorLog(true), m_fileName(fileName) {}

SyncSystemErrorLog::~SyncSystemErrorLog() = default;

void SyncSystemErrorLog::appendLine()
{
  QString& text = entry();
  text += QLatin1Char('\n');
  printEntry(text);
  log() += text;
  if (!m_fileName.isEmpty())
  {
    std::ofstream file;
    OS::openStdStream(file, m_fileName, OS::APPEND_TEXT);
    if (file.good() || file.eof())
      file << text.toLocal8Bit().constData();
  }
  text.clear();
}

} // namespace Kyb
