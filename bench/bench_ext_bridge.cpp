// The external-module channel against its anchors, measured in the same run:
// a small remote call against a bare socketpair ping-pong of the same frame
// size, and a 64 MiB transfer through the shared block (written by the client,
// read out by the module on request) against one bare memcpy of 64 MiB. The
// counter "vs_anchor" is the channel's time per operation over the anchor's.
#include "ext_connection.h"
#include "ext_data.h"
#include "ext_module_client.h"
#include "ext_module_error.h"
#include "ext_module_protocol.h"
#include "ext_module_server.h"
#include "ext_os.h"

#include "channel_bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ExtModule;

namespace
{
using ChannelBench::secondsPerIteration;
using ChannelBench::setRatio;

constexpr unsigned int BLOCK_SIZE = 64u << 20;
constexpr int FUNCTION_ECHO = 1;
constexpr int FUNCTION_READ_BLOCK = 2;
constexpr size_t SMALL_FRAME = 17; // 'F', id, size and one tagged uint

double socketPairSeconds = 0; // per round trip
double memcpySeconds = 0;     // per 64 MiB

// A module served on a thread of this process; the client finds it as a module
// started by hand.
class Channel
{
public:
  Channel() : name("Bench" + std::to_string(::getpid())), block(BLOCK_SIZE)
  {
    server = std::make_unique<ModuleServer>(name.c_str(), 1, nullptr);
    server->registerFunction(FUNCTION_ECHO, [](Data& request, Data* reply) { reply->addUInt(request.getUInt()); });
    server->registerFunction(FUNCTION_READ_BLOCK, [this](Data&, Data*) {
      ModuleServer::getInstance()->readFromSharedMemory(block.data(), BLOCK_SIZE, 0);
    });
    serving = std::thread([this] {
      ModuleError error;
      server->exec(&error);
    });
    client = std::make_unique<Client>(name.c_str());
    client->setManualStartTimeout(20000);
    ModuleError error;
    if (!client->start("none", "/nonexistent", ModuleClientBase::START_MANUAL, &error))
      std::abort();
  }
  ~Channel()
  {
    client->stop();
    serving.join();
    OS::unlink(Protocol::logFileName(server->getConnectionKey(""), "-S.log").c_str());
  }

  bool call(int id, const Data& request, Data* reply)
  {
    ModuleError error;
    return client->call(id, request, reply, &error);
  }
  bool writeBlock(const void* source) { return client->write(source, BLOCK_SIZE); }

private:
  class Client : public ModuleClient
  {
  public:
    explicit Client(const char* name) : ModuleClient(name, 1, BLOCK_SIZE) {}
    bool call(int id, const Data& request, Data* reply, ModuleError* error)
    {
      return remoteCall(id, request, reply, error);
    }
    bool write(const void* source, unsigned int count) { return writeToSharedMemory(source, count, 0); }
  };

  std::string name;
  std::vector<unsigned char> block;
  std::unique_ptr<ModuleServer> server;
  std::thread serving;
  std::unique_ptr<Client> client;
};

Channel& channel()
{
  static Channel instance;
  return instance;
}

void socketPairPingPong(benchmark::State& state)
{
  socketPairSeconds = ChannelBench::socketPairPingPong(state, SMALL_FRAME, SMALL_FRAME);
}
BENCHMARK(socketPairPingPong)->UseRealTime();

void remoteCallRoundTrip(benchmark::State& state)
{
  Channel& bridge = channel();
  Data request;
  request.addUInt(7);
  Data reply;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    if (!bridge.call(FUNCTION_ECHO, request, &reply))
      state.SkipWithError("remote call failed");
  }
  setRatio(state, secondsPerIteration(state, std::chrono::steady_clock::now() - begin), socketPairSeconds);
}
BENCHMARK(remoteCallRoundTrip)->UseRealTime();

void bareMemcpy(benchmark::State& state)
{
  std::vector<unsigned char> source(BLOCK_SIZE, 1), target(BLOCK_SIZE);
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    std::memcpy(target.data(), source.data(), BLOCK_SIZE);
    benchmark::ClobberMemory();
  }
  memcpySeconds = secondsPerIteration(state, std::chrono::steady_clock::now() - begin);
  state.SetBytesProcessed(int64_t(state.iterations()) * BLOCK_SIZE);
}
BENCHMARK(bareMemcpy)->UseRealTime()->Unit(benchmark::kMillisecond);

void sharedMemoryTransfer(benchmark::State& state)
{
  Channel& bridge = channel();
  std::vector<unsigned char> source(BLOCK_SIZE, 2);
  Data reply;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    if (!bridge.writeBlock(source.data()) || !bridge.call(FUNCTION_READ_BLOCK, Data(), &reply))
      state.SkipWithError("shared-memory transfer failed");
  }
  setRatio(state, secondsPerIteration(state, std::chrono::steady_clock::now() - begin), memcpySeconds);
  state.SetBytesProcessed(int64_t(state.iterations()) * BLOCK_SIZE);
}
BENCHMARK(sharedMemoryTransfer)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
