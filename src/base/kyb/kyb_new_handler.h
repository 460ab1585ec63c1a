#pragma once

#include "kyb_global.h"

namespace Kyb
{
// Base of objects that can give memory back when an allocation fails.
// Handlers register while they hold releasable memory and must deregister
// before they are destroyed; the destructor does not do it.
class KYB_EXPORT NewHandler
{
public:
  NewHandler() = default;
  NewHandler(const NewHandler&) {}
  NewHandler& operator=(const NewHandler&) { return *this; }
  virtual ~NewHandler();

  // True when memory was released.
  virtual bool releaseMemory() = 0;

  void registerThisNewHandler();
  void deregisterThisNewHandler();

  // The allocation-failure handler: asks the registered handlers to release
  // memory, else passes the failure to the handler installed before, else
  // throws std::bad_alloc. Callers retry their allocation after it returns.
  static void freeMemory();
  // Makes freeMemory the allocation-failure handler and keeps the one it replaces.
  static void install();

private:
  static void addHandler(NewHandler* handler);
  static void removeHandler(NewHandler* handler);
};

} // namespace Kyb
