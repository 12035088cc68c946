// Movie frames at 1280 x 720, each paired with its anchor in the same loop:
// - one Theora frame through the plug-in (decode, crop, conversion into the frame image)
//   against libtheoradec's own decode of the same packets ("vs_libtheora");
// - one bufferThread1 frame (JPEG decode and the write into a sprite's textures) against
//   libjpeg's own decode of the same bytes to BGRA ("vs_libjpeg").
// The counters are anchor time / measured time: 0.71 is the 1.4x bound, 0.83 the 1.2x one.
// Both sides run on the calling thread and are timed in its processor time.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <jpeglib.h>
#include <theora/theoradec.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_paired.h"
#include "graphics/graphics.h"
#include "graphics/sprites/sprites.h"
#include "images/blend.h"
#include "images/image.h"
#include "images/jpeg.h"
#include "images/yuv.h"
#include "platform/gpu_fake.h"
#include "runtime/cpu.h"
#include "sound/movie/movie_frames.h"
#include "sound/movie/sprite_movie.h"
#include "sound/movie/theora_binding.h"

namespace {

// Frames are 1280 x 720 and the stream holds 48 of them. The encoder is asked for 24 fps with a
// keyframe every 24 frames, so each pass through the stream crosses two keyframe groups.
constexpr int kWidth = 1280, kHeight = 720, kFrames = 48;
const std::string kBuild = ENGINE_BUILD_DIR_PATH;

// Reads the whole file as raw bytes. A missing or unreadable file gives an empty string, which
// callers treat as "no stream".
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The benchmark stream: kFrames busy frames, encoded once per run.
const std::string& theoraStream() {
  // This is cached for the process. It stays empty if encoding failed, so a failed encode is tried
  // again on the next call rather than remembered.
  static std::string bytes;
  if (bytes.empty()) {
    // The process id keeps concurrent benchmark runs from writing to the same temporary file.
    const std::string path = "/tmp/bench_movie_" + std::to_string(getpid()) + ".ogv";
    const std::string command = kBuild + "/tools/theora-encode/theora-encode " + path + " " + std::to_string(kWidth) +
                                " " + std::to_string(kHeight) + " 24 --keyframes 24 --busy " + std::to_string(kFrames) +
                                " >/dev/null";
    // The file is read only when the encoder exits with status 0. It is removed on the next line
    // either way.
    if (std::system(command.c_str()) == 0) bytes = readAll(path);
    std::remove(path.c_str());
  }
  return bytes;
}

// libtheoradec alone: the stream's packets decoded in order, starting over at the end.
struct PlainDecoder {
  th_info info;
  th_comment comment;
  th_setup_info* setup = nullptr;
  th_dec_ctx* context = nullptr;
  std::vector<std::vector<uint8_t>> packets;
  size_t next = 0;

  // Feeds the whole stream into one sync buffer and follows the serial number of the first page.
  // Packets go to th_decode_headerin while it returns a positive value. The first packet it does
  // not accept ends the header phase, and that packet and every later one are kept as frame data.
  // This returns false if no decoder could be made or no data packets were found.
  bool open(const std::string& stream) {
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
    std::memcpy(buffer, stream.data(), stream.size());
    ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
    ogg_stream_state s;
    bool started = false, headers = true;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
      if (!started) {
        ogg_stream_init(&s, ogg_page_serialno(&page));
        started = true;
      }
      ogg_stream_pagein(&s, &page);
      while (ogg_stream_packetout(&s, &packet) == 1) {
        if (headers && th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
        headers = false;
        packets.emplace_back(packet.packet, packet.packet + packet.bytes);
      }
    }
    if (started) ogg_stream_clear(&s);
    ogg_sync_clear(&sync);
    context = th_decode_alloc(&info, setup);
    return context && !packets.empty();
  }
  void decodeNext() {
    // At the end of the packets the decoder is freed and made again. The first packet then decodes
    // from fresh state instead of following the last frame of the previous pass.
    if (next == packets.size()) {
      th_decode_free(context);
      context = th_decode_alloc(&info, setup);
      next = 0;
    }
    ogg_packet packet{};
    packet.packet = packets[next].data();
    packet.bytes = static_cast<long>(packets[next].size());
    // The packet numbers follow the three Theora header packets. A granule position of -1 leaves
    // the frame time unknown to the decoder.
    packet.packetno = static_cast<int64_t>(next) + 3;
    packet.granulepos = -1;
    th_decode_packetin(context, &packet, nullptr);
    th_ycbcr_buffer out;
    th_decode_ycbcr_out(context, out);
    // This keeps the decoded plane pointer alive, so the decode is not optimised away.
    benchmark::DoNotOptimize(out[0].data);
    ++next;
  }
};

void BM_TheoraFrame(benchmark::State& state) {
  initImageTables();
  setupCpuFeatures(1, 1, 1, 1);
  PlainDecoder plain;
  if (theoraStream().empty() || !plain.open(theoraStream()) ||
      !g_theoraLib.loadDll((kBuild + "/plugin/TheoraLib.so").c_str())) {
    state.SkipWithError("no Theora stream or plug-in");
    return;
  }
  TheoraStream stream{};
  stream.file = fmemopen(const_cast<char*>(theoraStream().data()), theoraStream().size(), "rb");
  stream.dataSize = static_cast<int32_t>(theoraStream().size());
  // The frame image is rounded up to multiples of 32 on each side. 1280 stays 1280 and 720 becomes
  // 736.
  stream.frameImage = createImage((kWidth + 31) & ~31, (kHeight + 31) & ~31, 32);
  stream.decoder = g_theoraLib.create();
  if (!g_theoraLib.load(stream)) {
    state.SkipWithError("the plug-in did not load the stream");
    return;
  }
  uint32_t frame = 0;
  // The first lambda is the anchor (plain libtheoradec) and the second is the measured plug-in
  // path. Both are timed by threadCpuSeconds. The plug-in's frame index wraps at kFrames, matching
  // the plain decoder's restart.
  runPaired(state, "vs_libtheora", [&] { plain.decodeNext(); },
            [&] {
              decodeTheoraFrame(stream, frame);
              frame = (frame + 1) % kFrames;
            },
            threadCpuSeconds);
  // Teardown undoes open() in reverse: the decoder context first, then the setup, comment and
  // info.
  closeTheoraStream(stream);
  th_decode_free(plain.context);
  th_setup_free(plain.setup);
  th_comment_clear(&plain.comment);
  th_info_clear(&plain.info);
}
BENCHMARK(BM_TheoraFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// One camera-like JPEG frame: the busy pattern's first frame as RGB, quality 85.
std::string jpegFrame() {
  Image* image = createImage(kWidth, kHeight, 24);
  uint32_t seed = 7;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A linear congruential generator gives the same noise on every run. Its top bits add grain,
      // so the JPEG is not trivially compressible.
      seed = seed * 1664525u + 1013904223u;
      // This is a horizontal ramp plus 0..15 of noise, wrapped to a byte. For example, at x = 640
      // the ramp gives 640 * 255 / 1280 = 127, so the channel lies in 127..142.
      const uint32_t g = static_cast<uint32_t>((x * 255 / kWidth + (seed >> 28)) & 0xFF);
      // The ramp fills bits 16..23, a vertical ramp fills bits 8..15, and the top byte of the seed
      // fills bits 0..7, all fully opaque. Rows are kWidth pixels apart.
      image->pixels[y * kWidth + x] = 0xFF000000u | (g << 16) | (static_cast<uint32_t>(y * 255 / kHeight) << 8) | (seed >> 24);
    }
  unsigned char* bytes = nullptr;
  size_t size = 0;
  encodeJpegImage(image, 24, 85, 0, &bytes, &size);
  freeImage(&image);
  std::string out(reinterpret_cast<char*>(bytes), size);
  std::free(bytes);
  return out;
}

// The reference decode uses libjpeg straight into a packed 4-byte BGRA buffer, one scanline at a
// time. The buffer is reused across iterations, so after the first call the resize keeps its size.
// JCS_EXT_BGRA is a libjpeg-turbo colour space.
void libjpegToBgra(const std::string& data, std::vector<uint8_t>& out) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  out.resize(static_cast<size_t>(cinfo.output_width) * cinfo.output_height * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each scanline is written in place at its row offset, width * 4 bytes per row.
    JSAMPROW row = out.data() + static_cast<size_t>(cinfo.output_scanline) * cinfo.output_width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

void BM_MjpegFrame(benchmark::State& state) {
  initImageTables();
  setupCpuFeatures(1, 1, 1, 1);
  // The fake GPU driver lets device and texture creation run without real hardware.
  gpuUseFakeDriver(true);
  g_canvasWidth = 640;
  g_canvasHeight = 360;
  constexpr int n = 1;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  // A device is made only if none exists yet, so a second run of this benchmark reuses it.
  if (!g_pDevice && (!createDevice() || !createRenderTargets(0))) {
    state.SkipWithError("no device");
    return;
  }
  // The target texture is movie-sized (1280 x 720) even though the canvas is 640 x 360, so the
  // write covers full frames.
  if (!createSpriteTexture(&g_sprites[n][0], kWidth, kHeight, 2)) {
    state.SkipWithError("no sprite texture");
    return;
  }
  SpriteMovie movie;
  movie.spriteNumber = n;
  // The movie writes into the first texture of sprite slot n, the same slot passed to
  // applyMovieEffects.
  movie.target.store(g_sprites[n][0]);
  const std::string frame = jpegFrame();
  std::vector<uint8_t> bgra;
  runPaired(state, "vs_libjpeg", [&] { libjpegToBgra(frame, bgra); },
            [&] {
              // The measured path is the full frame step: decode, effects, then the sprite write.
              // applyMovieEffects takes the image by address and may replace it, so the write is
              // guarded against null, and freeImage releases whichever image is left.
              Image* image = decodeMovieFrame(reinterpret_cast<const uint8_t*>(frame.data()),
                                              static_cast<uint32_t>(frame.size()));
              applyMovieEffects(n, &image);
              if (image) writeFrameToSprite(movie, image->pixels, image->width, image->height);
              freeImage(&image);
            },
            threadCpuSeconds);
  destroySprite(&g_sprites[n][0]);
}
BENCHMARK(BM_MjpegFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
