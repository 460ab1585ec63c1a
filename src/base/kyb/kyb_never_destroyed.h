#pragma once

namespace Kyb
{
// Holds a process-wide object whose destructor never runs: registries that
// objects leave in their destructors use it, so that objects destroyed at exit,
// in whatever order, still find their registry. Constant-initialised where T's
// default constructor is constexpr (declare it constinit), else built on first
// use as a function-local static. The memory stays reachable from the holder,
// so leak checkers do not report it.
template <typename T>
class NeverDestroyed
{
public:
  constexpr NeverDestroyed() : m_value() {}
  ~NeverDestroyed() {}
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& get() { return m_value; }
  T* operator->() { return &m_value; }

private:
  union
  {
    T m_value;
  };
};

} // namespace Kyb
