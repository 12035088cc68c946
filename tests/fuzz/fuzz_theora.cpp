// libFuzzer target: an Ogg Theora stream through the Theora plug-in's calls as the movie
// sprites make them: load and the coded frame's size, then a few frames in order and one
// jump back (asked to stop on some inputs); no picture delivered is larger than the frame
// budget.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct TheoraFuzzPicture;

extern "C" {
void* theoralib_m_create();
void theoralib_m_free(void* handle);
int32_t theoralib_m_load(void* handle, void* stream, int32_t (*read)(void*, void*, int32_t, int32_t),
                         int32_t (*size)(void*), void* image, void* (*row)(void*, int32_t),
                         void (*noop)(void*, int32_t, int32_t, int32_t),
                         int32_t (*yuv)(void*, void*, const TheoraFuzzPicture*));
int32_t theoralib_m_setvrevers(void* handle, int32_t on);
int32_t theoralib_m_decodeframe(void* handle, int32_t frame);
int32_t theoralib_m_framesize(void* handle, int32_t* width, int32_t* height);
int32_t theoralib_m_setstopcheck(void* handle, int32_t (*stopped)(void*), void* context);
}

namespace {

struct Stream {
  const uint8_t* data;
  int32_t size;
};


int32_t readStream(void* s, void* destination, int32_t position, int32_t count) {
  const Stream& stream = *static_cast<Stream*>(s);
  if (position < 0 || position >= stream.size) return 0;
  const int32_t n = count < stream.size - position ? count : stream.size - position;
  std::memcpy(destination, stream.data + position, static_cast<size_t>(n));
  return n;
}
int32_t sizeOf(void* s) { return static_cast<Stream*>(s)->size; }
void* row(void*, int32_t) { return nullptr; }
void noop(void*, int32_t, int32_t, int32_t) {}
}  // namespace

// What the YUV callback takes: six ints, three pointers.
struct TheoraFuzzPicture {
  int32_t yWidth, yHeight, yStride, uvWidth, uvHeight, uvStride;
  const uint8_t *y, *u, *v;
};

namespace {

// Touches every byte of the planes handed over, as the frame conversion does.
int32_t yuv(void*, void*, const TheoraFuzzPicture* p) {
  const TheoraFuzzPicture& picture = *p;
  // Streams with frames past 4096 x 4096 pixels are refused before decoding.
  if (int64_t(picture.yWidth) * picture.yHeight > int64_t(4096) * 4096) __builtin_trap();
  uint32_t sum = 0;
  for (int32_t i = 0; i < picture.yStride * picture.yHeight; ++i) sum += picture.y[i];
  for (int32_t i = 0; i < picture.uvStride * picture.uvHeight; ++i) sum += picture.u[i] + picture.v[i];
  return static_cast<int32_t>(sum & 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  Stream stream{data, static_cast<int32_t>(size)};
  void* handle = theoralib_m_create();
  if (!handle) return 0;
  int dummy = 0;
  if (theoralib_m_load(handle, &stream, readStream, sizeOf, &dummy, row, noop, yuv)) {
    // The coded frame the engine counts the decoder's memory by is within the frame budget.
    int32_t width = 0, height = 0;
    if (!theoralib_m_framesize(handle, &width, &height) || width <= 0 || height <= 0 ||
        int64_t(width) * height > int64_t(4096) * 4096)
      __builtin_trap();
    theoralib_m_setvrevers(handle, static_cast<int32_t>(size & 1));
    for (int32_t frame = 0; frame < 6; ++frame) theoralib_m_decodeframe(handle, frame);
    // A stop asked for ends the next decode between its packets.
    theoralib_m_setstopcheck(handle, [](void* asked) -> int32_t { return *static_cast<int*>(asked); }, &dummy);
    dummy = static_cast<int>(size & 2);
    theoralib_m_decodeframe(handle, 1);
  }
  theoralib_m_free(handle);
  return 0;
}
