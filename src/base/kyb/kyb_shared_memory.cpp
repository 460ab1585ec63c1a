#include "kyb_shared_memory.h"

#include "KybMutex.h"
#include "kyb_error.h"
#include "kyb_never_destroyed.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Kyb
{
namespace
{
// Constant-initialised, so that a program error during static initialisation
// of another library can still walk the registry, and never destroyed, so that
// objects held in statics can leave it at exit.
struct Registry
{
  Mutex lock;
  std::vector<SharedMemory*> objects;
};
constinit NeverDestroyed<Registry> registry;
} // namespace

SharedMemory::SharedMemory(unsigned int size) : SharedMemory(size, -1) {}

SharedMemory::SharedMemory(unsigned int size, int id) : m_size(size), m_id(id)
{
  throw ProgError("Not implemented for Windows", true);
}

SharedMemory& SharedMemory::operator=(const SharedMemory& other)
{
  m_size = other.m_size;
  m_id = other.m_id;
  m_data = other.m_data;
  m_attached = other.m_attached;
  return *this;
}

SharedMemory::~SharedMemory()
{
  AutoMutex lock(&registry->lock);
  auto& objects = registry->objects;
  const auto found = std::find(objects.begin(), objects.end(), this);
  if (found != objects.end())
    objects.erase(found);
}

bool SharedMemory::fits(unsigned int length) const
{
  return (m_data || length == 0) && length <= m_size;
}

bool SharedMemory::copyTo(const void* source, unsigned int length)
{
  if (!fits(length))
    return false;
  if (length > 0)
    std::memcpy(m_data, source, length);
  return true;
}

bool SharedMemory::copyFrom(void* destination, unsigned int length) const
{
  if (!fits(length))
    return false;
  if (length > 0)
    std::memcpy(destination, m_data, length);
  return true;
}

void SharedMemory::freeSharedMemoryResources()
{
  AutoMutex lock(&registry->lock);
  for (SharedMemory* object : registry->objects)
    object->releaseResources();
}

} // namespace Kyb
