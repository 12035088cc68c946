// TLG5 and TLG6 decode and encode of a 1920x1080 photo-like ARGB picture, next to libpng
// decoding and encoding the same pixels.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "images/image.h"
#include "images/tlg_kernels.h"
#include "images/tlg_stream.h"
#include "runtime/cpu.h"

namespace {
constexpr int kWidth = 1920, kHeight = 1080;

// Smooth gradients and shading plus noise; alpha opaque with a soft-edged hole. Picture 0
// has independent noise of sigma 2.5 in each channel (harsh), picture 1 luminance noise of
// sigma 1.5 shared by the channels (closer to a developed photo).
const std::vector<uint32_t>& picture(int kind) {
  // Each kind's picture is built once, on first use, and kept for the whole run, so the encoders
  // and checkDecoded always see the same pixels; kind must be 0 or 1.
  static std::vector<uint32_t> pictures[2];
  std::vector<uint32_t>& pixels = pictures[kind];
  if (pixels.empty()) {
    std::vector<uint32_t> p(size_t(kWidth) * kHeight);
    // Both kinds use the same seed and shading; kind 0 draws four noise values per pixel and kind
    // 1 only uses one, so the noise itself differs.
    std::mt19937 rng(1234);
    std::normal_distribution<float> noise(0.0f, kind ? 1.5f : 2.5f);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        float fx = float(x) / kWidth, fy = float(y) / kHeight;
        float shade = 0.5f + 0.5f * std::sin(fx * 6.0f + fy * 2.0f) * std::cos(fy * 4.0f);
        // Drawn for every pixel. Kind 1 adds this one value to all three channels; kind 0 draws
        // fresh noise for each channel instead.
        float shared = noise(rng);
        auto channel = [&](float base) {
          // int() truncates toward zero and the clamp keeps 0..255. For example, base 0.2 with
          // noise +1.3 gives int(51 + 1.3) = 52.
          int v = int(base * 255.0f + (kind ? shared : noise(rng)));
          return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        uint32_t r = channel(0.2f + 0.6f * fx * shade), g = channel(0.3f + 0.5f * shade * fy),
                 b = channel(0.6f - 0.4f * fx + 0.2f * shade);
        // Distance is measured in normalized coordinates, so the hole is an ellipse in pixels:
        // radius 0.1 is 192 pixels across and 108 pixels down.
        float d = std::hypot(fx - 0.7f, fy - 0.4f);
        // Alpha is 0 inside the hole and ramps linearly to 255 at d = 0.15. For example, d = 0.125
        // gives 0.5 * 255 = 127.5, which truncates to 127.
        uint32_t a = d < 0.1f ? 0 : d < 0.15f ? uint32_t((d - 0.1f) / 0.05f * 255.0f) : 255;
        p[size_t(y) * kWidth + x] = a << 24 | r << 16 | g << 8 | b;
      }
    pixels = std::move(p);
  }
  return pixels;
}

std::vector<uint8_t> encodeTlg(bool tlg6, int kind) {
  const auto& px = picture(kind);
  std::vector<const uint8_t*> rows(kHeight);
  // Rows point straight into the cached picture; each is 1920 * 4 bytes.
  for (int y = 0; y < kHeight; ++y) rows[y] = reinterpret_cast<const uint8_t*>(px.data() + size_t(y) * kWidth);
  TlgRowTable table{kWidth, kHeight, rows.data(), 7};
  // Room for the raw pixels, 8,294,400 bytes, plus 256.
  MemoryWriter writer(size_t(kWidth) * kHeight * 4 + 256);
  if (tlg6) SaveTLG6(&table, &writer);
  else writeTlg5(&table, &writer);
  // Only the bytes up to the writer's position are copied out.
  return std::vector<uint8_t>(writer.data, writer.data + writer.position);
}

const std::vector<uint8_t>& tlgFile(bool tlg6, int kind) {
  static std::vector<uint8_t> files[2][2];
  // An empty vector means that format and kind have not been encoded yet. The decode benchmarks
  // call this before their timed loop, so encoding is never timed there.
  if (files[kind][tlg6].empty()) files[kind][tlg6] = encodeTlg(tlg6, kind);
  return files[kind][tlg6];
}

std::vector<uint8_t> encodePng(int kind) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // With a null buffer, libpng only reports the size it needs; the second call writes. A stride of
  // 0 lets libpng derive the row length from the width and format.
  png_image_write_to_memory(&image, nullptr, &size, 0, picture(kind).data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture(kind).data(), 0, nullptr)) out.clear();
  out.resize(size);
  return out;
}

const std::vector<uint8_t>& pngFile(int kind) {
  static std::vector<uint8_t> files[2];
  if (files[kind].empty()) files[kind] = encodePng(kind);
  return files[kind];
}

void setRates(benchmark::State& state, size_t bytes) {
  state.counters["MP/s"] =
      benchmark::Counter(double(kWidth) * kHeight / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
  // For the encode benchmarks this is the size produced by the last iteration.
  state.counters["file_MB"] = double(bytes) / 1e6;
}

// Lossless: the decoded pixels must be the picture's own.
void checkDecoded(benchmark::State& state, const std::vector<uint8_t>& file) {
  // Decodes once more outside the timed loop. Any mismatch turns the run into an error rather than
  // a measurement.
  Image* image = loadImage(file.data(), int(file.size()));
  const auto& want = picture(int(state.range(0)));
  if (!image || image->pixelCount != int(want.size()) ||
      std::memcmp(image->pixels, want.data(), want.size() * 4) != 0)
    state.SkipWithError("decoded pixels differ from the picture");
  freeImage(&image);
}

void BM_Tlg5Decode(benchmark::State& state) {
  const auto& file = tlgFile(false, int(state.range(0)));
  for (auto _ : state) {
    Image* image = loadImage(file.data(), int(file.size()));
    benchmark::DoNotOptimize(image);
    freeImage(&image);
  }
  checkDecoded(state, file);
  setRates(state, file.size());
}

void BM_Tlg6Decode(benchmark::State& state) {
  const auto& file = tlgFile(true, int(state.range(0)));
  for (auto _ : state) {
    Image* image = loadImage(file.data(), int(file.size()));
    benchmark::DoNotOptimize(image);
    freeImage(&image);
  }
  checkDecoded(state, file);
  setRates(state, file.size());
}

void BM_Tlg6DecodePortableKernels(benchmark::State& state) {
  const auto& file = tlgFile(true, int(state.range(0)));
  ensureTlgKernels();
  // The timed loop runs between initTlgKernels and selectTlgKernels; unlike the other decoders,
  // this one does not compare pixels.
  initTlgKernels();
  for (auto _ : state) {
    Image* image = loadImage(file.data(), int(file.size()));
    benchmark::DoNotOptimize(image);
    freeImage(&image);
  }
  selectTlgKernels();
  setRates(state, file.size());
}

void BM_PngDecode(benchmark::State& state) {
  const auto& file = pngFile(int(state.range(0)));
  std::vector<uint32_t> out(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // begin fills image.format from the file; setting BGRA afterwards asks finish to convert to
    // the picture's own byte order of a little-endian uint32_t ARGB.
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  setRates(state, file.size());
}

void BM_Tlg5Encode(benchmark::State& state) {
  size_t bytes = 0;
  // Each iteration encodes the whole picture, including the final copy out of the writer.
  for (auto _ : state) bytes = encodeTlg(false, int(state.range(0))).size();
  setRates(state, bytes);
}

void BM_Tlg6Encode(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = encodeTlg(true, int(state.range(0))).size();
  setRates(state, bytes);
}

void BM_PngEncode(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = encodePng(int(state.range(0))).size();
  setRates(state, bytes);
}
}  // namespace

// The argument selects the picture: 0 for the harsh noise, 1 for the shared luminance noise.
BENCHMARK(BM_Tlg5Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlg6Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlg6DecodePortableKernels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlg5Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tlg6Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // As in the engine: the CPU dispatch runs before the first TLG load selects its kernels.
  setupCpuFeatures(1, 1, 1, 1);
  // Consumes the benchmark's own command-line flags before the registered benchmarks run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
