// libFuzzer target: a movie file (our MJPG and THOR containers, Motion-JPEG AVI): the header
// check, the scans its memory is counted from, the chunk walk the workers make and the decode
// of the first frames.
#include <cstddef>
#include <cstdint>

#include "images/blend.h"
#include "images/image.h"
#include "sound/movie/movie_container.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  static bool tables = (initImageTables(), true);
  (void)tables;
  MovieHeaderInfo info;
  const size_t head = size < kMovieHeadBytes ? size : kMovieHeadBytes;
  if (parseMovieHeader(data, head, size, static_cast<int32_t>(size % 7), 16384, info) != kMovieHeaderOk) return 0;
  const size_t at = static_cast<size_t>(info.dataStart) + static_cast<size_t>(info.audioLength);
  if (at >= size) return 0;
  // What a movie's memory is counted from: the coded frame of a Theora stream, the pictures
  // kind 0 decodes ahead (each within the frame budget, no more than the frames).
  if (info.theora) {
    if (theoraCodedPixels(data + at, size - at) > uint64_t(0xFFFF * 16) * (0xFFFF * 16)) __builtin_trap();
    return 0;
  }
  uint32_t pictures = 0;
  const uint64_t ahead = aheadPicturePixels(data, size, at, info.frameCount, &pictures);
  if (pictures > info.frameCount || ahead > uint64_t(pictures) * kMaxMovieFramePixels) __builtin_trap();
  const int form = chooseChunkForm(data + at, size - at);
  size_t offset = at;
  int decoded = 0;
  for (uint32_t frame = 0; frame < info.frameCount && offset < size; ++frame) {
    MovieChunk c;
    if (!readMovieChunk(data, size, offset, form, c)) break;
    if (c.tag == kTagEnd || c.tag == kTagIndex) break;
    // Frames are decoded as the workers do: only within the frame budget.
    if (c.tag == kTagFrame && c.size > 0 && decoded < 4 && movieFrameSizeAllowed(data + c.dataOffset, c.size)) {
      ++decoded;
      Image* image = loadImage(data + c.dataOffset, static_cast<int>(c.size));
      freeImage(&image);
    }
    const size_t next = nextMovieChunk(data, size, c);
    if (next <= offset) __builtin_trap();  // the walk always moves on
    offset = next;
  }
  return 0;
}
