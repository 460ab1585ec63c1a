#pragma once

#include <cstddef>
#include <iterator>
#include <map>

namespace Kyb
{
// Walks an ordered id -> pointer map in ascending id order and yields the
// mapped pointer, so that owners can hand out their members without exposing
// the map's pairs.
template <class Key, class T, class Compare = std::less<Key>>
class PointerMapIterator
{
public:
  using Base = typename std::map<Key, T*, Compare>::iterator;
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = T*;
  using difference_type = std::ptrdiff_t;
  using pointer = T* const*;
  using reference = T*;

  PointerMapIterator() = default;
  explicit PointerMapIterator(Base it) : m_it(it) {}

  T* operator*() const { return m_it->second; }
  T* operator->() const { return m_it->second; }
  const Key& getKey() const { return m_it->first; }
  Base base() const { return m_it; }

  PointerMapIterator& operator++()
  {
    ++m_it;
    return *this;
  }
  PointerMapIterator operator++(int)
  {
    PointerMapIterator old = *this;
    ++m_it;
    return old;
  }
  PointerMapIterator& operator--()
  {
    --m_it;
    return *this;
  }
  PointerMapIterator operator--(int)
  {
    PointerMapIterator old = *this;
    --m_it;
    return old;
  }

  bool operator==(const PointerMapIterator& other) const = default;

private:
  Base m_it{};
};

// The read-only form: yields pointers to const members.
template <class Key, class T, class Compare = std::less<Key>>
class PointerMapConstIterator
{
public:
  using Base = typename std::map<Key, T*, Compare>::const_iterator;
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = const T*;
  using difference_type = std::ptrdiff_t;
  using pointer = const T* const*;
  using reference = const T*;

  PointerMapConstIterator() = default;
  explicit PointerMapConstIterator(Base it) : m_it(it) {}
  PointerMapConstIterator(const PointerMapIterator<Key, T, Compare>& it) : m_it(it.base()) {}

  const T* operator*() const { return m_it->second; }
  const T* operator->() const { return m_it->second; }
  const Key& getKey() const { return m_it->first; }
  Base base() const { return m_it; }

  PointerMapConstIterator& operator++()
  {
    ++m_it;
    return *this;
  }
  PointerMapConstIterator operator++(int)
  {
    PointerMapConstIterator old = *this;
    ++m_it;
    return old;
  }
  PointerMapConstIterator& operator--()
  {
    --m_it;
    return *this;
  }
  PointerMapConstIterator operator--(int)
  {
    PointerMapConstIterator old = *this;
    --m_it;
    return old;
  }

  bool operator==(const PointerMapConstIterator& other) const = default;

private:
  Base m_it{};
};

} // namespace Kyb
