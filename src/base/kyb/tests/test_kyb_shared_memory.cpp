#include "kyb_shared_memory.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SharedMemory, ReleasingAnEmptyRegistryLeavesItUsable)
{
  // A registry lock left held would hang the second call or the other thread.
  Kyb::SharedMemory::freeSharedMemoryResources();
  Kyb::SharedMemory::freeSharedMemoryResources();
  std::thread other(&Kyb::SharedMemory::freeSharedMemoryResources);
  other.join();
}

TEST(SharedMemoryDeathTest, ConstructionEndsTheProcess)
{
  EXPECT_DEATH(Kyb::SharedMemory(16), "Internal program error: Not implemented for Windows\n\n");
  EXPECT_DEATH(Kyb::SharedMemory(16, 3), "Internal program error: Not implemented for Windows\n\n");
}
