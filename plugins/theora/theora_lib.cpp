// TheoraLib: decodes the frames of an Ogg Theora stream by index for the engine's movie
// sprites. The stream is read only through the engine's read and size callbacks; each
// decoded picture is cropped to its visible region and handed, top row first when the
// vertical reversal is on, to the engine's YUV callback.
#include <theora/theoradec.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#define THEORALIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Picture {  // what the YUV callback takes: six ints, three pointers
  int32_t yWidth, yHeight, yStride;
  int32_t uvWidth, uvHeight, uvStride;
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
};

using ReadFn = int32_t (*)(void* stream, void* destination, int32_t position, int32_t count);
using SizeFn = int32_t (*)(void* stream);
using RowFn = void* (*)(void* image, int32_t y);
using NoopFn = void (*)(void* image, int32_t a, int32_t b, int32_t c);
using YuvFn = int32_t (*)(void* image, void* ignored, const Picture* picture);
using StopFn = int32_t (*)(void* context);

constexpr int32_t kReadBlock = 65536;
// The largest frame decoded, in pixels: 4096 x 4096 holds every real movie (4K included).
// A larger frame costs too much to decode at a movie's pace (the engine gives a stopping
// worker one second), so such a stream is refused from its header, before any decoding.
constexpr uint64_t kMaxFramePixels = uint64_t(4096) * 4096;

struct Decoder {
  th_info info;
  th_comment comment;
  th_setup_info* setup = nullptr;
  th_dec_ctx* context = nullptr;
  std::vector<std::vector<uint8_t>> packets;  // one per frame; empty: repeat the last
  std::vector<bool> keyframe;
  int32_t lastDecoded = -1;
  bool reverse = false;
  void* image = nullptr;
  YuvFn yuv = nullptr;
  StopFn stopped = nullptr;  // asked between packets: a stop ends the decode at once
  void* stopContext = nullptr;
  std::vector<uint8_t> y, u, v;

  Decoder() {
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~Decoder() {
    if (context) th_decode_free(context);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
  }
};

// Reads the whole stream through the callbacks into the Ogg layer and keeps the first
// Theora stream's headers and frame packets. False when there is no usable stream.
bool readStream(Decoder& d, void* stream, ReadFn read, SizeFn size) {
  const int32_t total = size(stream);
  if (total <= 0) return false;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  ogg_stream_state theora{};
  bool haveStream = false, headersDone = false, ok = true;
  int32_t position = 0;
  ogg_page page;
  ogg_packet packet;
  while (ok && position < total) {
    const int32_t want = total - position < kReadBlock ? total - position : kReadBlock;
    char* buffer = ogg_sync_buffer(&sync, want);
    const int32_t got = buffer ? read(stream, buffer, position, want) : 0;
    if (got <= 0) break;
    ogg_sync_wrote(&sync, got);
    position += got;
    while (ok && ogg_sync_pageout(&sync, &page) == 1) {
      if (!haveStream) {
        if (!ogg_page_bos(&page)) continue;
        ogg_stream_state candidate;
        ogg_stream_init(&candidate, ogg_page_serialno(&page));
        ogg_stream_pagein(&candidate, &page);
        if (ogg_stream_packetout(&candidate, &packet) == 1 &&
            th_decode_headerin(&d.info, &d.comment, &d.setup, &packet) > 0) {
          theora = candidate;
          haveStream = true;
        } else {
          ogg_stream_clear(&candidate);
        }
        continue;
      }
      if (ogg_page_serialno(&page) != theora.serialno) continue;
      ogg_stream_pagein(&theora, &page);
      while (ogg_stream_packetout(&theora, &packet) == 1) {
        if (!headersDone) {
          const int r = th_decode_headerin(&d.info, &d.comment, &d.setup, &packet);
          if (r > 0) continue;
          if (r < 0) {
            ok = false;
            break;
          }
          headersDone = true;  // r == 0: this packet is the first frame
        }
        d.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
        d.keyframe.push_back(packet.bytes > 0 && th_packet_iskeyframe(&packet) == 1);
      }
    }
  }
  if (haveStream) ogg_stream_clear(&theora);
  ogg_sync_clear(&sync);
  // The coded frame sets the decode's cost; the picture lies inside it (libtheora checks).
  const bool sizeAllowed = d.info.frame_width <= 32768 && d.info.frame_height <= 32768 &&
                           uint64_t(d.info.frame_width) * d.info.frame_height <= kMaxFramePixels;
  return ok && headersDone && !d.packets.empty() && d.info.pixel_fmt == TH_PF_420 && d.info.pic_width > 0 &&
         d.info.pic_height > 0 && sizeAllowed;
}

bool restartContext(Decoder& d) {
  if (d.context) th_decode_free(d.context);
  d.context = th_decode_alloc(&d.info, d.setup);
  d.lastDecoded = -1;
  return d.context != nullptr;
}

// Rows [first, first + count) of a plane, cropped at x, copied top first (or bottom first).
void cropPlane(const th_img_plane& plane, int x, int first, int width, int count, bool topFirst,
               std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(width) * count);
  for (int r = 0; r < count; ++r) {
    const unsigned char* row = plane.data + static_cast<ptrdiff_t>(first + r) * plane.stride + x;
    const int to = topFirst ? r : count - 1 - r;
    std::memcpy(out.data() + static_cast<size_t>(to) * width, row, static_cast<size_t>(width));
  }
}

void deliver(Decoder& d) {
  th_ycbcr_buffer buffer;
  if (th_decode_ycbcr_out(d.context, buffer) != 0 || !d.yuv) return;
  const int px = static_cast<int>(d.info.pic_x), py = static_cast<int>(d.info.pic_y);
  const int pw = static_cast<int>(d.info.pic_width), ph = static_cast<int>(d.info.pic_height);
  const int cx = px / 2, cy = py / 2;
  const int cw = (px + pw + 1) / 2 - cx, ch = (py + ph + 1) / 2 - cy;
  const bool topFirst = d.reverse;
  cropPlane(buffer[0], px, py, pw, ph, topFirst, d.y);
  cropPlane(buffer[1], cx, cy, cw, ch, topFirst, d.u);
  cropPlane(buffer[2], cx, cy, cw, ch, topFirst, d.v);
  Picture p{pw, ph, pw, cw, ch, cw, d.y.data(), d.u.data(), d.v.data()};
  d.yuv(d.image, nullptr, &p);
}

}  // namespace

THEORALIB_EXPORT void* theoralib_m_create() { return new (std::nothrow) Decoder(); }

THEORALIB_EXPORT void theoralib_m_free(void* handle) { delete static_cast<Decoder*>(handle); }

// The entry points are C calls: an allocation that fails in one is its failure (0).
THEORALIB_EXPORT int32_t theoralib_m_load(void* handle, void* stream, ReadFn read, SizeFn size, void* image,
                                          RowFn /*row*/, NoopFn /*noop*/, YuvFn yuv) {
  Decoder* d = static_cast<Decoder*>(handle);
  if (!d || !read || !size || !yuv || d->context) return 0;
  d->image = image;
  d->yuv = yuv;
  try {
    if (!readStream(*d, stream, read, size)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return restartContext(*d) ? 1 : 0;
}

// Optional (the engine estimates without it): the coded frame's size, which sets what the
// decoder holds; 0 before a load.
THEORALIB_EXPORT int32_t theoralib_m_framesize(void* handle, int32_t* width, int32_t* height) {
  const Decoder* d = static_cast<const Decoder*>(handle);
  if (!d || !d->context || !width || !height) return 0;
  *width = static_cast<int32_t>(d->info.frame_width);
  *height = static_cast<int32_t>(d->info.frame_height);
  return 1;
}

// Optional (the engine runs without it): a check that the decoder asks between the packets
// of one decodeframe call, which then ends at once, delivering nothing, when it says stop.
// A late frame can take many packets; a stopping movie should not wait for them.
THEORALIB_EXPORT int32_t theoralib_m_setstopcheck(void* handle, StopFn stopped, void* context) {
  Decoder* d = static_cast<Decoder*>(handle);
  if (!d) return 0;
  d->stopped = stopped;
  d->stopContext = context;
  return 1;
}

THEORALIB_EXPORT int32_t theoralib_m_setvrevers(void* handle, int32_t on) {
  Decoder* d = static_cast<Decoder*>(handle);
  if (!d) return 0;
  d->reverse = on != 0;
  return 1;
}

THEORALIB_EXPORT int32_t theoralib_m_decodeframe(void* handle, int32_t frame) {
  Decoder* d = static_cast<Decoder*>(handle);
  if (!d || !d->context || frame < 0 || static_cast<size_t>(frame) >= d->packets.size()) return 0;
  // Decode on from the frame after the last one, or from the keyframe at or before it.
  int32_t from = frame;
  while (from > 0 && !d->keyframe[static_cast<size_t>(from)]) --from;
  if (d->lastDecoded >= from && d->lastDecoded < frame) {
    from = d->lastDecoded + 1;
  } else if (d->lastDecoded != frame) {
    if (!restartContext(*d)) return 0;
  }
  for (int32_t i = from; i <= frame && d->lastDecoded != frame; ++i) {
    if (d->stopped && d->stopped(d->stopContext)) return 0;
    std::vector<uint8_t>& bytes = d->packets[static_cast<size_t>(i)];
    ogg_packet packet{};
    packet.packet = bytes.data();
    packet.bytes = static_cast<long>(bytes.size());
    packet.packetno = i + 3;
    packet.granulepos = -1;
    th_decode_packetin(d->context, &packet, nullptr);
    d->lastDecoded = i;
  }
  try {
    deliver(*d);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
