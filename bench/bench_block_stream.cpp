// Block stream writing and reading of large vector blocks against plain
// fwrite/fread of the same bytes, in the same run and on the same file.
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
constexpr std::uint32_t BLOCK_SIZE = 4u << 20;
constexpr int BLOCK_COUNT = 64; // 256 MiB in all

const std::vector<char>& vectorData()
{
  static const std::vector<char> data = [] {
    std::vector<char> bytes(BLOCK_SIZE);
    for (std::uint32_t i = 0; i < BLOCK_SIZE; ++i)
      bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    return bytes;
  }();
  return data;
}

QString benchFile()
{
  return QDir::temp().filePath(QStringLiteral("bench_block_stream_%1.kyb").arg(QCoreApplication::applicationPid()));
}

std::string benchPath() { return QFile::encodeName(benchFile()).toStdString(); }

void writeBlockStream()
{
  std::ofstream file(benchPath(), std::ios::binary | std::ios::trunc);
  Kyb::IO::OutStream writer(&file, QStringLiteral("BENCH"), 1);
  for (int block = 0; block < BLOCK_COUNT; ++block)
  {
    writer.beginBlock(BLOCK_SIZE, 1);
    writer.writeData(vectorData().data(), BLOCK_SIZE);
    writer.endBlock();
  }
  writer.close();
}

void BM_WriteBlockStream(benchmark::State& state)
{
  for (auto _ : state)
    writeBlockStream();
  state.SetBytesProcessed(state.iterations() * std::int64_t(BLOCK_SIZE) * BLOCK_COUNT);
}

void BM_WritePlain(benchmark::State& state)
{
  for (auto _ : state)
  {
    std::FILE* file = std::fopen(benchPath().c_str(), "wb");
    char header[72] = {};
    std::fwrite(header, 1, sizeof header, file);
    for (int block = 0; block < BLOCK_COUNT; ++block)
    {
      char blockHeader[8] = {};
      std::fwrite(blockHeader, 1, sizeof blockHeader, file);
      std::fwrite(vectorData().data(), 1, BLOCK_SIZE, file);
      std::fwrite(blockHeader, 1, 2, file);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(BLOCK_SIZE) * BLOCK_COUNT);
}

void BM_ReadBlockStream(benchmark::State& state)
{
  writeBlockStream();
  std::vector<char> destination(BLOCK_SIZE);
  for (auto _ : state)
  {
    std::ifstream file(benchPath(), std::ios::binary);
    Kyb::IO::InStream reader(&file);
    for (int block = 0; block < BLOCK_COUNT; ++block)
    {
      reader.openBlock();
      reader.readData(destination.data(), reader.getBlockSize());
      reader.closeBlock();
    }
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(BLOCK_SIZE) * BLOCK_COUNT);
}

void BM_ReadPlain(benchmark::State& state)
{
  writeBlockStream();
  std::vector<char> destination(BLOCK_SIZE);
  for (auto _ : state)
  {
    std::FILE* file = std::fopen(benchPath().c_str(), "rb");
    char header[72];
    benchmark::DoNotOptimize(std::fread(header, 1, sizeof header, file));
    for (int block = 0; block < BLOCK_COUNT; ++block)
    {
      char blockHeader[8];
      benchmark::DoNotOptimize(std::fread(blockHeader, 1, sizeof blockHeader, file));
      benchmark::DoNotOptimize(std::fread(destination.data(), 1, BLOCK_SIZE, file));
      benchmark::DoNotOptimize(std::fread(blockHeader, 1, 2, file));
    }
    std::fclose(file);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(BLOCK_SIZE) * BLOCK_COUNT);
}

BENCHMARK(BM_WritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBlockStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBlockStream)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(benchFile());
  return 0;
}
