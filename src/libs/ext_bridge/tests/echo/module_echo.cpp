// A module program for the tests: serves typed echo, errors, shared-memory work,
// a crash and a hang. Name, protocol version and connection wait come from
// EXT_ECHO_NAME, EXT_ECHO_VERSION and EXT_ECHO_WAIT_MS, so that tests running at
// the same time use names of their own.
#include "echo_functions.h"

#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_server.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace ExtModule;

namespace
{

std::string environmentText(const char* name, const char* fallback)
{
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

void echo(Data& request, Data* reply)
{
  const int number = request.getInt();
  const std::string text = request.getString();
  std::vector<double> values;
  request.getDoubleVector(&values);
  std::vector<std::string> texts;
  request.getStringVector(&texts);
  const bool flag = request.getBool();
  reply->addInt(number + 1);
  reply->addString(text + "!");
  std::reverse(values.begin(), values.end());
  reply->addDoubleVector(values);
  reply->addStringVector(texts);
  reply->addBool(!flag);
}

// Sums the bytes of a range of the shared block and inverts them in place.
void sumSharedMemory(Data& request, Data* reply)
{
  const unsigned int offset = request.getUInt();
  const unsigned int count = request.getUInt();
  ModuleServer* server = ModuleServer::getInstance();
  std::vector<unsigned char> bytes(count);
  if (!server->readFromSharedMemory(bytes.data(), count, offset))
    throw UserException(1, "range outside the shared block");
  uint64_t sum = 0;
  for (unsigned char& byte : bytes)
  {
    sum += byte;
    byte = static_cast<unsigned char>(~byte);
  }
  server->writeToSharedMemory(bytes.data(), count, offset);
  reply->addUInt64(sum);
}

} // namespace

int main(int argc, char** argv)
{
  const std::string name = environmentText("EXT_ECHO_NAME", "Echo");
  const unsigned int version = unsigned(std::atoi(environmentText("EXT_ECHO_VERSION", "1").c_str()));
  ModuleServer server(name.c_str(), version, argc > 1 ? argv[1] : nullptr);
  server.setWaitConnectionOpenTimeout(unsigned(std::atoi(environmentText("EXT_ECHO_WAIT_MS", "60000").c_str())));

  server.registerFunction(EchoFunction::ECHO, echo);
  server.registerFunction(EchoFunction::USER_ERROR, [](Data&, Data*) { throw UserException(7, "no model"); });
  server.registerFunction(EchoFunction::DATA_ERROR, [](Data& request, Data*) { request.getString(); });
  server.registerFunction(EchoFunction::SHARED_SUM, sumSharedMemory);
  server.registerFunction(EchoFunction::DIE, [](Data&, Data*) { _exit(3); });
  server.registerFunction(EchoFunction::HANG, [](Data&, Data*) {
    for (;;)
      pause();
  });
  server.registerFunction(EchoFunction::ENVIRONMENT, [](Data&, Data* reply) {
    reply->addInt(int(getpid()));
    reply->addString(environmentText("PATH", ""));
    reply->addString(environmentText("LD_LIBRARY_PATH", ""));
  });
  server.registerFunction(EchoFunction::BYTES, [](Data& request, Data* reply) {
    std::vector<unsigned char> bytes(request.getUInt());
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<unsigned char>(i * 7);
    reply->addByteVector(bytes);
  });

  ModuleError error;
  return server.exec(&error) ? 0 : 10 + error.getErrorCode() % 100;
}
