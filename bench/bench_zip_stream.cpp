// Compressed streams against plain zlib at the same level on the same data:
// the stream layers (chunking, std::streambuf) should cost little on top.

#include "kyb_zip_stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr size_t DATA_SIZE = 8 << 20;

// Mesh-like data: float coordinates with noise, which compresses moderately.
const std::string& sampleData()
{
  static const std::string data = [] {
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::string bytes(DATA_SIZE, '\0');
    for (size_t at = 0; at + sizeof(float) <= bytes.size(); at += sizeof(float))
    {
      const float value = float(at % 4096) * 0.25f + noise(random);
      std::memcpy(&bytes[at], &value, sizeof(float));
    }
    return bytes;
  }();
  return data;
}

// Counts what it is given and keeps nothing, so that only compression is timed.
class NullBuffer : public std::streambuf
{
protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

std::string zipped(const std::string& data)
{
  std::ostringstream out;
  Kyb::ZipOutStream zip(&out, 1);
  zip.write(data.data(), std::streamsize(data.size()));
  zip.finish();
  return out.str();
}

// The zlib stream inside a compressed stream: its chunk bytes without the lengths.
std::string chunkPayload(const std::string& stream)
{
  constexpr size_t HEADER_SIZE = 104;
  std::string payload;
  for (size_t at = HEADER_SIZE; at + 2 <= stream.size();)
  {
    const size_t length = uint8_t(stream[at]) | size_t(uint8_t(stream[at + 1])) << 8;
    payload.append(stream, at + 2, length);
    at += 2 + length;
    if (length == 0)
      break;
  }
  return payload;
}

void BM_ZipOutStream(benchmark::State& state)
{
  const std::string& data = sampleData();
  for (auto _ : state)
  {
    NullBuffer sink;
    std::ostream target(&sink);
    Kyb::ZipOutStream zip(&target, 1);
    zip.write(data.data(), std::streamsize(data.size()));
    zip.finish();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// The same level and window as the stream, into a reused 8192-byte area.
void BM_PlainDeflate(benchmark::State& state)
{
  const std::string& data = sampleData();
  unsigned char area[8192];
  for (auto _ : state)
  {
    z_stream stream{};
    deflateInit(&stream, 1);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    int answer = Z_OK;
    while (answer != Z_STREAM_END)
    {
      stream.next_out = area;
      stream.avail_out = sizeof(area);
      answer = deflate(&stream, Z_FINISH);
      benchmark::DoNotOptimize(area[0]);
    }
    deflateEnd(&stream);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_ZipInStream(benchmark::State& state)
{
  const std::string stream = zipped(sampleData());
  std::vector<char> out(1 << 16);
  for (auto _ : state)
  {
    std::istringstream source(stream);
    Kyb::ZipInStream zip(&source, 1);
    while (zip.read(out.data(), std::streamsize(out.size())) || zip.gcount() > 0)
      benchmark::DoNotOptimize(out[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sampleData().size()));
}

// Inflates the very zlib stream that BM_ZipInStream reads.
void BM_PlainInflate(benchmark::State& state)
{
  const std::string deflated = chunkPayload(zipped(sampleData()));
  std::vector<unsigned char> out(1 << 16);
  for (auto _ : state)
  {
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = uInt(deflated.size());
    int answer = Z_OK;
    while (answer == Z_OK)
    {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      answer = inflate(&stream, Z_SYNC_FLUSH);
      benchmark::DoNotOptimize(out[0]);
    }
    inflateEnd(&stream);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sampleData().size()));
}
} // namespace

BENCHMARK(BM_ZipOutStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipInStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
