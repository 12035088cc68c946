// theora-encode: writes an Ogg Theora stream of coloured frames, for test and demo movies.
//
//   theora-encode OUT.ogv WIDTH HEIGHT FPS [--keyframes N] COLOUR[/COLOUR]:COUNT ...
//   theora-encode OUT.ogv WIDTH HEIGHT FPS [--keyframes N] --busy COUNT
//
// Each COLOUR is RRGGBB in hexadecimal; "TOP/BOTTOM" splits a frame into an upper and a
// lower half. COUNT frames of each are written in order. The picture is WIDTH x HEIGHT
// inside a frame rounded up to multiples of 16; --keyframes sets the largest distance
// between keyframes (default 64). --busy writes COUNT frames of moving waves with grain,
// which cost a decoder about what camera footage does (for benchmarks).
#include <theora/theoraenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Run {
  uint32_t top, bottom;
  int count;
};

// BT.601 video range.
void toYuv(uint32_t rgb, uint8_t& y, uint8_t& u, uint8_t& v) {
  const double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  auto clamp = [](double x) { return static_cast<uint8_t>(x < 0 ? 0 : x > 255 ? 255 : x + 0.5); };
  y = clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b);
  u = clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b);
  v = clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b);
}

// Waves that drift from frame to frame, with grain from a fixed generator.
void fillBusy(std::vector<uint8_t>& y, std::vector<uint8_t>& u, std::vector<uint8_t>& v, int fw, int fh, int frame) {
  uint32_t seed = 12345u + static_cast<uint32_t>(frame) * 7919u;
  for (int row = 0; row < fh; ++row)
    for (int x = 0; x < fw; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const double wave = 60 * std::sin((x + frame * 4) / 23.0) + 40 * std::cos((row - frame * 3) / 17.0);
      y[static_cast<size_t>(row) * fw + x] = static_cast<uint8_t>(118 + wave + (seed >> 28));
    }
  for (int row = 0; row < fh / 2; ++row)
    for (int x = 0; x < fw / 2; ++x) {
      u[static_cast<size_t>(row) * (fw / 2) + x] = static_cast<uint8_t>(128 + 50 * std::sin((x + row + frame) / 31.0));
      v[static_cast<size_t>(row) * (fw / 2) + x] = static_cast<uint8_t>(128 + 50 * std::cos((x - row - frame) / 29.0));
    }
}

bool writePage(FILE* out, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, out) == size_t(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, out) == size_t(page.body_len);
}

int usage() {
  std::fprintf(stderr, "usage: theora-encode OUT.ogv WIDTH HEIGHT FPS [--keyframes N] RRGGBB[/RRGGBB]:COUNT ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return usage();
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), fps = std::atoi(argv[4]);
  if (width <= 0 || height <= 0 || fps <= 0) return usage();
  int keyframes = 64, busy = 0;
  std::vector<Run> runs;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keyframes") == 0 && i + 1 < argc) {
      keyframes = std::atoi(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "--busy") == 0 && i + 1 < argc) {
      busy = std::atoi(argv[++i]);
      runs.push_back({0, 0, busy});
      continue;
    }
    Run run{};
    char* end = nullptr;
    run.top = run.bottom = static_cast<uint32_t>(std::strtoul(argv[i], &end, 16));
    if (*end == '/') run.bottom = static_cast<uint32_t>(std::strtoul(end + 1, &end, 16));
    if (*end != ':') return usage();
    run.count = std::atoi(end + 1);
    runs.push_back(run);
  }
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<uint32_t>((width + 15) & ~15);
  info.frame_height = static_cast<uint32_t>((height + 15) & ~15);
  info.pic_width = static_cast<uint32_t>(width);
  info.pic_height = static_cast<uint32_t>(height);
  info.pic_x = info.pic_y = 0;
  info.fps_numerator = static_cast<uint32_t>(fps);
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  info.quality = 48;
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  if (!encoder) return 1;
  int interval = keyframes;
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof interval);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  ogg_page page;
  bool ok = true;
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page)) ok = ok && writePage(out, page);
  }
  const int fw = static_cast<int>(info.frame_width), fh = static_cast<int>(info.frame_height);
  std::vector<uint8_t> y(static_cast<size_t>(fw) * fh), u(static_cast<size_t>(fw / 2) * (fh / 2)), v(u.size());
  int total = 0;
  for (const Run& r : runs) total += r.count;
  int done = 0;
  for (const Run& r : runs) {
    uint8_t yt, ut, vt, yb, ub, vb;
    toYuv(r.top, yt, ut, vt);
    toYuv(r.bottom, yb, ub, vb);
    for (int row = 0; row < fh; ++row) std::memset(&y[static_cast<size_t>(row) * fw], row < height / 2 ? yt : yb, fw);
    for (int row = 0; row < fh / 2; ++row) {
      std::memset(&u[static_cast<size_t>(row) * (fw / 2)], row < height / 4 ? ut : ub, fw / 2);
      std::memset(&v[static_cast<size_t>(row) * (fw / 2)], row < height / 4 ? vt : vb, fw / 2);
    }
    th_ycbcr_buffer buffer;
    buffer[0] = {fw, fh, fw, y.data()};
    buffer[1] = {fw / 2, fh / 2, fw / 2, u.data()};
    buffer[2] = {fw / 2, fh / 2, fw / 2, v.data()};
    for (int k = 0; k < r.count; ++k) {
      if (busy) fillBusy(y, u, v, fw, fh, done);
      if (th_encode_ycbcr_in(encoder, buffer) != 0) ok = false;
      ++done;
      while (th_encode_packetout(encoder, done == total, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) ok = ok && writePage(out, page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page)) ok = ok && writePage(out, page);
  ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);
  ok = std::fclose(out) == 0 && ok;
  if (ok) std::printf("theora-encode: %d frames into %s\n", total, argv[1]);
  return ok ? 0 : 1;
}
