// Frame decoding, waits and chunk reading shared by the movie workers and playback.
#include "sound/movie/movie_frames.h"

#include <string>
#include <vector>

#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "images/image_layers.h"
#include "images/jpeg.h"
#include "images/png.h"
#include "platform/clock.h"
#include "runtime/convert.h"
#include "runtime/log.h"

// movieFrameSizeAllowed fails on null data or fewer than two bytes, so the two bytes read below
// are in range. A frame too large is never passed to a decoder.
Image* decodeMovieFrame(const uint8_t* data, uint32_t size) {
  if (!movieFrameSizeAllowed(data, size)) return nullptr;
  if (data[0] == 0x89 && data[1] == 0x50) return loadPngImage(data, static_cast<int>(size));
  if (data[0] == 0xFF && data[1] == 0xD8) return loadJpegImage(data, static_cast<int>(size));
  return nullptr;
}

// applyImageEffects gets the Image**, so *image may be a different image afterwards.
void applyMovieEffects(int n, Image** image) {
  if (!validSpriteNumber(n) || !image || !*image) return;
  const SpriteSlot& s = g_spriteSlots[n];
  applyImageEffects(image, s.effectNegative, s.effectGray, s.effectRotation, s.effectBrightContrast, s.effectColor,
                    s.effectHsl, s.effectBlur, s.effectMosaic);
}

void showMovieImage(SpriteMovie& movie, const Image& image) {
  // With no sink set, the frame is dropped without a report.
  if (g_movieFrameSink) g_movieFrameSink(movie, image.pixels, image.width, image.height);
}

uint32_t dueFrame(const SpriteMovie& movie, uint32_t now) {
  // The 32-bit millisecond clock is compared as a signed difference, so a wrap of timeGetTime
  // still gives the right order. A start still ahead gives frame 0.
  const int32_t elapsed = static_cast<int32_t>(now - movie.startTime.load());
  if (elapsed <= 0) return 0;
  if (movie.duration == 0) return movie.frameCount;
  // 500 ms into a 10000 ms pass of 300 frames gives 500 x 300 / 10000 = 15. The 64-bit product
  // keeps elapsed x frameCount from overflowing.
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(elapsed)) * movie.frameCount /
                               movie.duration);
}

// A state of 0 is the stop request that ends each of these waits early.
void waitForStart(SpriteMovie& movie) {
  while (movie.state.load() != 0 && static_cast<int32_t>(timeGetTime() - movie.startTime.load()) < 0) platformSleep(1);
}

void waitForCurrentFrame(SpriteMovie& movie) {
  while (movie.state.load() != 0 && dueFrame(movie, timeGetTime()) < movie.currentFrame.load()) platformSleep(1);
}

void waitForPassEnd(SpriteMovie& movie) {
  while (movie.state.load() != 0 && timeGetTime() - movie.startTime.load() < movie.duration) platformSleep(1);
}

void stepCurrentFrame(SpriteMovie& movie) {
  uint32_t f = movie.currentFrame.load();
  // On failure, compare_exchange_weak reloads f. Steps racing from two threads each add one, and
  // none takes currentFrame past frameCount.
  while (f < movie.frameCount && !movie.currentFrame.compare_exchange_weak(f, f + 1)) {
  }
}

void reportChunkError(int n, uint32_t tag, uint64_t offset) {
  reportError(std::to_string(n) + " CHUNK READ ERROR " + itos16(tag) + " " + std::to_string(offset));
}

void reportChunkFormError(int n) { reportError(std::to_string(n) + " CHUNK READ ERROR JPEG"); }

bool readFileChunkHead(FILE* file, int form, MovieChunk& out) {
  uint8_t head[12];
  const long at = std::ftell(file);
  if (at < 0 || std::fread(head, 1, 4, file) != 4) return false;
  out.tag = readLe32(head);
  out.offset = static_cast<size_t>(at);
  out.size = 0;
  // End and index tags stop after the tag, with size 0 and dataOffset left as it was.
  if (out.tag == kTagEnd || out.tag == kTagIndex) return true;
  const size_t rest = form == 8 ? 8 : 4;
  if (std::fread(head + 4, 1, rest, file) != rest) return false;
  // The size word is the last four bytes read: at 4 in form 4 and at 8 in form 8.
  out.size = readLe32(head + rest);
  out.dataOffset = out.offset + 4 + rest;
  return true;
}

void skipFileChunkPad(FILE* file, const MovieChunk& chunk) {
  if (!(chunk.size & 1)) return;
  const long at = std::ftell(file);
  uint8_t peek[5];
  // The file position is put back whether or not the peek succeeds. A short read near the end of
  // the file leaves the position unchanged.
  if (at < 0 || std::fread(peek, 1, 5, file) != 5) {
    std::fseek(file, at, SEEK_SET);
    return;
  }
  const bool padded = !knownChunkTag(readLe32(peek)) && knownChunkTag(readLe32(peek + 1));
  std::fseek(file, at + (padded ? 1 : 0), SEEK_SET);
}

Image* readFirstFileFrame(FILE* file, int n, bool reportErrors) {
  const long start = std::ftell(file);
  uint8_t first[16] = {};
  // Up to 16 bytes are peeked to choose the form, then the position goes back so the chunk head is
  // read from the chunk's start.
  const size_t got = std::fread(first, 1, sizeof first, file);
  std::fseek(file, start, SEEK_SET);
  int form = chooseChunkForm(first, got);
  if (form == 0) {
    if (reportErrors) reportChunkFormError(n);
    // Neither form is reported only when asked, and the chunk is still read as form 4.
    form = 4;
  }
  MovieChunk c;
  // An empty first frame, or a first chunk that is not a frame, gives null without a report.
  if (!readFileChunkHead(file, form, c) || c.tag != kTagFrame || c.size == 0) return nullptr;
  // A chunk above the 1 MiB file buffer is refused before any allocation.
  if (c.size > kFileFrameBufferBytes) {
    if (reportErrors) reportChunkError(n, c.tag, c.offset);
    return nullptr;
  }
  std::vector<uint8_t> data(c.size);
  if (std::fread(data.data(), 1, c.size, file) != c.size) return nullptr;
  return decodeMovieFrame(data.data(), c.size);
}
