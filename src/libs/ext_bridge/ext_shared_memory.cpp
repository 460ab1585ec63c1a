#include "ext_shared_memory.h"

#include "ext_module_log.h"
#include "ext_os.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExtModule
{

std::vector<SharedMemoryNotifier*>& SharedMemory::_notifiers()
{
  static auto& notifiers = *new std::vector<SharedMemoryNotifier*>;
  return notifiers;
}

namespace
{

// Blocks that this process has created and not yet released: a name among them
// is in use, never a leftover.
class CreatedNames
{
public:
  bool claim(const std::string& name)
  {
    std::lock_guard<std::mutex> lock(mutex);
    return names.insert(name).second;
  }
  void drop(const std::string& name)
  {
    std::lock_guard<std::mutex> lock(mutex);
    names.erase(name);
  }

private:
  std::mutex mutex;
  std::set<std::string> names;
};

// Never destroyed: blocks held in statics release their names at exit.
CreatedNames& createdNames()
{
  static auto& names = *new CreatedNames;
  return names;
}

// A new object of size bytes, readable by its owner only; -1 with errno on failure.
// The name holds the creator's process number, so an existing object that this
// process did not create is a leftover of an ended process of that number: it is
// replaced once. Objects of other users cannot be removed and make this fail.
int createObject(const std::string& name, unsigned int size)
{
  if (size == 0)
  {
    errno = EINVAL;
    return -1;
  }
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt)
  {
    fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && (errno != EEXIST || ::shm_unlink(name.c_str()) != 0))
      return -1;
  }
  if (fd >= 0 && ::ftruncate(fd, off_t(size)) != 0)
  {
    const int code = errno;
    ::close(fd);
    ::shm_unlink(name.c_str());
    errno = code;
    return -1;
  }
  return fd;
}

} // namespace

SharedMemoryNotifier::SharedMemoryNotifier()
{
  SharedMemory::_notifiers().push_back(this);
}

SharedMemoryNotifier::~SharedMemoryNotifier()
{
  auto& notifiers = SharedMemory::_notifiers();
  notifiers.erase(std::remove(notifiers.begin(), notifiers.end(), this), notifiers.end());
}

SharedMemory::SharedMemory(unsigned int size) : SharedMemory(the_log_object, nullptr, size) {}

SharedMemory::SharedMemory(const LogObject& log, unsigned int size) : SharedMemory(log, nullptr, size) {}

SharedMemory::SharedMemory(const char* key, unsigned int size) : SharedMemory(the_log_object, key, size) {}

SharedMemory::SharedMemory(const LogObject& log, const char* key, unsigned int size)
    : log(&log),
      size(size),
      key(key ? key : "")
{
  for (SharedMemoryNotifier* notifier : _notifiers())
    notifier->onCreated(this);
}

SharedMemory::~SharedMemory()
{
  for (SharedMemoryNotifier* notifier : _notifiers())
    notifier->onDestroyed(this);
  release();
}

void SharedMemory::setSize(unsigned int newSize)
{
  if (data)
  {
    log->logFormat(1, "shared memory: setSize: ignored while the block is mapped (%s)", key.c_str());
    return;
  }
  size = newSize;
}

bool SharedMemory::mapView(const char* operation, size_t length)
{
  void* view = length == 0 ? MAP_FAILED : ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
  if (view == MAP_FAILED)
  {
    if (length == 0)
      errno = EINVAL;
    log->logFormat(1, "shared memory: %s: map view of file failed: %s", operation, OS::getSystemError().c_str());
    release();
    return false;
  }
  data = view;
  mappedLength = length;
  return true;
}

bool SharedMemory::create()
{
  if (handle >= 0)
    return false;
  log->log(2, "shared memory: create");
  const std::string name = "/" + key;
  if (!createdNames().claim(name))
  {
    errno = EEXIST;
  }
  else if ((handle = createObject(name, size)) < 0)
  {
    const int code = errno;
    createdNames().drop(name);
    errno = code;
  }
  if (handle < 0)
  {
    log->logFormat(1, "shared memory: create: create file mapping failed: %s (size: %u, file: %s)",
                   OS::getSystemError().c_str(), size, key.c_str());
    release();
    return false;
  }
  creator = true;
  createdName = name;
  return mapView("create", size);
}

bool SharedMemory::attach()
{
  if (handle >= 0)
    return false;
  log->log(2, "shared memory: attach");
  handle = ::shm_open(("/" + key).c_str(), O_RDWR | O_CLOEXEC, 0);
  struct stat status
  {};
  if (handle >= 0 && ::fstat(handle, &status) != 0)
  {
    ::close(handle);
    handle = -1;
  }
  if (handle < 0)
  {
    log->logFormat(1, "shared memory: attach: open file mapping failed: %s (file: %s)", OS::getSystemError().c_str(),
                   key.c_str());
    release();
    return false;
  }
  // The announced size must lie within the real block, which must be ours.
  if (status.st_uid != ::geteuid() || uint64_t(status.st_size) < size)
  {
    log->logFormat(1, "shared memory: attach: block of %lld bytes of uid %u does not fit (size: %u, file: %s)",
                   static_cast<long long>(status.st_size), unsigned(status.st_uid), size, key.c_str());
    release();
    return false;
  }
  return mapView("attach", size_t(status.st_size));
}

void SharedMemory::release()
{
  if (data)
  {
    log->log(2, "shared memory: detach");
    ::munmap(data, mappedLength);
    data = nullptr;
    mappedLength = 0;
  }
  if (handle >= 0)
  {
    log->log(2, "shared memory: release");
    ::close(handle);
    handle = -1;
    if (creator)
    {
      ::shm_unlink(createdName.c_str());
      createdNames().drop(createdName);
    }
    creator = false;
  }
}

bool SharedMemory::inBounds(unsigned int count, unsigned int offset) const
{
  return data && uint64_t(offset) + count <= size;
}

bool SharedMemory::read(void* destination, unsigned int count, unsigned int offset) const
{
  if (!inBounds(count, offset))
    return false;
  std::memcpy(destination, static_cast<const char*>(data) + offset, count);
  return true;
}

bool SharedMemory::write(const void* source, unsigned int count, unsigned int offset)
{
  if (!inBounds(count, offset))
    return false;
  std::memcpy(static_cast<char*>(data) + offset, source, count);
  return true;
}

} // namespace ExtModule
