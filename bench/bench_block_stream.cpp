// Block stream writing and reading of 256 MiB in large vector blocks against
// plain fwrite/fread of the same bytes, in the same run and on the same file.
// The argument is the block size.
#include "io_istream.h"
#include "io_ostream.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <fstream>
#include <vector>

namespace
{
constexpr std::uint32_t TOTAL_SIZE = 256u << 20;
constexpr std::uint32_t MAX_BLOCK_SIZE = 64u << 20;

const std::vector<char>& vectorData()
{
  static const std::vector<char> data = [] {
    std::vector<char> bytes(MAX_BLOCK_SIZE);
    for (std::uint32_t i = 0; i < MAX_BLOCK_SIZE; ++i)
      bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    return bytes;
  }();
  return data;
}

QString benchFile()
{
  return QDir::temp().filePath(QStringLiteral("bench_block_stream_%1.kyb").arg(QCoreApplication::applicationPid()));
}

std::string benchPath()
{
  return QFile::encodeName(benchFile()).toStdString();
}

std::uint32_t blockSize(const benchmark::State& state)
{
  return std::uint32_t(state.range(0));
}

void writeBlockStream(std::uint32_t size)
{
  std::ofstream file(benchPath(), std::ios::binary | std::ios::trunc);
  Kyb::IO::OutStream writer(&file, QStringLiteral("BENCH"), 1);
  for (std::uint32_t written = 0; written < TOTAL_SIZE; written += size)
  {
    writer.beginBlock(size, 1);
    writer.writeData(vectorData().data(), size);
    writer.endBlock();
  }
  writer.close();
}

void BM_BlockChecksum(benchmark::State& state)
{
  for (auto _ : state)
  {
    Kyb::IO::BlockChecksum checksum;
    checksum.add(vectorData().data(), blockSize(state));
    benchmark::DoNotOptimize(checksum.value());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_WriteBlockStream(benchmark::State& state)
{
  for (auto _ : state)
    writeBlockStream(blockSize(state));
  state.SetBytesProcessed(state.iterations() * std::int64_t(TOTAL_SIZE));
}

void BM_WritePlain(benchmark::State& state)
{
  const std::uint32_t size = blockSize(state);
  for (auto _ : state)
  {
    std::FILE* file = std::fopen(benchPath().c_str(), "wb");
    char header[72] = {};
    std::fwrite(header, 1, sizeof header, file);
    for (std::uint32_t written = 0; written < TOTAL_SIZE; written += size)
    {
      char blockHeader[8] = {};
      std::fwrite(blockHeader, 1, sizeof blockHeader, file);
      std::fwrite(vectorData().data(), 1, size, file);
      std::fwrite(blockHeader, 1, 2, file);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(TOTAL_SIZE));
}

void BM_ReadBlockStream(benchmark::State& state)
{
  const std::uint32_t size = blockSize(state);
  writeBlockStream(size);
  std::vector<char> destination(size);
  for (auto _ : state)
  {
    std::ifstream file(benchPath(), std::ios::binary);
    Kyb::IO::InStream reader(&file);
    for (std::uint32_t read = 0; read < TOTAL_SIZE; read += size)
    {
      reader.openBlock();
      reader.readData(destination.data(), reader.getBlockSize());
      reader.closeBlock();
    }
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(TOTAL_SIZE));
}

void BM_ReadPlain(benchmark::State& state)
{
  const std::uint32_t size = blockSize(state);
  writeBlockStream(size);
  std::vector<char> destination(size);
  for (auto _ : state)
  {
    std::FILE* file = std::fopen(benchPath().c_str(), "rb");
    char header[72];
    benchmark::DoNotOptimize(std::fread(header, 1, sizeof header, file));
    for (std::uint32_t read = 0; read < TOTAL_SIZE; read += size)
    {
      char blockHeader[8];
      benchmark::DoNotOptimize(std::fread(blockHeader, 1, sizeof blockHeader, file));
      benchmark::DoNotOptimize(std::fread(destination.data(), 1, size, file));
      benchmark::DoNotOptimize(std::fread(blockHeader, 1, 2, file));
    }
    std::fclose(file);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(TOTAL_SIZE));
}

void blockSizes(benchmark::internal::Benchmark* benchmark)
{
  benchmark->Arg(256 << 10)->Arg(4 << 20)->Arg(MAX_BLOCK_SIZE)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_BlockChecksum)->Arg(256 << 10)->Arg(4 << 20);
BENCHMARK(BM_WritePlain)->Apply(blockSizes);
BENCHMARK(BM_WriteBlockStream)->Apply(blockSizes);
BENCHMARK(BM_ReadPlain)->Apply(blockSizes);
BENCHMARK(BM_ReadBlockStream)->Apply(blockSizes);
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(benchFile());
  return 0;
}
