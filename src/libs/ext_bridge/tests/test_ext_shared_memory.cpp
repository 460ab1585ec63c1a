#include "ext_shared_memory.h"

#include "channel_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

using namespace ExtModule;
using ChannelTest::FileLog;

namespace
{

std::string uniqueKey()
{
  return ChannelTest::uniqueName("ZUV-Module-Shm") + "-SHMEM";
}

} // namespace

TEST(SharedMemoryTest, DefaultObjectIsUnmapped)
{
  SharedMemory memory;
  EXPECT_EQ(memory.getSize(), 4096u);
  EXPECT_EQ(memory.getKey(), "");
  EXPECT_FALSE(memory.isValid());
  EXPECT_EQ(memory.getDataPointer(), nullptr);
  char byte = 0;
  EXPECT_FALSE(memory.read(&byte, 1, 0));
  EXPECT_FALSE(memory.write(&byte, 1, 0));
}

TEST(SharedMemoryTest, CreatorAndAttacherShareTheBytes)
{
  const std::string key = uniqueKey();
  SharedMemory creator(key.c_str(), 64);
  ASSERT_TRUE(creator.create());
  SharedMemory attached(key.c_str(), 64);
  ASSERT_TRUE(attached.attach());
  const uint32_t value = 0xDEADBEEF;
  ASSERT_TRUE(creator.write(&value, 4, 60));
  uint32_t back = 0;
  ASSERT_TRUE(attached.read(&back, 4, 60));
  EXPECT_EQ(back, value);

  // The creator removes the name; the attached side keeps its view.
  creator.release();
  EXPECT_FALSE(creator.isValid());
  back = 0;
  EXPECT_TRUE(attached.read(&back, 4, 60));
  EXPECT_EQ(back, value);
  SharedMemory late(key.c_str(), 64);
  EXPECT_FALSE(late.attach());
}

TEST(SharedMemoryTest, BoundsFollowTheSizeWithoutWrapAround)
{
  SharedMemory memory(uniqueKey().c_str(), 32);
  ASSERT_TRUE(memory.create());
  struct Case
  {
    unsigned int count;
    unsigned int offset;
    bool fits;
  };
  const Case cases[] = {{4, 28, true},          {5, 28, false},         {0, 32, true}, {0, 33, false},
                        {1, 0xFFFFFFFF, false}, {4, 0xFFFFFFFE, false}, {32, 0, true}};
  std::vector<char> room(32);
  for (const Case& c : cases)
  {
    EXPECT_EQ(memory.write(room.data(), c.count, c.offset), c.fits) << c.count << " at " << c.offset;
    EXPECT_EQ(memory.read(room.data(), c.count, c.offset), c.fits) << c.count << " at " << c.offset;
  }
}

TEST(SharedMemoryTest, FailuresAndRepeatsAreReported)
{
  FileLog file(3);
  const std::string key = uniqueKey();

  SharedMemory missing(file.log, key.c_str(), 64);
  EXPECT_FALSE(missing.attach());
  EXPECT_TRUE(file.contains(
      "shared memory: attach: open file mapping failed: 2 (No such file or directory) (file: " + key + ")"));

  SharedMemory empty(file.log, key.c_str(), 0);
  EXPECT_FALSE(empty.create());
  EXPECT_TRUE(file.contains("shared memory: create: create file mapping failed: "));
  EXPECT_TRUE(file.contains("(size: 0, file: " + key + ")"));

  SharedMemory memory(file.log, key.c_str(), 64);
  ASSERT_TRUE(memory.create());
  const std::string before = file.body();
  EXPECT_FALSE(memory.create());
  EXPECT_FALSE(memory.attach());
  EXPECT_EQ(file.body(), before);
  memory.release();
  const std::string released = file.body();
  memory.release();
  EXPECT_EQ(file.body(), released);
  EXPECT_FALSE(memory.isValid());
}

TEST(SharedMemoryTest, AttachRefusesAnAnnouncedSizeBeyondTheBlock)
{
  const std::string key = uniqueKey();
  SharedMemory creator(key.c_str(), 4096);
  ASSERT_TRUE(creator.create());
  SharedMemory greedy(key.c_str(), 1 << 20);
  EXPECT_FALSE(greedy.attach());
  EXPECT_FALSE(greedy.isValid());

  SharedMemory fitting(key.c_str(), 100);
  ASSERT_TRUE(fitting.attach());
  // Growing the bound beyond the view is refused while mapped.
  fitting.setSize(1 << 20);
  EXPECT_EQ(fitting.getSize(), 100u);
  char byte = 0;
  EXPECT_FALSE(fitting.read(&byte, 1, 100));
}

TEST(SharedMemoryTest, LeftoverOfOurOwnIsReplaced)
{
  const std::string key = uniqueKey();
  const int leftover = ::shm_open(("/" + key).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(leftover, 0);
  ASSERT_EQ(::ftruncate(leftover, 8), 0);
  ::close(leftover);
  SharedMemory memory(key.c_str(), 4096);
  ASSERT_TRUE(memory.create());
  char byte = 1;
  EXPECT_TRUE(memory.write(&byte, 1, 4095));
}

TEST(SharedMemoryTest, BlockInUseByThisProcessIsNotReplaced)
{
  const std::string key = uniqueKey();
  SharedMemory first(key.c_str(), 64);
  ASSERT_TRUE(first.create());
  const char marker = 'M';
  ASSERT_TRUE(first.write(&marker, 1, 0));
  SharedMemory second(key.c_str(), 64);
  EXPECT_FALSE(second.create());
  SharedMemory attached(key.c_str(), 64);
  ASSERT_TRUE(attached.attach());
  char back = 0;
  ASSERT_TRUE(attached.read(&back, 1, 0));
  EXPECT_EQ(back, marker);

  // Released, the name is free again; a renamed block still removes its own object.
  first.setKey("elsewhere");
  first.release();
  EXPECT_TRUE(second.create());
}

TEST(SharedMemoryTest, NotifiersSeeObjectsCreatedAndDestroyedWhileTheyLive)
{
  struct Recorder : SharedMemoryNotifier
  {
    void onCreated(SharedMemory* memory) override { created.push_back(memory); }
    void onDestroyed(SharedMemory* memory) override { destroyed.push_back(memory); }
    std::vector<SharedMemory*> created, destroyed;
  };
  auto early = std::make_unique<Recorder>();
  Recorder watching;
  SharedMemory* address = nullptr;
  {
    SharedMemory memory(16);
    address = &memory;
    early.reset();
  }
  EXPECT_EQ(watching.created, std::vector<SharedMemory*>{address});
  EXPECT_EQ(watching.destroyed, std::vector<SharedMemory*>{address});
  EXPECT_EQ(SharedMemory::_notifiers(), std::vector<SharedMemoryNotifier*>{&watching});
}

// A block held in a static that was made before any block was created releases
// its name at exit, after everything built later is gone; the sanitizers turn
// a use of the destroyed list of created names into a failure.
TEST(SharedMemoryDeathTest, BlockHeldInAnEarlierStaticReleasesItsNameAtExit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string key = uniqueKey();
  EXPECT_EXIT(
      {
        static std::optional<SharedMemory> held;
        held.emplace(key.c_str(), 16u);
        if (!held->create())
          std::exit(2);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}
