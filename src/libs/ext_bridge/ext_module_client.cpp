#include "ext_module_client.h"

#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_protocol.h"
#include "ext_shared_memory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

extern char** environ;

namespace ExtModule
{

namespace
{

constexpr unsigned int STOP_POLL_MS = 50;

std::string readWholeFile(const std::string& path)
{
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (!file)
    return text;
  char block[4094];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0)
    text.append(block, count);
  std::fclose(file);
  return text;
}

// "dirs:old" for a search-path variable, without a dangling separator.
std::string prefixedSearchPath(const std::string& dirs, const char* name)
{
  std::string old;
  OS::getEnv(name, &old);
  return old.empty() ? dirs : dirs + ":" + old;
}

// The client's environment, with the module's directories searched first for
// programs and shared libraries. The client's own environment stays unchanged.
std::vector<std::string> moduleEnvironment(const std::string& searchDirs)
{
  std::vector<std::string> environment;
  for (char** variable = environ; variable && *variable; ++variable)
  {
    if (std::strncmp(*variable, "PATH=", 5) != 0 && std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) != 0)
      environment.emplace_back(*variable);
  }
  environment.push_back("PATH=" + prefixedSearchPath(searchDirs, "PATH"));
  environment.push_back("LD_LIBRARY_PATH=" + prefixedSearchPath(searchDirs, "LD_LIBRARY_PATH"));
  return environment;
}

} // namespace

ModuleClientBase::ModuleClientBase(const char* moduleName, unsigned int protocolVersion)
    : moduleName(moduleName ? moduleName : ""),
      protocolVersion(protocolVersion)
{
  if (this->moduleName.empty())
    ProgError("ExtModule::ModuleClientBase::ModuleClientBase", "ext_module_client", __LINE__,
              "module_name must not be empty");
  log.setLogPrefix((this->moduleName + "[Client]").c_str());
}

ModuleClientBase::~ModuleClientBase() = default;

void ModuleClientBase::storeModuleLog(const std::string&, const std::string&) {}

std::string ModuleClientBase::getConnectionKey(bool withProcessNumber, const std::string& suffix) const
{
  return Protocol::connectionKey(moduleName, withProcessNumber ? StringTools::number(OS::getPID()) : "", suffix);
}

std::string ModuleClientBase::getSharedMemoryKey(int pid, const std::string& suffix) const
{
  return Protocol::sharedMemoryKey(moduleName, pid, suffix);
}

void ModuleClientBase::getLogFileName(std::string* clientLog, std::string* serverLog) const
{
  const std::string stem = getConnectionKey(true, "");
  *clientLog = Protocol::logFileName(stem, "-C.log");
  *serverLog = Protocol::logFileName(stem, "-S.log");
}

bool ModuleClientBase::start(const char* program, const char* moduleDir, const char* extraSearchDir, StartMode_t mode,
                             Connection* connection, const std::string& suffix, ModuleError* error)
{
  std::string clientLog, serverLog;
  getLogFileName(&clientLog, &serverLog);
  log.setLogFile(clientLog.c_str());
  if (OS::existsFile(clientLog.c_str()))
    log.logFormat(2, "client log file: %s", clientLog.c_str());
  log.logFormat(2, "%s start", getConnectionKey(true, "").c_str());
  if (active)
    ProgError("ExtModule::ModuleClientBase::start", "ext_module_client", __LINE__, "Module has already been started");

  modulePID = OS::NOPID();
  connection->setKey(getConnectionKey(false, suffix).c_str());
  const char* connectedText = "connected to manually started module";
  bool connected = false;
  if (mode == START_AUTO || mode == START_MANUAL)
  {
    log.logFormat(3, "trying to connect to manually started module (timeout %d)...", int(manualStartTimeout));
    connected = openConnection(connection, manualStartTimeout);
    if (!connected && mode == START_MANUAL)
    {
      log.log(1, "module is not running. cannot connect");
      collectModuleLog(true);
      error->set(ModuleError::ERROR_MODULE_LINK);
      return false;
    }
    if (!connected)
      log.log(3, "no manually started module found. trying to start module...");
  }
  if (!connected)
  {
    if (!startModule(program, moduleDir, extraSearchDir))
    {
      collectModuleLog(true);
      error->set(ModuleError::ERROR_MODULE_START);
      return false;
    }
    log.logFormat(2, "module started (module pid: %d)", modulePID.pid);
    connection->setKey(getConnectionKey(true, suffix).c_str());
    connectedText = "connected";
    if (!openConnection(connection, startTimeout))
    {
      const bool running = OS::existsProcess(log, modulePID);
      stopModule(0, true);
      error->set(running ? ModuleError::ERROR_MODULE_LINK : ModuleError::ERROR_MODULE_START);
      return false;
    }
  }
  log.log(2, connectedText);
  active = true;
  return true;
}

bool ModuleClientBase::startModule(const char* program, const char* moduleDir, const char* extraSearchDir)
{
  const std::string path = std::string(moduleDir) + "/" + program;
  const std::string clientPid = StringTools::number(OS::getPID());
  if (!OS::existsFile(path.c_str()))
  {
    log.logFormat(1, "cannot start module: file not found: %s", path.c_str());
    return false;
  }
  log.logFormat(3, "trying to start %s...", path.c_str());
  std::string searchDirs = moduleDir;
  if (extraSearchDir && *extraSearchDir)
    searchDirs = std::string(extraSearchDir) + ":" + searchDirs;
  std::string oldPath;
  OS::getEnv("PATH", &oldPath);
  log.logFormat(3, "PATH=%s", oldPath.c_str());
  const int result = OS::spawnProcess(path, {path, clientPid}, moduleEnvironment(searchDirs), &modulePID);
  if (result != 0)
  {
    errno = result;
    log.logFormat(2, "cannot start module: CreateProcess failed: %s (file: %s, command line: \"%s\" %s)",
                  OS::getSystemError().c_str(), path.c_str(), path.c_str(), clientPid.c_str());
    return false;
  }
  return true;
}

bool ModuleClientBase::openConnection(Connection* connection, unsigned int timeout)
{
  ModuleError error;
  if (timeout != 0)
  {
    log.logFormat(3, "trying to connect to module process %d to connection %s...", modulePID.pid,
                  connection->getKey().c_str());
    if (connection->connectToServerEx(timeout, modulePID, &error))
      return true;
    log.logFormat(1, "cannot connect to module: %s", error.getFullErrorText().c_str());
    return false;
  }
  // A module that is not there leaves no trace, unless the detailed trace is on.
  log.suppressLogging(log.getLogLevel() < 3);
  const bool connected = connection->connectToServer(&error);
  log.suppressLogging(false);
  return connected;
}

void ModuleClientBase::stopModule(unsigned int timeout, bool collect)
{
  if (modulePID == OS::NOPID())
  {
    active = false;
    return;
  }
  log.log(2, "stop module");
  unsigned int elapsed = 0;
  do
  {
    OS::sleep(STOP_POLL_MS);
    if (!OS::existsProcess(log, modulePID))
    {
      log.log(2, "module has terminated successfully");
      OS::closeProcess(&modulePID);
      break;
    }
    elapsed += STOP_POLL_MS;
  } while (elapsed <= timeout);
  if (modulePID != OS::NOPID())
  {
    OS::killProcess(modulePID);
    log.logFormat(2, "stopped module forcibly after %u ms", timeout);
    OS::closeProcess(&modulePID);
  }
  collectModuleLog(collect);
  modulePID = OS::NOPID();
  active = false;
}

void ModuleClientBase::collectModuleLog(bool collect)
{
  std::string clientLog, serverLog;
  getLogFileName(&clientLog, &serverLog);
  std::string clientText, serverText;
  if (OS::existsFile(serverLog.c_str()))
  {
    if (collect)
    {
      log.logFormat(2, "collect server log file: %s", serverLog.c_str());
      serverText = readWholeFile(serverLog);
    }
    OS::unlink(serverLog.c_str());
  }
  else
  {
    log.logFormat(2, "no server log file: %s", serverLog.c_str());
  }
  if (OS::existsFile(clientLog.c_str()))
  {
    if (collect)
      log.logFormat(2, "collect client log file: %s", clientLog.c_str());
  }
  else
  {
    log.logFormat(2, "no client log file: %s", clientLog.c_str());
  }
  log.setLogFile(nullptr);
  if (collect)
    clientText = readWholeFile(clientLog);
  OS::unlink(clientLog.c_str());
  if (collect)
    storeModuleLog(clientText, serverText);
}

ModuleClient::ModuleClient(const char* moduleName, unsigned int protocolVersion)
    : ModuleClientBase(moduleName, protocolVersion)
{}

ModuleClient::ModuleClient(const char* moduleName, unsigned int protocolVersion, unsigned int sharedMemorySize)
    : ModuleClientBase(moduleName, protocolVersion)
{
  if (sharedMemorySize != 0)
    init(sharedMemorySize);
}

ModuleClient::~ModuleClient()
{
  stop();
  connection.reset();
  sharedMemory.reset();
  std::string clientLog, serverLog;
  getLogFileName(&clientLog, &serverLog);
  log.setLogFile(nullptr);
  OS::unlink(clientLog.c_str());
}

void ModuleClient::init(unsigned int sharedMemorySize)
{
  const std::string key = getSharedMemoryKey(OS::getPID(), Protocol::SHARED_MEMORY_SUFFIX);
  sharedMemory = std::make_unique<SharedMemory>(log, key.c_str(), sharedMemorySize);
  sharedMemory->create();
}

bool ModuleClient::start(const char* program, const char* moduleDir, ModuleError* error)
{
  return start(program, moduleDir, START_AUTO, error);
}

bool ModuleClient::start(const char* program, const char* moduleDir, StartMode_t mode, ModuleError* error)
{
  if (sharedMemory && !sharedMemory->isValid())
  {
    log.log(1, "no shared memory available");
    error->set(ModuleError::ERROR_SHARED_MEMORY);
    return false;
  }
  if (connection)
    ProgError("ExtModule::ModuleClient::start", "ext_module_client", __LINE__, "already connected");
  connection = std::make_unique<Connection>(log);
  if (!ModuleClientBase::start(program, moduleDir, nullptr, mode, connection.get(), Protocol::CONNECTION_SUFFIX, error))
  {
    connection.reset();
    return false;
  }
  log.log(2, "handshake");
  if (!handshake(error))
  {
    log.log(2, "error on handshake");
    stopOnError();
    return false;
  }
  return true;
}

bool ModuleClient::handshake(ModuleError* error)
{
  Data record;
  try
  {
    Protocol::Handshake handshake;
    handshake.versionText = VERSION_TEXT;
    handshake.internalVersion = Connection::INTERNAL_PROTOCOL_VERSION;
    handshake.moduleName = getModuleName();
    handshake.protocolVersion = getProtocolVersion();
    handshake.clientPid = OS::getPID();
    handshake.sharedMemorySize = sharedMemory ? sharedMemory->getSize() : 0;
    handshake.write(&record);
  }
  catch (const std::bad_alloc&)
  {
    error->set(ModuleError::ERROR_OUT_OF_MEMORY);
    return false;
  }
  return sendAndReceive(Protocol::MESSAGE_OK, 0, record, error);
}

void ModuleClient::stop()
{
  if (!isActive())
    return;
  log.log(2, "send quit signal");
  ModuleError ignored;
  sendAndReceive(Protocol::MESSAGE_QUIT, 0, Data(), &ignored);
  closeConnection();
  stopModule(getStopTimeout(), false);
}

bool ModuleClient::remoteCall(int id, const Data& request, Data* reply, ModuleError* error)
{
  if (!connection)
  {
    error->set(ModuleError::ERROR_NO_CONNECTION);
    return false;
  }
  log.logFormat(3, "sending request %d", id);
  return sendAndReceive(Protocol::MESSAGE_FUNCTION, id, request, reply, error);
}

bool ModuleClient::sendAndReceive(char type, int id, const Data& request, ModuleError* error)
{
  Data discarded;
  return sendAndReceive(type, id, request, &discarded, error);
}

bool ModuleClient::sendAndReceive(char type, int id, const Data& request, Data* reply, ModuleError* error)
{
  ModuleError transfer;
  char replyType = 0;
  int replyId = 0;
  reply->clear();
  if (!connection->sendData(type, id, request, getConnectionTimeout(), &transfer))
  {
    log.logFormat(2, "send data failed: %s", transfer.getFullErrorText().c_str());
    *error = transfer;
  }
  else if (!connection->receiveData(&replyType, &replyId, reply, getConnectionTimeout(), &transfer))
  {
    log.logFormat(2, "receive data failed: %s", transfer.getFullErrorText().c_str());
    *error = transfer;
  }
  else if (replyType == Protocol::MESSAGE_OK)
  {
    return true;
  }
  else if (replyType == Protocol::MESSAGE_ERROR)
  {
    error->set(replyId);
    if (replyId == ModuleError::ERROR_USER_EXCEPTION)
    {
      try
      {
        const int userCode = reply->getInt();
        const std::string userText = reply->getString();
        error->setToUserException(userCode, userText);
      }
      catch (const DataError&)
      {
        // an error reply without its user fields still reports code 3
      }
    }
    log.logFormat(2, "error from module: %s", error->getFullErrorText().c_str());
  }
  else
  {
    log.log(2, "invalid response from module");
    error->set(ModuleError::ERROR_BAD_SIGNAL);
  }
  stopOnError();
  return false;
}

void ModuleClient::closeConnection()
{
  if (!connection)
    return;
  connection.reset();
  log.log(2, "connection closed");
}

void ModuleClient::stopOnError()
{
  closeConnection();
  stopModule(getStopTimeout(), true);
}

SharedMemory& ModuleClient::requireSharedMemory(const char* function)
{
  if (!sharedMemory)
    ProgError(function, "ext_module_client", __LINE__, "No shared memory available");
  return *sharedMemory;
}

void* ModuleClient::getSharedMemoryDataPointer()
{
  return requireSharedMemory("ExtModule::ModuleClient::getSharedMemoryDataPointer").getDataPointer();
}

bool ModuleClient::writeToSharedMemory(const void* source, unsigned int count, unsigned int offset)
{
  return requireSharedMemory("ExtModule::ModuleClient::writeToSharedMemory").write(source, count, offset);
}

bool ModuleClient::readFromSharedMemory(void* target, unsigned int count, unsigned int offset)
{
  return requireSharedMemory("ExtModule::ModuleClient::readFromSharedMemory").read(target, count, offset);
}

} // namespace ExtModule
