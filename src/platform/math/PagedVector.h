#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb
{
// A growing array in fixed pages, so that elements never move and huge point
// clouds need no single contiguous block. Element i is element (i & mask) of
// page (i >> shift).
template <class T>
class PagedVector
{
public:
  explicit PagedVector(unsigned int pageShift = 16) : m_shift(pageShift), m_mask((1u << pageShift) - 1) {}

  unsigned int size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  unsigned int getShift() const { return m_shift; }
  unsigned int getMask() const { return m_mask; }

  T& operator[](unsigned int i) { return m_pages[i >> m_shift][i & m_mask]; }
  const T& operator[](unsigned int i) const { return m_pages[i >> m_shift][i & m_mask]; }

  void push_back(const T& value)
  {
    if ((m_count >> m_shift) == m_pages.size())
      m_pages.push_back(std::make_unique<T[]>(std::size_t(m_mask) + 1));
    (*this)[m_count++] = value;
  }

  void clear()
  {
    m_pages.clear();
    m_count = 0;
  }

private:
  unsigned int m_shift;
  unsigned int m_mask;
  unsigned int m_count = 0;
  std::vector<std::unique_ptr<T[]>> m_pages;
};

} // namespace Kyb
