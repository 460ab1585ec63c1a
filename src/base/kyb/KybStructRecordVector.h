#pragma once

#include "KybStructRecordVectorEntry.h"
#include "kyb_global.h"
#include "kyb_record_manager_base.h"
#include "kyb_struct_vector.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kyb
{
enum StructRecordVectorMode_t
{
  RECORD_NONE = 0,      // plain vector
  RECORD_READ_ONLY = 1, // the undo history refers to the content: modifications warn once
  RECORD_COPY = 2,      // recording: the whole content is saved at the start
  RECORD_CHANGES = 3    // recording: old values before their first write, moves and size changes
};

namespace Detail
{
// The read-only warning with a backtrace, to standard output.
KYB_EXPORT void warnDataManipulation();
} // namespace Detail

// A StructVector that records its changes for undo while a recording runs,
// without copying the whole vector: each entry's old value is saved before
// its first write (consecutive ones gathered into ranges), compacting moves
// are noted as such, and entries cut off by a size reduction stay in the
// physical data until the recording stops. Used by one thread at a time.
template <class T>
class StructRecordVector : public StructRecordVectorBase
{
public:
  StructRecordVector() = default;
  StructRecordVector(const StructRecordVector&) = delete;
  StructRecordVector& operator=(const StructRecordVector&) = delete;

  // The size users see.
  uint32_t size() const { return m_logicalSize; }
  const T& operator[](uint32_t index) const { return m_data[index]; }
  StructRecordVectorMode_t getRecordingMode() const { return m_mode; }
  // Set by every operation that may change the content or the size.
  bool isModified() const { return m_modified; }
  void clearModified() { m_modified = false; }

  // Writable access: recorded as a write whether or not the caller writes.
  T& operator[](uint32_t index)
  {
    m_modified = true;
    if (m_mode == RECORD_READ_ONLY)
      warnOnce();
    else if (m_mode == RECORD_CHANGES)
      countAndRecord(index);
    return m_data[index];
  }

  // Nothing happens when the entry holds the value already (byte-wise).
  void set(uint32_t index, const T& value)
  {
    if (std::memcmp(&m_data[index], &value, sizeof(T)) == 0)
      return;
    if (m_mode == RECORD_READ_ONLY)
      warnOnce();
    else if (m_mode == RECORD_CHANGES)
      countAndRecord(index);
    m_modified = true;
    m_data[index] = value;
  }

  void copyEntry(uint32_t destination, uint32_t source);
  void swapEntries(uint32_t first, uint32_t second)
  {
    T& b = (*this)[second];
    T& a = (*this)[first];
    std::swap(a, b);
  }
  void push_back(const T& value);
  void resize(uint32_t count) { resizeTo(count, nullptr); }
  void resize(uint32_t count, const T& fill) { resizeTo(count, &fill); }

  // The new change record appends itself to owner, which owns it.
  void startRecording(RecordVectorBase* owner, StructRecordVectorMode_t mode);
  // Hands the rest to the change record and leaves the vector read-only.
  void stopRecording();
  void resetRecordingMode() override { m_mode = RECORD_NONE; }

protected:
  void setName(const QString& name) { m_name = name; }

private:
  friend class StructVectorRecord<T>;

  static constexpr uint32_t MAX_RUN = 32768;

  void warnOnce()
  {
    if (!m_warn)
      return;
    m_warn = false;
    Detail::warnDataManipulation();
  }
  void countAndRecord(uint32_t index)
  {
    ++m_writeCount;
    recordEntry(index);
  }
  void recordEntry(uint32_t index);
  void flushRun();
  void resizeTo(uint32_t count, const T* fill);
  bool differs(uint32_t a, uint32_t b) const { return std::memcmp(&m_data[a], &m_data[b], sizeof(T)) != 0; }

  QString m_name;
  StructVector<T> m_data; // its size is the physical size
  StructRecordVectorMode_t m_mode = RECORD_NONE;
  uint32_t m_recordedSize = 0;
  uint32_t m_logicalSize = 0;
  StructVectorRecord<T>* m_record = nullptr;
  std::vector<bool> m_saved; // per entry below the recorded size: old value accounted for
  uint32_t m_runStart = 0;
  uint32_t m_runEnd = 0;
  StructVector<T> m_runBuffer; // old values of the run, not yet in the record
  uint32_t m_writeCount = 0;
  uint32_t m_appendCount = 0;
  uint32_t m_reductionCount = 0;
  bool m_warn = true;
  bool m_modified = false;
};

template <class T>
void StructRecordVector<T>::recordEntry(uint32_t index)
{
  if (index >= m_recordedSize || m_saved[index])
    return;
  m_saved[index] = true;
  if (index == m_runEnd && m_runBuffer.size() < MAX_RUN)
  {
    ++m_runEnd;
  }
  else
  {
    flushRun();
    m_runStart = index;
    m_runEnd = index + 1;
  }
  m_runBuffer.push_back(m_data[index]);
}

template <class T>
void StructRecordVector<T>::flushRun()
{
  if (m_runBuffer.empty())
    return;
  if (m_runBuffer.size() == 1)
    m_record->addValue(m_runStart, m_runBuffer[0]);
  else
    m_record->addRange(m_runStart, m_runEnd, m_runBuffer, false);
  m_runBuffer.resize(0);
  m_runStart = m_runEnd = 0;
}

// Compacting a vector moves entries towards the front; such a move is noted
// as one entry without saving both ends.
template <class T>
void StructRecordVector<T>::copyEntry(uint32_t destination, uint32_t source)
{
  switch (m_mode)
  {
  case RECORD_READ_ONLY:
    if (differs(destination, source))
      m_modified = true;
    m_data[destination] = m_data[source];
    warnOnce();
    return;
  case RECORD_CHANGES:
    ++m_writeCount;
    if (source >= destination && source < m_recordedSize && !m_saved[source] && !m_saved[destination])
    {
      flushRun();
      m_record->addMove(destination, source, m_data[destination]);
      m_saved[source] = true;
      m_data[destination] = m_data[source];
      m_modified = true;
    }
    else
    {
      const T value = m_data[source];
      set(destination, value);
    }
    return;
  default:
    if (differs(destination, source))
      m_modified = true;
    m_data[destination] = m_data[source];
    return;
  }
}

template <class T>
void StructRecordVector<T>::push_back(const T& value)
{
  if (m_mode == RECORD_NONE || m_mode == RECORD_READ_ONLY)
  {
    if (m_mode == RECORD_READ_ONLY)
      warnOnce();
    m_data.push_back(value);
  }
  else
  {
    ++m_writeCount;
    if (m_data.size() < m_logicalSize)
      progError("Kyb::StructRecordVector::push_back", "KybStructRecordVector", __LINE__, "size mismatch");
    if (m_data.size() > m_logicalSize)
    {
      set(m_logicalSize, value); // reuses an entry retained from a reduction
    }
    else
    {
      ++m_appendCount;
      if (m_mode == RECORD_CHANGES)
        recordEntry(m_logicalSize);
      m_data.push_back(value);
    }
  }
  m_modified = true;
  ++m_logicalSize;
}

// While recording, the physical data never shrinks: entries cut off stay
// available for the change record.
template <class T>
void StructRecordVector<T>::resizeTo(uint32_t count, const T* fill)
{
  if (count != m_data.size())
    m_modified = true;
  if (m_mode == RECORD_COPY || m_mode == RECORD_CHANGES)
  {
    if (m_logicalSize < count)
    {
      if (m_data.size() < count)
        m_data.resize(count);
      if (fill)
        for (uint32_t i = m_logicalSize; i < count; ++i)
          set(i, *fill);
    }
  }
  else
  {
    if (m_mode == RECORD_READ_ONLY && count != m_data.size())
      warnOnce();
    if (fill)
      m_data.resize(count, *fill);
    else
      m_data.resize(count);
  }
  m_logicalSize = count;
}

template <class T>
void StructRecordVector<T>::startRecording(RecordVectorBase* owner, StructRecordVectorMode_t mode)
{
  m_mode = mode;
  m_record = new StructVectorRecord<T>(owner, this, m_name);
  m_recordedSize = m_logicalSize;
  m_saved.assign(m_recordedSize, false);
  m_runBuffer.resize(0);
  m_runStart = m_runEnd = 0;
  m_writeCount = m_appendCount = m_reductionCount = 0;
  if (mode == RECORD_COPY)
    for (uint32_t first = 0; first < m_data.size(); first += MAX_RUN)
      m_record->addRange(first, std::min(first + MAX_RUN, m_data.size()), m_data, true);
}

template <class T>
void StructRecordVector<T>::stopRecording()
{
  if (!m_record)
    return;
  flushRun();
  if (m_logicalSize != m_recordedSize)
  {
    m_record->addResize(m_recordedSize, m_logicalSize, m_data, m_saved);
    if (m_logicalSize < m_recordedSize)
      ++m_reductionCount;
    else
      ++m_appendCount;
  }
  m_record->setWriteCount(int(m_writeCount));
  m_saved = std::vector<bool>();
  m_data.resize(m_logicalSize);
  m_data.shrinkToFit();
  m_runBuffer.resize(0);
  m_runBuffer.shrinkToFit();
  m_mode = RECORD_READ_ONLY;
  m_record = nullptr;
}

} // namespace Kyb
