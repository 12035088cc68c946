// CRC key speed: short names (the common case: command, label and path keys) and 1 MiB
// buffers (whole files).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "runtime/runtime.h"

namespace {

const char* const kKeys[] = {"print", "script/0.txt", "image/bg/room_evening_01.png", "s_flag"};

void BM_Crc32ShortKey(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    for (const char* k : kKeys) benchmark::DoNotOptimize(crc32_hash(k));
    bytes += 5 + 12 + 28 + 6;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4);
  state.SetBytesProcessed(int64_t(bytes));
}

void BM_Crc64ShortKey(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    for (const char* k : kKeys) benchmark::DoNotOptimize(crc64_hash(k));
    bytes += 5 + 12 + 28 + 6;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 4);
  state.SetBytesProcessed(int64_t(bytes));
}

std::vector<unsigned char> makeBuffer() {
  std::vector<unsigned char> data(1 << 20);
  uint32_t seed = 1;
  for (auto& b : data) {
    seed = seed * 214013 + 2531011;
    b = static_cast<unsigned char>(seed >> 16);
  }
  return data;
}

void BM_Crc32OneMiB(benchmark::State& state) {
  auto data = makeBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc32_hash2(data.data(), unsigned(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_Crc64OneMiB(benchmark::State& state) {
  auto data = makeBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(crc64_hash2(data.data(), unsigned(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

BENCHMARK(BM_Crc32ShortKey);
BENCHMARK(BM_Crc64ShortKey);
BENCHMARK(BM_Crc32OneMiB);
BENCHMARK(BM_Crc64OneMiB);
BENCHMARK_MAIN();
