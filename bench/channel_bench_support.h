#pragma once
// Anchors shared by the channel benchmarks: wall time per iteration, the ratio
// counter "vs_anchor", and a bare socketpair ping-pong of a given frame size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ChannelBench
{
inline double secondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration total)
{
  return std::chrono::duration<double>(total).count() / double(state.iterations());
}

inline void setRatio(benchmark::State& state, double seconds, double anchor)
{
  if (anchor > 0)
    state.counters["vs_anchor"] = seconds / anchor;
}

// Sends a request of requestSize bytes and waits for a reply of replySize
// bytes per iteration; returns the seconds per round trip.
inline double socketPairPingPong(benchmark::State& state, std::size_t requestSize, std::size_t replySize)
{
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
  {
    state.SkipWithError("socketpair failed");
    return 0;
  }
  std::thread echo([peer = ends[1], requestSize, replySize] {
    std::vector<char> request(requestSize), reply(replySize);
    while (::recv(peer, request.data(), requestSize, MSG_WAITALL) == ssize_t(requestSize))
      ::send(peer, reply.data(), replySize, 0);
  });
  std::vector<char> request(requestSize, 'F'), reply(replySize);
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state)
  {
    ::send(ends[0], request.data(), requestSize, 0);
    benchmark::DoNotOptimize(::recv(ends[0], reply.data(), replySize, MSG_WAITALL));
  }
  const double seconds = secondsPerIteration(state, std::chrono::steady_clock::now() - begin);
  ::shutdown(ends[0], SHUT_RDWR);
  echo.join();
  ::close(ends[0]);
  ::close(ends[1]);
  return seconds;
}
} // namespace ChannelBench
