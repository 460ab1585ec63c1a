#pragma once

#include "ext_bridge_global.h"
#include "ext_module_log.h"
#include "ext_os.h"

#include <memory>
#include <string>

namespace ExtModule
{

class Connection;
class Data;
class ModuleError;
class SharedMemory;

// Gets a module program running and reachable: starts it or finds one started
// by hand, names its connections, shared memory and log files, stops it again
// and collects the log files of both sides.
class EXTBRIDGE_EXPORT ModuleClientBase
{
public:
  enum StartMode_t
  {
    START_AUTO = 0,
    START_PROGRAM = 1,
    START_MANUAL = 2
  };

  bool isActive() const { return active; }
  const std::string& getModuleName() const { return moduleName; }
  const OS::PID& getModulePID() const { return modulePID; }
  unsigned int getProtocolVersion() const { return protocolVersion; }
  unsigned int getStartTimeout() const { return startTimeout; }
  void setStartTimeout(unsigned int timeout) { startTimeout = timeout; }
  unsigned int getManualStartTimeout() const { return manualStartTimeout; }
  void setManualStartTimeout(unsigned int timeout) { manualStartTimeout = timeout; }
  unsigned int getStopTimeout() const { return stopTimeout; }
  void setStopTimeout(unsigned int timeout) { stopTimeout = timeout; }
  unsigned int getConnectionTimeout() const { return connectionTimeout; }
  void setConnectionTimeout(unsigned int timeout) { connectionTimeout = timeout; }
  // True when this client started the module: further connections are named
  // with the process number like the first one.
  bool useGenericKeys() const { return modulePID != OS::NOPID(); }
  LogObject& getLog() { return log; }

protected:
  ModuleClientBase(const char* moduleName, unsigned int protocolVersion);
  virtual ~ModuleClientBase();
  ModuleClientBase(const ModuleClientBase&) = delete;
  ModuleClientBase& operator=(const ModuleClientBase&) = delete;

  // Receives the texts of both log files when they are collected.
  virtual void storeModuleLog(const std::string& clientLog, const std::string& serverLog);

  std::string getConnectionKey(bool withProcessNumber, const std::string& suffix) const;
  std::string getSharedMemoryKey(int pid, const std::string& suffix) const;
  void getLogFileName(std::string* clientLog, std::string* serverLog) const;

  bool start(const char* program, const char* moduleDir, const char* extraSearchDir, StartMode_t mode,
             Connection* connection, const std::string& suffix, ModuleError* error);
  bool startModule(const char* program, const char* moduleDir, const char* extraSearchDir);
  void stopModule(unsigned int timeout, bool collect);
  void collectModuleLog(bool collect);

  LogObject log;

private:
  bool openConnection(Connection* connection, unsigned int timeout);

  std::string moduleName;
  OS::PID modulePID;
  unsigned int protocolVersion;
  unsigned int startTimeout = 5000;
  unsigned int manualStartTimeout = 0;
  unsigned int stopTimeout = 3000;
  unsigned int connectionTimeout = 3000;
  bool active = false;
};

// The usual channel to a module: one connection, an optional shared-memory
// block, the handshake, remote calls by function number and the quit sequence.
class EXTBRIDGE_EXPORT ModuleClient : public ModuleClientBase
{
public:
  ModuleClient(const char* moduleName, unsigned int protocolVersion);
  ModuleClient(const char* moduleName, unsigned int protocolVersion, unsigned int sharedMemorySize);
  ~ModuleClient() override;

  bool start(const char* program, const char* moduleDir, StartMode_t mode, ModuleError* error);
  bool start(const char* program, const char* moduleDir, ModuleError* error);
  void stop();

protected:
  bool remoteCall(int id, const Data& request, Data* reply, ModuleError* error);
  void* getSharedMemoryDataPointer();
  bool writeToSharedMemory(const void* source, unsigned int count, unsigned int offset);
  bool readFromSharedMemory(void* target, unsigned int count, unsigned int offset);

private:
  void init(unsigned int sharedMemorySize);
  SharedMemory& requireSharedMemory(const char* function);
  bool handshake(ModuleError* error);
  void closeConnection();
  void stopOnError();
  bool sendAndReceive(char type, int id, const Data& request, Data* reply, ModuleError* error);
  bool sendAndReceive(char type, int id, const Data& request, ModuleError* error);

  std::unique_ptr<Connection> connection;
  std::unique_ptr<SharedMemory> sharedMemory;
};

} // namespace ExtModule
