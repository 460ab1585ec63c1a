#pragma once

#include "ext_bridge_global.h"

#include <string>
#include <vector>

namespace ExtModule
{

class LogObject;
class SharedMemory;

// Observer of the shared-memory objects of this process; registers itself while it lives.
class EXTBRIDGE_EXPORT SharedMemoryNotifier
{
public:
  SharedMemoryNotifier();
  virtual ~SharedMemoryNotifier();
  SharedMemoryNotifier(const SharedMemoryNotifier&) = delete;
  SharedMemoryNotifier& operator=(const SharedMemoryNotifier&) = delete;
  virtual void onCreated(SharedMemory* memory) = 0;
  virtual void onDestroyed(SharedMemory* memory) = 0;
};

// A named block of memory that two processes of one user map at the same time
// (POSIX shared memory, readable by its owner only). The creator removes the
// name on release; a peer that has it mapped keeps its view.
class EXTBRIDGE_EXPORT SharedMemory
{
public:
  static constexpr unsigned int DEFAULT_SIZE = 4096;

  explicit SharedMemory(unsigned int size = DEFAULT_SIZE);
  SharedMemory(const LogObject& log, unsigned int size);
  SharedMemory(const char* key, unsigned int size);
  SharedMemory(const LogObject& log, const char* key, unsigned int size);
  ~SharedMemory();
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  void setKey(const char* newKey) { key = newKey ? newKey : ""; }
  // Ignored while mapped: the bound of read and write must stay within the view.
  void setSize(unsigned int newSize);
  const std::string& getKey() const { return key; }
  unsigned int getSize() const { return size; }
  void* getDataPointer() const { return data; }
  bool isValid() const { return data != nullptr; }

  bool create();
  // Attaches to the block another process created; fails when the block is
  // smaller than the size set beforehand or belongs to another user.
  bool attach();
  void release();

  bool read(void* destination, unsigned int count, unsigned int offset) const;
  bool write(const void* source, unsigned int count, unsigned int offset);

  // The notifiers in registration order; never destroyed, so that notifiers
  // held in statics can leave it at exit.
  static std::vector<SharedMemoryNotifier*>& _notifiers();

private:
  bool mapView(const char* operation, size_t length);
  bool inBounds(unsigned int count, unsigned int offset) const;

  const LogObject* log;
  void* data = nullptr;
  size_t mappedLength = 0;
  unsigned int size;
  std::string key;
  int handle = -1;
  bool creator = false;
  std::string createdName; // the object to remove on release; the key may change meanwhile
};

} // namespace ExtModule
