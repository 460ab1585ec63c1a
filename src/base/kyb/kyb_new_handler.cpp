#include "kyb_new_handler.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_never_destroyed.h"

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

// The handlers in registration order. Constant-initialised, so that it needs
// no allocation when memory runs out, and never destroyed, so that handlers
// held in statics can deregister at exit.
struct HandlerRegistry
{
  Mutex lock;
  std::vector<NewHandler*> list;
};
constinit NeverDestroyed<HandlerRegistry> handlers;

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
  AutoMutex locker(&handlers->lock);
  handlers->list.push_back(handler);
}

void NewHandler::removeHandler(NewHandler* handler)
{
  bool found = false;
  {
    AutoMutex locker(&handlers->lock);
    auto& list = handlers->list;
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
  if (handlers->lock.tryLock())
  {
    const auto& list = handlers->list;
    const bool released = std::any_of(list.begin(), list.end(), [](NewHandler* h) { return h->releaseMemory(); });
    handlers->lock.unlock();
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
