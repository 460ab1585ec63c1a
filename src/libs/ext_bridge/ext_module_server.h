#pragma once

#include "ext_bridge_global.h"
#include "ext_module_log.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ExtModule
{

class Connection;
class Data;
class ModuleError;
class SharedMemory;

// Names and settings of the module side of the channel.
class EXTBRIDGE_EXPORT ModuleServerBase
{
public:
  // clientPid: the program's first argument (the client's process number), null
  // or empty when a user started the program by hand.
  ModuleServerBase(const char* moduleName, unsigned int protocolVersion, const char* clientPid);
  virtual ~ModuleServerBase();
  ModuleServerBase(const ModuleServerBase&) = delete;
  ModuleServerBase& operator=(const ModuleServerBase&) = delete;

  const std::string& getModuleName() const { return moduleName; }
  unsigned int getProtocolVersion() const { return protocolVersion; }
  unsigned int getWaitConnectionOpenTimeout() const { return waitConnectionOpenTimeout; }
  void setWaitConnectionOpenTimeout(unsigned int timeout) { waitConnectionOpenTimeout = timeout; }
  unsigned int getConnectionTimeout() const { return connectionTimeout; }
  void setConnectionTimeout(unsigned int timeout) { connectionTimeout = timeout; }
  // Started by hand: the client is awaited without limit.
  bool inDebugMode() const { return debugMode; }

  std::string getConnectionKey(const std::string& suffix) const;
  std::string getSharedMemoryKey(int pid, const std::string& suffix) const;

  // The log of the module process.
  static LogObject the_log_object;

protected:
  const std::string& getClientPid() const { return clientPid; }

private:
  std::string moduleName;
  unsigned int protocolVersion;
  std::string clientPid;
  unsigned int waitConnectionOpenTimeout = 60000;
  unsigned int connectionTimeout = 3000;
  bool debugMode;
};

// The one server of a module program: waits for the client, checks its
// handshake, runs the registered functions on request and answers each, until
// the client asks it to quit.
class EXTBRIDGE_EXPORT ModuleServer : public ModuleServerBase
{
public:
  // Reads its arguments from the request and writes its results into the reply;
  // reports an application error by throwing UserException or ModuleException.
  using Function = std::function<void(Data& request, Data* reply)>;

  ModuleServer(const char* moduleName, unsigned int protocolVersion, const char* clientPid);
  ~ModuleServer() override;

  static ModuleServer* getInstance() { return _instance; }

  void registerFunction(int id, Function function);
  // The whole conversation: true when it ended with the client's quit request.
  bool exec(ModuleError* error);
  bool isActive() const { return active; }

  void* getSharedMemoryDataPointer() const;
  bool writeToSharedMemory(const void* source, unsigned int count, unsigned int offset);
  bool readFromSharedMemory(void* target, unsigned int count, unsigned int offset) const;

protected:
  virtual void onInit();
  virtual void onQuit();

private:
  bool doHandshake(ModuleError* error);
  bool checkClientData(Data& data, int* clientPid, unsigned int* sharedMemorySize, ModuleError* error);
  bool doRequestHandling(ModuleError* error);
  bool callFunction(int id, Data& request, ModuleError* error);
  bool handleQuit();
  bool sendOk(const Data& reply);
  bool sendOk();
  void sendError(const ModuleError& error);
  bool receive(char* type, int* id, Data* data, unsigned int timeout, ModuleError* error);
  void closeConnection();

  std::unique_ptr<Connection> connection;
  std::unique_ptr<SharedMemory> sharedMemory;
  bool active = false;
  std::map<int, Function> functions;

  static ModuleServer* _instance;
};

} // namespace ExtModule
