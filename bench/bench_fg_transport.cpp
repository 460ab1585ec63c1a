// The grabber client's transport against its anchors, in the same run: a
// remote call with an 8-byte result against a bare socketpair ping-pong of the
// same bytes, and the retrieval of a 1392 x 1040 16-bit image through a
// transfer memory of one 8-bit image (two pieces) against one memcpy of its
// bytes. The counter "vs_anchor" is the transport's time over the anchor's.
#include "KybGrabber.h"
#include "fg_client.h"
#include "fg_client_connections.h"
#include "fg_server.h"

#include "image.h"
#include "kyb_camera_type.h"
#include "kyb_error.h"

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

namespace Kyb
{
// The grabber's initialisation state, which the hardware initialisation stores.
class GrabberTestAccess
{
public:
  static void initialize(Grabber* grabber, std::uint32_t width, std::uint32_t height, std::uint32_t bpp)
  {
    grabber->m_initialized = true;
    grabber->m_cameras = {{0, 0}};
    grabber->m_imageWidth = width;
    grabber->m_imageHeight = height;
    grabber->m_bitsPerPixel = bpp;
  }
};
} // namespace Kyb

namespace
{
using ChannelBench::secondsPerIteration;
using ChannelBench::setRatio;
constexpr std::uint32_t WIDTH = 1392;
constexpr std::uint32_t HEIGHT = 1040;

double socketPairSeconds = 0; // per round trip
double memcpySeconds = 0;     // per image

// The stand-in on a thread of this process in a private channel directory,
// and a grabber connected to it.
class Channel
{
public:
  Channel() : server("")
  {
    char directory[] = "/tmp/fgbench-XXXXXX";
    if (!::mkdtemp(directory))
      std::abort();
    channelDirectory = directory;
    ::setenv("XDG_RUNTIME_DIR", directory, 1);
    serving = std::thread([this] {
      std::string error;
      server.run(&error);
    });
    grabber = std::make_unique<Kyb::Grabber>(QString());
    Kyb::CameraType camera;
    camera.setWidth(WIDTH);
    camera.setHeight(HEIGHT);
    Kyb::ErrorLog log;
    if (!grabber->getClientObject()->startServer(ExtModule::ModuleClientBase::START_AUTO, camera, &log))
      std::abort();
    Kyb::GrabberTestAccess::initialize(grabber.get(), WIDTH, HEIGHT, 12);
  }
  ~Channel()
  {
    grabber.reset();
    serving.join();
    std::system(("rm -rf " + channelDirectory).c_str());
  }

  std::unique_ptr<Kyb::Grabber> grabber;

private:
  std::string channelDirectory;
  FGStandIn::Server server;
  std::thread serving;
};

void BM_SocketPairPingPong(benchmark::State& state)
{
  socketPairSeconds = ChannelBench::socketPairPingPong(state, 8, 16);
}
BENCHMARK(BM_SocketPairPingPong)->UseRealTime();

void BM_RemoteCallRoundTrip(benchmark::State& state)
{
  Channel channel;
  Kyb::FGClient::CommandConnection* command = channel.grabber->getCommandConnection();
  char result[8];
  int code = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
    if (!command->callServer(32, {}, result, &code))
      state.SkipWithError("remote call failed");
  setRatio(state, secondsPerIteration(state, std::chrono::steady_clock::now() - begin), socketPairSeconds);
}
BENCHMARK(BM_RemoteCallRoundTrip)->UseRealTime();

void BM_MemcpyImage(benchmark::State& state)
{
  std::vector<char> source(std::size_t(WIDTH) * HEIGHT * 2, 1);
  std::vector<char> target(source.size());
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
  }
  memcpySeconds = secondsPerIteration(state, std::chrono::steady_clock::now() - begin);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(source.size()));
}
BENCHMARK(BM_MemcpyImage)->UseRealTime();

void BM_GetImage16(benchmark::State& state)
{
  Channel channel;
  Kyb::ErrorLog log;
  if (!channel.grabber->allocateBuffer(0, WIDTH, HEIGHT, 12, 1, &log) ||
      !channel.grabber->snapBuffer(0, {0, 0}, false, &log, false))
    std::abort();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    std::unique_ptr<Kyb::Image> image(channel.grabber->getImage(0, QString(), &log));
    if (!image)
      state.SkipWithError("image retrieval failed");
  }
  setRatio(state, secondsPerIteration(state, std::chrono::steady_clock::now() - begin), memcpySeconds);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(WIDTH) * HEIGHT * 2);
}
BENCHMARK(BM_GetImage16)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
