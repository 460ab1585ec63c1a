// Sends arbitrary bytes over a real connection and receives them as frames,
// then reads each payload as an error reply would be read. A damaged header
// or a size field that promises more than arrives must end as a failed
// receive, never as a crash, a hang or an allocation driven by the size field.
#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_error.h"
#include "ext_module_log.h"
#include "ext_os.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

using namespace ExtModule;

namespace
{

constexpr unsigned int MAX_FRAME = 1u << 20;

std::string fuzzKey()
{
  return "ZUV-Module-Fuzz-" + StringTools::number(OS::getPID()) + "-LINK1";
}

bool connectPair(Connection* server, Connection* client)
{
  bool waited = false;
  std::thread waiting([&] {
    ModuleError error;
    waited = server->waitForClient(10000, &error);
  });
  // Single attempts without the 50 ms pause of the retrying connect: the server
  // listens within microseconds.
  ModuleError error;
  bool connected = false;
  for (int attempt = 0; attempt < 1000000 && !connected; ++attempt)
  {
    connected = client->connectToServer(&error);
    if (!connected)
      std::this_thread::yield();
  }
  waiting.join();
  return waited && connected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  static const std::string key = fuzzKey();
  Connection server(key.c_str());
  Connection client(key.c_str());
  server.setMaxFrameSize(MAX_FRAME);
  if (!connectPair(&server, &client))
    return 0;
  // The sender closes after the bytes: a frame cut short meets the end of the stream.
  std::thread sending([&] {
    ModuleError error;
    client.write(bytes, unsigned(size), 10000, &error);
    client.closeConnection();
  });
  char type = 0;
  int id = 0;
  Data payload;
  ModuleError error;
  while (server.receiveData(&type, &id, &payload, 10000, &error))
  {
    try
    {
      payload.getInt();
      payload.getString();
    }
    catch (const DataError&)
    {}
    payload.clear();
  }
  sending.join();
  return 0;
}
