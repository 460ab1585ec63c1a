#pragma once

#include "ext_bridge_global.h"
#include "ext_os.h"

#include <memory>
#include <string>
#include <vector>

struct sockaddr_un;

namespace ExtModule
{

class Data;
class LogObject;
class ModuleError;

// Lock supplied by the user of a connection; a connection without one runs unlocked.
class EXTBRIDGE_EXPORT AbstractMutex
{
public:
  virtual ~AbstractMutex();
  virtual void lock() = 0;
  virtual void unlock() = 0;
  virtual bool tryLock() = 0;
};

class Connection;

// Receiver of processInput: called with each completely filled input record.
class EXTBRIDGE_EXPORT ConnectionDataListener
{
public:
  virtual ~ConnectionDataListener();
  // True to go on waiting; false ends the loop (the listener sets the error).
  virtual bool onNewData(Connection* connection, const char* data, unsigned int size, ModuleError* error) = 0;
};

// One end of a duplex stream between two processes of one user: a Unix socket in
// the private channel directory, named by the key. The server end waits for the
// client, the client end connects; both then exchange bytes or framed messages
// (type byte, 32-bit id, 32-bit size, payload) with per-transfer time-outs and an
// interrupt that another thread can raise.
class EXTBRIDGE_EXPORT Connection
{
public:
  static constexpr unsigned int INTERNAL_PROTOCOL_VERSION = 2;
  static constexpr unsigned int TIMEOUT_INFINITE = 0xFFFFFFFFu;
  // Largest payload that receiveData accepts unless changed.
  static constexpr unsigned int DEFAULT_MAX_FRAME_SIZE = 1u << 30;

  Connection();
  explicit Connection(const LogObject& log);
  explicit Connection(const char* key);
  explicit Connection(AbstractMutex* mutex);
  Connection(const LogObject& log, const char* key);
  Connection(const LogObject& log, AbstractMutex* mutex);
  Connection(const char* key, AbstractMutex* mutex);
  Connection(const LogObject& log, const char* key, AbstractMutex* mutex);
  virtual ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Closes an open connection and starts afresh under the new key.
  void setKey(const char* key);
  const std::string& getKey() const { return key; }
  bool isConnected() const { return connected; }

  // A peer must run as the same user; with a process number other than 0 it
  // must also be that process. connectToServerEx with a process sets it.
  void setPeerPID(int pid) { peerPID = pid; }
  void setMaxFrameSize(unsigned int size) { maxFrameSize = size; }
  unsigned int getMaxFrameSize() const { return maxFrameSize; }

  bool waitForClient(unsigned int timeout, ModuleError* error);
  bool connectToServer(ModuleError* error);
  bool connectToServerEx(unsigned int timeout, OS::PID serverProcess, ModuleError* error);
  void closeConnection();

  bool write(const void* data, unsigned int size, unsigned int timeout, ModuleError* error);
  bool read(void* data, unsigned int size, unsigned int timeout, ModuleError* error);
  bool sendData(char type, int id, const Data& data, unsigned int timeout, ModuleError* error);
  bool receiveData(char* type, int* id, Data* data, unsigned int timeout, ModuleError* error);

  // Hands each completely received record of the initial buffer's size to the
  // listener until an error, an interrupt or a false from the listener; always false.
  bool processInput(ConnectionDataListener* listener, ModuleError* error);
  void setInitialBufferSize(unsigned int size) { initialBuffer.resize(size); }

  bool interruptWaiting(ModuleError* error);
  void clearInterruptFlag();

  void lock();
  void unlock();
  bool tryLock();

private:
  struct PipeState;
  friend struct PipeState;

  bool addressWhenUnconnected(const char* operation, sockaddr_un* address, ModuleError* error);
  bool connect(bool retry, unsigned int timeout, const OS::PID& serverProcess, ModuleError* error);
  bool storeConnection(int fd, const char* operation, ModuleError* error);
  int takeHandle();
  void dropConnection();
  bool transferOrDrop(bool sending, void* data, unsigned int size, unsigned int timeout, ModuleError* error);
  bool receivePayload(Data* data, unsigned int size, unsigned int timeout, ModuleError* error);

  const LogObject* log;
  bool connected = false;
  std::string key;
  std::vector<char> initialBuffer;
  std::unique_ptr<AbstractMutex> mutex;
  std::unique_ptr<PipeState> pipe;
  int peerPID = 0;
  unsigned int maxFrameSize = DEFAULT_MAX_FRAME_SIZE;
};

} // namespace ExtModule
