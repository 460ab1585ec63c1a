#include "ext_module_server.h"

#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_protocol.h"
#include "ext_os.h"
#include "ext_shared_memory.h"

#include <new>

namespace ExtModule
{

namespace
{

constexpr unsigned int ERROR_CLOSE_DELAY_MS = 300;

} // namespace

LogObject ModuleServerBase::the_log_object;
ModuleServer* ModuleServer::_instance = nullptr;

ModuleServerBase::ModuleServerBase(const char* moduleName, unsigned int protocolVersion, const char* clientPid)
    : moduleName(moduleName ? moduleName : ""),
      protocolVersion(protocolVersion),
      clientPid(clientPid ? clientPid : "")
{
  if (this->moduleName.empty())
    ProgError("ExtModule::ModuleServerBase::ModuleServerBase", "ext_module_server", __LINE__,
              "module_name must not be empty");
  debugMode = this->clientPid.empty();
  the_log_object.setLogPrefix((this->moduleName + "[Server]").c_str());
  const std::string logFile = Protocol::logFileName(getConnectionKey(""), "-S.log");
  the_log_object.setLogFile(logFile.c_str());
  the_log_object.logFormat(1, "%s (pid %d)", getConnectionKey("").c_str(), OS::getPID());
  if (OS::existsFile(logFile.c_str()))
    the_log_object.logFormat(2, "server log file: %s", logFile.c_str());
}

ModuleServerBase::~ModuleServerBase() = default;

std::string ModuleServerBase::getConnectionKey(const std::string& suffix) const
{
  return Protocol::connectionKey(moduleName, clientPid, suffix);
}

std::string ModuleServerBase::getSharedMemoryKey(int pid, const std::string& suffix) const
{
  return Protocol::sharedMemoryKey(moduleName, pid, suffix);
}

ModuleServer::ModuleServer(const char* moduleName, unsigned int protocolVersion, const char* clientPid)
    : ModuleServerBase(moduleName, protocolVersion, clientPid),
      connection(std::make_unique<Connection>(the_log_object)),
      sharedMemory(std::make_unique<SharedMemory>(the_log_object, SharedMemory::DEFAULT_SIZE))
{
  if (_instance)
    ProgError("ExtModule::ModuleServer::ModuleServer", "ext_module_server", __LINE__,
              "only one instance of ModuleServer allowed");
  _instance = this;
  connection->setKey(getConnectionKey(Protocol::CONNECTION_SUFFIX).c_str());
  // The client that started this program is the only peer it talks to.
  if (!inDebugMode())
    connection->setPeerPID(StringTools::toInt(getClientPid()));
}

ModuleServer::~ModuleServer()
{
  sharedMemory.reset();
  connection.reset();
  functions.clear();
  _instance = nullptr;
}

void ModuleServer::registerFunction(int id, Function function)
{
  the_log_object.logFormat(3, "register function (id %d)", id);
  if (id <= 0)
    ProgError("ExtModule::ModuleServer::registerFunction", "ext_module_server", __LINE__,
              "Function id should be positive");
  if (!functions.emplace(id, std::move(function)).second)
    ProgError("ExtModule::ModuleServer::registerFunction", "ext_module_server", __LINE__,
              "Function id is already registered");
}

void ModuleServer::onInit() {}

void ModuleServer::onQuit() {}

bool ModuleServer::exec(ModuleError* errorOut)
{
  ModuleError local;
  ModuleError* error = errorOut ? errorOut : &local;
  unsigned int timeout = getWaitConnectionOpenTimeout();
  if (inDebugMode())
  {
    the_log_object.log(2, "waiting for client connection... (timeout: infinite)");
    timeout = Connection::TIMEOUT_INFINITE;
  }
  else
  {
    the_log_object.logFormat(2, "waiting for client connection... (timeout: %u ms)", timeout);
  }
  if (!connection->waitForClient(timeout, error))
  {
    the_log_object.logFormat(1, "error on waiting for client connection: %s", error->getFullErrorText().c_str());
    return false;
  }
  the_log_object.log(2, "handshake");
  if (!doHandshake(error))
  {
    the_log_object.logFormat(1, "error on handshake: %s", error->getFullErrorText().c_str());
    closeConnection();
    return false;
  }
  bool handled;
  while ((handled = doRequestHandling(error)) && active)
  {}
  if (handled)
    return true;
  the_log_object.logFormat(1, "error in request handling: %s", error->getFullErrorText().c_str());
  // Gives the client time to read the error reply before the connection goes.
  OS::sleep(ERROR_CLOSE_DELAY_MS);
  closeConnection();
  return false;
}

bool ModuleServer::doHandshake(ModuleError* error)
{
  char type = 0;
  int id = 0;
  Data record;
  if (!receive(&type, &id, &record, getConnectionTimeout(), error))
  {
    the_log_object.log(1, "handshake error: cannot receive data");
    return false;
  }
  int clientPid = 0;
  unsigned int sharedMemorySize = 0;
  if (type != Protocol::MESSAGE_OK)
    error->set(ModuleError::ERROR_BAD_SIGNAL);
  if (type != Protocol::MESSAGE_OK || !checkClientData(record, &clientPid, &sharedMemorySize, error))
  {
    sendError(*error);
    return false;
  }
  if (sharedMemorySize != 0)
  {
    the_log_object.logFormat(2, "client pid: %d, shared memory size: %u", clientPid, sharedMemorySize);
    sharedMemory->setKey(getSharedMemoryKey(clientPid, Protocol::SHARED_MEMORY_SUFFIX).c_str());
    sharedMemory->setSize(sharedMemorySize);
    the_log_object.log(2, "attach to shared memory");
    if (!sharedMemory->attach())
    {
      error->set(ModuleError::ERROR_SHARED_MEMORY);
      sendError(*error);
      return false;
    }
  }
  else
  {
    the_log_object.logFormat(2, "client pid: %d", clientPid);
  }
  the_log_object.log(2, "init");
  onInit();
  if (!sendOk())
  {
    the_log_object.log(1, "handshake error: cannot send acknowledge");
    return false;
  }
  active = true;
  return true;
}

bool ModuleServer::checkClientData(Data& data, int* clientPid, unsigned int* sharedMemorySize, ModuleError* error)
{
  try
  {
    data.getString(); // the client's version text is not compared
    if (data.getUInt() != Connection::INTERNAL_PROTOCOL_VERSION)
    {
      the_log_object.log(1, "wrong internal version");
      error->set(ModuleError::ERROR_WRONG_MODULE_VERSION);
      return false;
    }
    if (data.getString() != getModuleName())
    {
      the_log_object.log(1, "wrong module name");
      error->set(ModuleError::ERROR_MODULE_LINK);
      return false;
    }
    if (data.getUInt() != getProtocolVersion())
    {
      the_log_object.log(1, "wrong protocol version");
      error->set(ModuleError::ERROR_WRONG_MODULE_VERSION);
      return false;
    }
    *clientPid = data.getInt();
    *sharedMemorySize = data.getUInt();
    return true;
  }
  catch (const DataError&)
  {
    error->set(ModuleError::ERROR_DATA);
    return false;
  }
}

bool ModuleServer::doRequestHandling(ModuleError* error)
{
  the_log_object.log(3, "waiting for next request... (timeout: infinite)");
  char type = 0;
  int id = 0;
  Data request;
  if (!receive(&type, &id, &request, Connection::TIMEOUT_INFINITE, error))
  {
    the_log_object.log(1, "receive data failed");
    return false;
  }
  if (type == Protocol::MESSAGE_FUNCTION)
    return callFunction(id, request, error);
  if (type == Protocol::MESSAGE_QUIT)
    return handleQuit();
  the_log_object.log(2, "bad request type");
  error->set(ModuleError::ERROR_BAD_SIGNAL);
  sendError(*error);
  return false;
}

bool ModuleServer::callFunction(int id, Data& request, ModuleError* error)
{
  const auto function = functions.find(id);
  if (function == functions.end())
  {
    the_log_object.logFormat(2, "bad request id (%d)", id);
    error->set(ModuleError::ERROR_BAD_SIGNAL);
    sendError(*error);
    return false;
  }
  Data reply;
  the_log_object.logFormat(3, "request %d begin", id);
  try
  {
    function->second(request, &reply);
  }
  catch (const ModuleException& exception)
  {
    error->set(exception);
    the_log_object.logFormat(1, "exception in request %d: %s", id, error->getFullErrorText().c_str());
    sendError(*error);
    return false;
  }
  catch (const std::bad_alloc&)
  {
    error->set(ModuleError::ERROR_OUT_OF_MEMORY);
    the_log_object.logFormat(1, "bad alloc in request %d", id);
    sendError(*error);
    return false;
  }
  the_log_object.logFormat(3, "request %d end", id);
  if (!connection->sendData(Protocol::MESSAGE_OK, 0, reply, getConnectionTimeout(), error))
  {
    the_log_object.log(1, "send data failed");
    return false;
  }
  return true;
}

bool ModuleServer::handleQuit()
{
  the_log_object.log(2, "received quit signal");
  onQuit();
  active = false;
  sharedMemory->release();
  the_log_object.log(3, "confirm quit signal");
  if (sendOk())
  {
    the_log_object.log(3, "wait until client closes connection...");
    the_log_object.suppressLogging(true);
    char type = 0;
    int id = 0;
    Data ignored;
    ModuleError closed;
    const bool received = receive(&type, &id, &ignored, Connection::TIMEOUT_INFINITE, &closed);
    the_log_object.suppressLogging(false);
    the_log_object.log(2, received ? "bad signal from client" : "connection closed by client");
  }
  the_log_object.suppressLogging(false);
  the_log_object.log(2, "ok finished");
  return true;
}

bool ModuleServer::sendOk(const Data& reply)
{
  ModuleError error;
  return connection->sendData(Protocol::MESSAGE_OK, 0, reply, getConnectionTimeout(), &error);
}

bool ModuleServer::sendOk()
{
  return sendOk(Data());
}

void ModuleServer::sendError(const ModuleError& error)
{
  Data payload;
  if (error.getErrorCode() == ModuleError::ERROR_USER_EXCEPTION)
  {
    payload.addInt(error.getUserErrorCode());
    payload.addString(error.getUserErrorText());
  }
  ModuleError ignored;
  connection->sendData(Protocol::MESSAGE_ERROR, error.getErrorCode(), payload, getConnectionTimeout(), &ignored);
}

bool ModuleServer::receive(char* type, int* id, Data* data, unsigned int timeout, ModuleError* error)
{
  return connection->receiveData(type, id, data, timeout, error);
}

void ModuleServer::closeConnection()
{
  sharedMemory->release();
  connection->closeConnection();
  active = false;
  the_log_object.log(2, "connection closed");
}

void* ModuleServer::getSharedMemoryDataPointer() const
{
  return sharedMemory->getDataPointer();
}

bool ModuleServer::writeToSharedMemory(const void* source, unsigned int count, unsigned int offset)
{
  return sharedMemory->write(source, count, offset);
}

bool ModuleServer::readFromSharedMemory(void* target, unsigned int count, unsigned int offset) const
{
  return sharedMemory->read(target, count, offset);
}

} // namespace ExtModule
