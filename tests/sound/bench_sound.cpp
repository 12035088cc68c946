// Sound speed, each timed against its anchor in the same run:
// - BM_Mix30Slots: one second of 30 playing buffers (mixed formats, rates, volumes, pans)
//   mixed in 1,024-frame blocks as the device callback does. "share_of_second" is the
//   mixing's processor time (this thread's, so a busy machine does not inflate it) as a
//   share of the second mixed; "vs_memcpy" compares its wall time with copying the 30
//   buffers' second of bytes.
// - BM_VorbisDecode: a 30 s Ogg Vorbis file decoded through the plug-in with the engine's
//   memory callbacks in 64 KiB reads; "vs_vorbisfile" is libvorbisfile's own
//   ov_open_callbacks + ov_read over the same bytes (above 1: faster than the anchor).
// Run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_paired.h"
#include "platform/audio_mixer.h"
#include "sound/sound_decoders.h"
#include "sound/wuvorbis_api.h"

namespace {

void BM_Mix30Slots(benchmark::State& state) {
  struct Kind {
    uint16_t channels, bits;
    uint32_t rate;
  };
  // Ten formats, each used by three voices through k % 10, so mono and stereo, 8 and 16 bits, and
  // rates from 8,000 to 96,000 all reach the mixer.
  const Kind kinds[] = {{2, 16, 44100}, {1, 16, 22050}, {2, 8, 11025}, {1, 8, 8000},  {2, 16, 48000},
                        {2, 16, 32000}, {1, 16, 44100}, {2, 8, 22050}, {2, 16, 96000}, {1, 8, 44100}};
  std::vector<std::vector<uint8_t>> rings(30);
  std::vector<MixVoice> voices(30);
  std::vector<MixVoice*> pointers;
  size_t sourceBytes = 0;
  uint32_t seed = 1;
  for (int k = 0; k < 30; ++k) {
    const Kind& kind = kinds[k % 10];
    // Bytes per frame: 2 channels of 16 bits give 4, so the 44,100 Hz stereo ring holds 176,400
    // bytes, one second of sound.
    const uint32_t align = kind.channels * kind.bits / 8u;
    rings[k].resize(size_t(kind.rate) * align);
    // A fixed-seed linear congruential generator fills the rings, so every run mixes the same
    // noise; each byte takes bits 16 to 23 of the state.
    for (uint8_t& b : rings[k]) b = uint8_t((seed = seed * 214013 + 2531011) >> 16);
    sourceBytes += rings[k].size();
    MixVoice& v = voices[k];
    v.data = rings[k].data();
    // One second of frames with looping on, so a voice never runs out during the mix.
    v.frames = kind.rate;
    v.channels = kind.channels;
    v.bits = kind.bits;
    v.rate = kind.rate;
    v.step = mixStepForRate(kind.rate);
    v.playing = v.looping = true;
    // Voice k gets -100·k as the first argument (0 down to -2,900) and (k % 7 - 3)·900 as the
    // second, which cycles from -2,700 to 2,700, so the gains differ across voices.
    mixGainsOf(-100 * k, (k % 7 - 3) * 900, &v.gainLeft, &v.gainRight);
    pointers.push_back(&v);
  }
  // One block: 1,024 stereo frames of 16-bit samples.
  std::vector<int16_t> out(1024 * 2);
  std::vector<uint8_t> copy(sourceBytes);
  // This thread's processor time in seconds, so other load on the machine is not counted.
  auto threadSeconds = [] {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
  };
  double mixCpu = 0;
  runPaired(
      state, "vs_memcpy",
      [&] {
        // Copies each ring in turn into one buffer of sourceBytes.
        size_t at = 0;
        for (const auto& ring : rings) {
          std::memcpy(copy.data() + at, ring.data(), ring.size());
          at += ring.size();
        }
        benchmark::DoNotOptimize(copy.data());
      },
      [&] {
        const double began = threadSeconds();
        // kMixRate frames per iteration in 1,024-frame blocks; std::min trims the last block so
        // the total is exactly kMixRate.
        for (int done = 0; done < kMixRate; done += 1024) {
          mixVoices(out.data(), std::min(1024, kMixRate - done), pointers.data(), 30, true);
          benchmark::DoNotOptimize(out.data());
        }
        mixCpu += threadSeconds() - began;
      });
  // Mean mixing processor seconds per iteration; the guard skips the counter when no iteration
  // ran, since that would divide by zero.
  if (state.iterations() > 0) state.counters["share_of_second"] = mixCpu / double(state.iterations());
}

std::string g_ogg;  // the 30 s file's bytes

// Makes the 30 s file once per process. sox synthesises 44.1 kHz 16-bit stereo in a directory
// named after the process id, oggenc encodes it, the bytes are read into g_ogg and the directory
// is removed. Returns false when a tool fails or nothing was read.
bool makeOgg() {
  if (!g_ogg.empty()) return true;
  const std::string dir = "/tmp/bench_sound_" + std::to_string(getpid());
  const std::string command = "mkdir -p " + dir + " && cd " + dir +
                              " && sox -n -r 44100 -c 2 -b 16 t.wav synth 30 pluck 220 pluck 330 2>/dev/null"
                              " && oggenc -Q -o t.ogg t.wav && rm t.wav";
  if (std::system(command.c_str()) != 0) return false;
  std::ifstream in(dir + "/t.ogg", std::ios::binary);
  g_ogg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::system(("rm -rf " + dir).c_str());
  return !g_ogg.empty();
}

// libvorbisfile's own entry points, for the anchor.
struct Vorbisfile {
  // Filled with dlsym below; the decoder state is passed as void*, so it lives in the caller's
  // buffer.
  int (*open)(void*, void*, const char*, long, VorbisCallbacks);
  long (*read)(void*, char*, int, int, int, int, int*);
  int (*clear)(void*);
};

struct PlainSource {
  const uint8_t* data;
  size_t size, at;
};
// Works like fread over memory: copies at most what is left and returns a count of whole items,
// which is 0 at the end.
size_t plainRead(void* dst, size_t size, size_t count, void* src) {
  PlainSource& s = *static_cast<PlainSource*>(src);
  size_t n = std::min(size * count, s.size - s.at);
  std::memcpy(dst, s.data + s.at, n);
  s.at += n;
  return n / size;
}
// Origins 0, 1 and 2 count from the start, the current place and the end; a target outside 0 to
// size is refused with -1 and the position is kept.
int plainSeek(void* src, int64_t offset, int origin) {
  PlainSource& s = *static_cast<PlainSource*>(src);
  int64_t p = origin == 0 ? offset : origin == 1 ? int64_t(s.at) + offset : int64_t(s.size) + offset;
  if (p < 0 || p > int64_t(s.size)) return -1;
  s.at = size_t(p);
  return 0;
}
long plainTell(void* src) { return long(static_cast<PlainSource*>(src)->at); }

// Decodes the whole stream in 64 KiB reads; returns the bytes decoded.
template <class Read>
size_t drain(Read read) {
  // Static, so the 64 KiB buffer is not on the stack; it is shared, so drain is not reentrant.
  static char pcm[65536];
  size_t total = 0;
  int bitstream = -1;
  // Stops on 0, the end of the stream, and also on a negative error value.
  for (long n; (n = read(pcm, int(sizeof pcm), &bitstream)) > 0;) total += size_t(n);
  return total;
}

void BM_VorbisDecode(benchmark::State& state) {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  if (!makeOgg()) return state.SkipWithError("sox or oggenc failed");
  // The plug-in comes from ENGINE_BUILD_DIR, or from the current directory when that is unset; 0
  // means it loaded.
  if (loadWuvorbis(((build ? std::string(build) : std::string(".")) + "/plugin/wuvorbis.so").c_str()) != 0)
    return state.SkipWithError("wuvorbis.so did not load (set ENGINE_BUILD_DIR)");
  void* library = dlopen("libvorbisfile.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!library) return state.SkipWithError("libvorbisfile.so.3 did not load");
  Vorbisfile vf{reinterpret_cast<decltype(Vorbisfile::open)>(dlsym(library, "ov_open_callbacks")),
                reinterpret_cast<decltype(Vorbisfile::read)>(dlsym(library, "ov_read")),
                reinterpret_cast<decltype(Vorbisfile::clear)>(dlsym(library, "ov_clear"))};
  static SoundHead head;
  alignas(16) static uint8_t anchorState[kVorbisStateBytes];
  size_t engineBytes = 0, anchorBytes = 0;
  runPaired(
      state, "vs_vorbisfile",
      [&] {
        PlainSource source{reinterpret_cast<const uint8_t*>(g_ogg.data()), g_ogg.size(), 0};
        // No close callback: the source is memory owned by g_ogg.
        const VorbisCallbacks callbacks{plainRead, plainSeek, nullptr, plainTell};
        if (vf.open(&source, anchorState, nullptr, 0, callbacks) < 0) return;
        // The ov_read arguments 0, 2 and 1 ask for little-endian, 16-bit, signed samples, the same
        // as on the engine side.
        anchorBytes = drain([&](char* p, int n, int* b) { return vf.read(anchorState, p, n, 0, 2, 1, b); });
        vf.clear(anchorState);
      },
      [&] {
        // The source is reset on each iteration, so decoding starts again from the first byte.
        head.source = SoundSource{reinterpret_cast<uint8_t*>(g_ogg.data()), int32_t(g_ogg.size()), 0, 0, 0, 0, 1};
        if (g_wuvorbis.ov_open_callbacks(&head, head.vorbisState, nullptr, 0, kMemoryStreamCallbacks) < 0) return;
        engineBytes = drain([&](char* p, int n, int* b) { return g_wuvorbis.ov_read(head.vorbisState, p, n, 0, 2, 1, b); });
        g_wuvorbis.ov_clear(head.vorbisState);
      });
  // Equal, non-zero lengths show that both sides decoded the same amount, so their times measure
  // the same work.
  if (engineBytes == 0 || engineBytes != anchorBytes) state.SkipWithError("decoded lengths differ");
  // Throughput counts decoded PCM bytes, not Ogg bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(engineBytes));
}

}  // namespace

BENCHMARK(BM_Mix30Slots)->UseManualTime()->Unit(benchmark::kMillisecond);
// MinTime(2.0) asks for at least two seconds of measured time per run.
BENCHMARK(BM_VorbisDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
