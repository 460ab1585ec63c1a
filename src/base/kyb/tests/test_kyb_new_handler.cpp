#include "kyb_new_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <string>

namespace
{
class CountingHandler : public Kyb::NewHandler
{
public:
  explicit CountingHandler(int releasable) : m_releasable(releasable) {}
  bool releaseMemory() override
  {
    ++m_asked;
    if (m_releasable == 0)
      return false;
    --m_releasable;
    return true;
  }
  int asked() const { return m_asked; }

private:
  int m_releasable;
  int m_asked = 0;
};

std::string freeMemoryFailure()
{
  try
  {
    Kyb::NewHandler::freeMemory();
  }
  catch (const std::bad_alloc& e)
  {
    return e.what();
  }
  return "released";
}
} // namespace

TEST(NewHandler, NothingToReleaseIsABadAllocation)
{
  EXPECT_EQ(freeMemoryFailure(), "bad allocation");
}

TEST(NewHandler, HandlersAreAskedInRegistrationOrderUntilOneReleases)
{
  CountingHandler empty(0);
  CountingHandler full(1);
  CountingHandler last(5);
  empty.registerThisNewHandler();
  full.registerThisNewHandler();
  last.registerThisNewHandler();

  EXPECT_EQ(freeMemoryFailure(), "released");
  EXPECT_EQ(empty.asked(), 1);
  EXPECT_EQ(full.asked(), 1);
  EXPECT_EQ(last.asked(), 0);

  EXPECT_EQ(freeMemoryFailure(), "released");
  EXPECT_EQ(last.asked(), 1);

  last.deregisterThisNewHandler();
  EXPECT_EQ(freeMemoryFailure(), "bad allocation");
  empty.deregisterThisNewHandler();
  full.deregisterThisNewHandler();
}

TEST(NewHandlerDeathTest, DeregisteringAnUnknownHandlerIsFatal)
{
  CountingHandler handler(0);
  EXPECT_DEATH(handler.deregisterThisNewHandler(), "Internal program error: Unknown handler");
  handler.registerThisNewHandler();
  handler.deregisterThisNewHandler();
  EXPECT_DEATH(handler.deregisterThisNewHandler(), "Internal program error: Unknown handler");
}

TEST(NewHandler, InstalledAsTheAllocationFailureHandlerChainingThePreviousOne)
{
  static int previousCalls = 0;
  const std::new_handler before = std::set_new_handler([] { ++previousCalls; });
  Kyb::NewHandler::install();
  EXPECT_EQ(std::get_new_handler(), &Kyb::NewHandler::freeMemory);
  EXPECT_EQ(freeMemoryFailure(), "released"); // passed on to the previous handler
  EXPECT_EQ(previousCalls, 1);
  std::set_new_handler(before);
}

// A handler held in a static that was made before the first registration
// deregisters at exit, after everything built later is gone; the sanitizers
// turn a walk over a destroyed handler list into a failure.
TEST(NewHandlerDeathTest, HandlerHeldInAnEarlierStaticDeregistersAtExit)
{
  struct RegisteredHandler
  {
    RegisteredHandler() { handler.registerThisNewHandler(); }
    ~RegisteredHandler() { handler.deregisterThisNewHandler(); }
    CountingHandler handler{0};
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::optional<RegisteredHandler> held;
        held.emplace();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}
