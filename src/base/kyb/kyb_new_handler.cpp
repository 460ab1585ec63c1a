#include "kyb_new_handler.h"

#include "KybMutex.h"
#include "kyb_error.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Kyb
{
namespace
{
class BadAllocation : public std::bad_alloc
{
public:
  const char* what() const noexcept override { return "bad allocation"; }
};

constinit Mutex handlerLock;

std::vector<NewHandler*>& handlers()
{
  static std::vector<NewHandler*> list;
  return list;
}

std::new_handler systemNewHandler = nullptr;
bool installed = false;

} // namespace

NewHandler::~NewHandler() = default;

void NewHandler::registerThisNewHandler()
{
  addHandler(this);
}

void NewHandler::deregisterThisNewHandler()
{
  removeHandler(this);
}

void NewHandler::addHandler(NewHandler* handler)
{
  AutoMutex locker(&handlerLock);
  handlers().push_back(handler);
}

void NewHandler::removeHandler(NewHandler* handler)
{
  bool found = false;
  {
    AutoMutex locker(&handlerLock);
    auto& list = handlers();
    const auto it = std::find(list.begin(), list.end(), handler);
    found = it != list.end();
    if (found)
      list.erase(it);
  }
  if (!found)
    KYB_PROG_ERROR("Unknown handler");
}

void NewHandler::freeMemory()
{
  // Only tries the lock: an allocation that fails while the list grows under
  // the lock must not wait on itself.
  if (handlerLock.tryLock())
  {
    const auto& list = handlers();
    const bool released = std::any_of(list.begin(), list.end(), [](NewHandler* h) { return h->releaseMemory(); });
    handlerLock.unlock();
    if (released)
      return;
  }
  if (systemNewHandler)
  {
    systemNewHandler();
    return;
  }
  throw BadAllocation();
}

void NewHandler::install()
{
  if (installed)
    return;
  installed = true;
  systemNewHandler = std::set_new_handler(&NewHandler::freeMemory);
}

} // namespace Kyb
