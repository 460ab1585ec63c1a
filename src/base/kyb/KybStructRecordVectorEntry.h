#pragma once

#include "kyb_error.h"
#include "kyb_global.h"
#include "kyb_struct_vector.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Kyb
{
// A change record of the undo history.
class KYB_EXPORT RecordBase
{
public:
  RecordBase() = default;
  RecordBase(const RecordBase&) = delete;
  RecordBase& operator=(const RecordBase&) = delete;
  virtual ~RecordBase();

  // Bytes held.
  virtual unsigned memsize() const = 0;
  // Statistics to standard output.
  virtual void printInfo() const = 0;
  virtual void apply(bool undo) = 0;
  // Releases the stored data before deletion.
  virtual void destroy(bool undo) = 0;
  virtual void appendTo(std::vector<RecordBase*>& list);
};

// The element model's record list, which owns its child records. It offers
// appendChild(RecordBase*), through which a new StructVectorRecord hands
// itself over.
class RecordVectorBase;

template <class T>
class StructRecordVector;

namespace Detail
{
// Resolved where the element model's record list is complete.
template <class List>
void appendChild(List* list, RecordBase* record)
{
  list->appendChild(record);
}

KYB_EXPORT void printRecordInfo(const QString& name, int writeCount, unsigned memsize, const unsigned counts[4],
                                const unsigned overheads[4], const unsigned dataBytes[4]);
} // namespace Detail

// What one recording changed in a StructRecordVector: old values, moves of
// entries and size changes, in the order of recording. Applying it exchanges
// the stored values with the vector's, so the same call serves undo and redo.
template <class T>
class StructVectorRecord : public RecordBase
{
public:
  struct ValueModEntry
  {
    uint32_t index;
    T value;
  };
  struct MoveModEntry
  {
    uint32_t source;
    uint32_t destination;
    T value;
  };
  struct RangeModEntry
  {
    uint32_t first;
    uint16_t count;
    T* values;
  };
  struct ResizeModEntry
  {
    uint32_t from;
    uint32_t to;
    uint32_t stored;
    std::vector<bool>* mask; // set: saved entries, whose values are not stored
    T* values;
  };
  enum Kind : uint8_t
  {
    VALUE = 0,
    MOVE = 1,
    RANGE = 2,
    RESIZE = 3
  };

  // Appends itself to the owner's record list, which owns it from then on.
  StructVectorRecord(RecordVectorBase* owner, StructRecordVector<T>* vector, const QString& name)
      : m_owner(owner),
        m_vector(vector),
        m_name(name)
  {
    Detail::appendChild(m_owner, this);
  }
  ~StructVectorRecord() override { releaseStoredValues(); }

  unsigned memsize() const override { return m_dataBytes + m_kinds.size(); }
  void printInfo() const override;
  void apply(bool undo) override;
  void destroy(bool) override
  {
    releaseStoredValues();
    m_values.resize(0);
    m_moves.resize(0);
    m_kinds.resize(0);
  }
  virtual void setWriteCount(int count) { m_writeCount = count; }

  void addValue(uint32_t index, const T& oldValue)
  {
    m_values.push_back({index, oldValue});
    add(VALUE, sizeof(uint32_t) + sizeof(T));
  }
  void addMove(uint32_t destination, uint32_t source, const T& oldDestinationValue)
  {
    m_moves.push_back({source, destination, oldDestinationValue});
    add(MOVE, 2 * sizeof(uint32_t) + sizeof(T));
  }
  // Copies the values of [first, end), from the same indices of source or from its start.
  void addRange(uint32_t first, uint32_t end, const StructVector<T>& source, bool sameIndices);
  // Stores the entries cut off by a reduction from `from` to `to` unless saved already.
  void addResize(uint32_t from, uint32_t to, const StructVector<T>& data, const std::vector<bool>& saved);

  unsigned getEntryCount() const { return m_kinds.size(); }
  const StructVector<uint8_t>& getKinds() const { return m_kinds; }
  const StructVector<ValueModEntry>& getValueEntries() const { return m_values; }
  const StructVector<MoveModEntry>& getMoveEntries() const { return m_moves; }
  const StructVector<RangeModEntry>& getRangeEntries() const { return m_ranges; }
  const StructVector<ResizeModEntry>& getResizeEntries() const { return m_resizes; }

private:
  void add(Kind kind, unsigned bytes)
  {
    m_kinds.push_back(kind);
    m_dataBytes += bytes;
  }
  void applyResize(ResizeModEntry& entry);
  void releaseStoredValues();
  static unsigned maskBytes(const ResizeModEntry& entry)
  {
    return entry.mask ? unsigned(entry.mask->size() + 7) / 8 : 0;
  }

  StructVector<ValueModEntry> m_values;
  StructVector<MoveModEntry> m_moves;
  StructVector<RangeModEntry> m_ranges;
  StructVector<ResizeModEntry> m_resizes;
  StructVector<uint8_t> m_kinds;
  RecordVectorBase* m_owner;
  StructRecordVector<T>* m_vector;
  QString m_name;
  uint32_t m_dataBytes = 0;
  int m_writeCount = 0;
};

template <class T>
void StructVectorRecord<T>::addRange(uint32_t first, uint32_t end, const StructVector<T>& source, bool sameIndices)
{
  const uint32_t count = end - first;
  if (count >= 65536)
    progError("Kyb::StructVectorRecord::RangeModEntry::init", "KybStructRecordVectorEntry", __LINE__,
              "invalid range size");
  if (count == 0)
    progError("Kyb::StructVectorRecord::RangeModEntry::init", "KybStructRecordVectorEntry", __LINE__, "invalid size");
  T* values = new T[count];
  std::memcpy(values, source.data() + (sameIndices ? first : 0), count * sizeof(T));
  m_ranges.push_back({first, uint16_t(count), values});
  add(RANGE, count * sizeof(T) + 10);
}

template <class T>
void StructVectorRecord<T>::addResize(uint32_t from, uint32_t to, const StructVector<T>& data,
                                      const std::vector<bool>& saved)
{
  if (from == to)
    progError("Kyb::StructVectorRecord::ResizeModEntry::init", "KybStructRecordVectorEntry", __LINE__, "invalid size");
  ResizeModEntry entry{from, to, 0, nullptr, nullptr};
  if (to < from)
  {
    auto isSaved = [&](uint32_t i) { return i < saved.size() && saved[i]; };
    std::vector<bool> mask(from - to);
    for (uint32_t i = to; i < from; ++i)
      mask[i - to] = isSaved(i);
    entry.values = new T[from - to];
    for (uint32_t i = to; i < from; ++i)
      if (!isSaved(i))
        entry.values[entry.stored++] = data[i];
    if (entry.stored == 0)
    {
      delete[] entry.values;
      entry.values = nullptr;
    }
    if (entry.stored < from - to)
      entry.mask = new std::vector<bool>(std::move(mask));
  }
  m_resizes.push_back(entry);
  add(RESIZE, entry.stored * sizeof(T) + 16 + maskBytes(entry));
}

template <class T>
void StructVectorRecord<T>::apply(bool undo)
{
  if (m_kinds.empty())
    return;
  StructVector<T>& data = m_vector->m_data;
  m_vector->m_modified = true;
  // Each kind takes the next entry of its own list from the same end.
  uint32_t taken[4] = {0, 0, 0, 0};
  const uint32_t sizes[4] = {m_values.size(), m_moves.size(), m_ranges.size(), m_resizes.size()};
  auto next = [&](Kind kind) {
    const uint32_t n = taken[kind]++;
    return undo ? sizes[kind] - 1 - n : n;
  };
  for (uint32_t k = 0; k < m_kinds.size(); ++k)
  {
    const auto kind = Kind(m_kinds[undo ? m_kinds.size() - 1 - k : k]);
    switch (kind)
    {
    case VALUE:
    {
      ValueModEntry& entry = m_values[next(kind)];
      std::swap(entry.value, data[entry.index]);
      break;
    }
    case MOVE:
    {
      MoveModEntry& entry = m_moves[next(kind)];
      const T current = data[entry.source];
      data[entry.source] = data[entry.destination];
      data[entry.destination] = entry.value;
      entry.value = current;
      std::swap(entry.source, entry.destination);
      break;
    }
    case RANGE:
    {
      RangeModEntry& entry = m_ranges[next(kind)];
      for (uint32_t i = 0; i < entry.count && entry.first + i < data.size(); ++i)
        std::swap(entry.values[i], data[entry.first + i]);
      break;
    }
    case RESIZE:
      applyResize(m_resizes[next(kind)]);
      break;
    }
  }
  m_vector->m_logicalSize = data.size();
}

// Undoing a growth keeps the cut entries for redo; undoing a reduction puts
// the stored entries back. Either way the entry then describes the way back.
template <class T>
void StructVectorRecord<T>::applyResize(ResizeModEntry& entry)
{
  StructVector<T>& data = m_vector->m_data;
  auto isMasked = [&](uint32_t k) { return entry.mask && (*entry.mask)[k]; };
  if (entry.from < entry.to)
  {
    entry.values = new T[entry.to - entry.from];
    entry.stored = 0;
    for (uint32_t i = entry.from; i < entry.to; ++i)
      if (!isMasked(i - entry.from))
        entry.values[entry.stored++] = data[i];
    data.resize(entry.from);
  }
  else if (entry.from > entry.to)
  {
    data.resize(entry.from);
    for (uint32_t i = entry.to, stored = 0; i < entry.from; ++i)
      if (!isMasked(i - entry.to))
        data[i] = entry.values[stored++];
    delete entry.mask;
    delete[] entry.values;
    entry.mask = nullptr;
    entry.values = nullptr;
  }
  else
  {
    progError("Kyb::StructVectorRecord::ResizeModEntry::applyToVector", "KybStructRecordVectorEntry", __LINE__,
              "wrong modification type");
  }
  std::swap(entry.from, entry.to);
}

template <class T>
void StructVectorRecord<T>::releaseStoredValues()
{
  for (RangeModEntry& entry : m_ranges)
    delete[] entry.values;
  for (ResizeModEntry& entry : m_resizes)
  {
    delete entry.mask;
    delete[] entry.values;
  }
  m_ranges.resize(0);
  m_resizes.resize(0);
}

template <class T>
void StructVectorRecord<T>::printInfo() const
{
  if (m_kinds.empty())
    return;
  unsigned rangeValues = 0;
  for (const RangeModEntry& entry : m_ranges)
    rangeValues += entry.count;
  unsigned resizeValues = 0;
  unsigned masks = 0;
  for (const ResizeModEntry& entry : m_resizes)
  {
    resizeValues += entry.stored;
    masks += maskBytes(entry);
  }
  const unsigned counts[4] = {m_values.size(), m_moves.size(), m_ranges.size(), m_resizes.size()};
  const unsigned overheads[4] = {counts[0] * unsigned(sizeof(uint32_t)), counts[1] * 2 * unsigned(sizeof(uint32_t)),
                                 counts[2] * 10, counts[3] * 16 + masks};
  const unsigned dataBytes[4] = {unsigned(counts[0] * sizeof(T)), unsigned(counts[1] * sizeof(T)),
                                 unsigned(rangeValues * sizeof(T)), unsigned(resizeValues * sizeof(T))};
  Detail::printRecordInfo(m_name, m_writeCount, memsize(), counts, overheads, dataBytes);
}

} // namespace Kyb
