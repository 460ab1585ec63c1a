#pragma once

// Stands in for the element model's record list in tests: an ordered list that
// owns its child records and applies them last-to-first for undo.

#include "KybStructRecordVectorEntry.h"

#include <memory>
#include <vector>

namespace Kyb
{
class RecordVectorBase : public RecordBase
{
public:
  void appendChild(RecordBase* record) { m_children.emplace_back(record); }

  unsigned memsize() const override
  {
    unsigned sum = 0;
    for (const auto& child : m_children)
      sum += child->memsize();
    return sum;
  }
  void printInfo() const override
  {
    for (const auto& child : m_children)
      child->printInfo();
  }
  void apply(bool undo) override
  {
    forEach(undo, [undo](RecordBase& r) { r.apply(undo); });
  }
  void destroy(bool undo) override
  {
    forEach(undo, [undo](RecordBase& r) { r.destroy(undo); });
  }
  void appendTo(std::vector<RecordBase*>& list) override
  {
    list.push_back(this);
    for (const auto& child : m_children)
      child->appendTo(list);
  }

  size_t childCount() const { return m_children.size(); }

private:
  template <class F>
  void forEach(bool lastToFirst, F f)
  {
    if (lastToFirst)
      for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        f(**it);
    else
      for (auto& child : m_children)
        f(*child);
  }

  std::vector<std::unique_ptr<RecordBase>> m_children;
};
} // namespace Kyb
