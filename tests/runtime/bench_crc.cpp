// CRC key speed, each form timed against zlib's crc32() over the same bytes in the same
// run ("vs_zlib": above 1 faster than zlib): short names (command, label and path keys,
// by length) and 1 MiB buffers (whole files).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "bench_paired.h"
#include "runtime/runtime.h"

namespace {

std::vector<unsigned char> makeBuffer(size_t size) {
  std::vector<unsigned char> data(size);
  uint32_t seed = 1;
  for (auto& b : data) {
    seed = seed * 214013 + 2531011;
    b = static_cast<unsigned char>(seed >> 16);
  }
  return data;
}

// Short lengths are timed over many calls at a time, so the clock's cost stays out.
template <class Hash>
void pairedWithZlib(benchmark::State& state, Hash hash) {
  const size_t size = static_cast<size_t>(state.range(0));
  auto data = makeBuffer(size);
  const int calls = size >= 4096 ? 1 : int(65536 / (size + 16));
  const unsigned n = unsigned(size);
  if (!std::is_same_v<decltype(hash(data.data(), n)), uint64_t> &&
      uint32_t(hash(data.data(), n)) != uint32_t(crc32(0, data.data(), n)))
    return state.SkipWithError("result differs from zlib's");
  runPaired(
      state, "vs_zlib",
      [&] {
        for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(crc32(0, data.data(), n));
      },
      [&] {
        for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(hash(data.data(), n));
      });
  state.SetBytesProcessed(int64_t(state.iterations()) * calls * int64_t(size));
}

void BM_Crc32(benchmark::State& state) {
  pairedWithZlib(state, [](const unsigned char* p, unsigned n) { return crc32_hash2(p, n); });
}
void BM_Crc64(benchmark::State& state) {
  pairedWithZlib(state, [](const unsigned char* p, unsigned n) { return crc64_hash2(p, n); });
}

}  // namespace

BENCHMARK(BM_Crc32)->Arg(6)->Arg(28)->Arg(64)->Arg(256)->Arg(512)->Arg(4096)->Arg(1 << 20)->UseManualTime();
BENCHMARK(BM_Crc64)->Arg(6)->Arg(28)->Arg(64)->Arg(256)->Arg(512)->Arg(4096)->Arg(1 << 20)->UseManualTime();
BENCHMARK_MAIN();
