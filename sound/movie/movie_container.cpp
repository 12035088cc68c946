// Header and chunk reading of the movie containers.
#include "sound/movie/movie_container.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "images/image_ops_limits.h"
#include "images/jpeg.h"
#include "images/png.h"

namespace {

// Checks only two bytes, a JPEG start (FF D8) or the start of the PNG signature (89 50), so the
// caller must have at least two bytes at p; chooseChunkForm checks the length before it calls
// this.
bool imageMagic(const uint8_t* p) { return (p[0] == 0xFF && p[1] == 0xD8) || (p[0] == 0x89 && p[1] == 0x50); }

// The smallest chunk (a 4-byte form head with no data) bounds the frames the data can hold.
constexpr uint64_t kSmallestChunk = 8;

}  // namespace

// out is zeroed first, but a refusal can come after some fields are filled, so only a
// kMovieHeaderOk result makes out usable.
MovieHeaderResult parseMovieHeader(const uint8_t* head, size_t headBytes, uint64_t fileSize, int32_t fps,
                                   int32_t maxSide, MovieHeaderInfo& out) {
  out = MovieHeaderInfo{};
  // Fewer than four bytes give no tag at all, so this reports an unknown format rather than a bad
  // value.
  if (headBytes < 4) return kMovieHeaderUnknown;
  out.tag = readLe32(head);
  out.framesPerSecond = fps;
  uint32_t width = 0, height = 0;
  uint64_t frameBytes = 0;  // room the frames have in the file
  if (out.tag == kTagRiff) {
    // The AVI checks need the word at 196, so the head must reach byte 200.
    if (headBytes < 200) return kMovieHeaderBad;
    if (readLe32(head + 196) != kTagMjpg) return kMovieHeaderAviTag;
    // The RIFF word counts the bytes after the 8-byte RIFF head, so 0x1000 gives 4104 bytes in
    // all. The 64-bit sum keeps 0xFFFFFFFF + 8 from wrapping, and the total must pass 2048 so the
    // frames have room.
    const uint64_t riff = uint64_t(readLe32(head + 4)) + 8;
    if (riff > fileSize || riff > INT32_MAX || riff <= uint64_t(kAviFramesStart)) return kMovieHeaderBad;
    out.dataSize = int32_t(riff);
    if (fps == 0) out.framesPerSecond = int32_t(readLe32(head + 132));
    out.frameCount = readLe32(head + 48);
    width = readLe32(head + 64);
    height = readLe32(head + 68);
    out.audioLength = 0;
    out.dataStart = kAviFramesStart;
    // With the 4104-byte example, the frames have 4104 - 2048 = 2056 bytes.
    frameBytes = riff - kAviFramesStart;
  } else if (out.tag == kTagMjpg || out.tag == kTagThor) {
    if (headBytes < uint32_t(kMovieHeaderBytes)) return kMovieHeaderBad;
    out.theora = out.tag == kTagThor;
    const uint32_t data = readLe32(head + 4), audio = readLe32(head + 40);
    out.duration = readLe32(head + 20);
    out.frameCount = readLe32(head + 24);
    width = readLe32(head + 28);
    height = readLe32(head + 32);
    // Both values are stored as signed 32-bit fields, so larger words are refused before the cast.
    if (data > INT32_MAX || audio > INT32_MAX) return kMovieHeaderBad;
    // At most 44 + 2 x INT32_MAX, so the 64-bit sum cannot wrap.
    if (uint64_t(kMovieHeaderBytes) + audio + data > fileSize) return kMovieHeaderBad;
    out.dataSize = int32_t(data);
    out.audioLength = int32_t(audio);
    out.dataStart = kMovieHeaderBytes;
    frameBytes = data;
  } else {
    return kMovieHeaderUnknown;
  }
  // Zero frames, a zero width or a zero height are refused here, before any division or allocation
  // uses them.
  if (out.frameCount == 0 || width == 0 || height == 0) return kMovieHeaderBad;
  if (width > uint32_t(maxSide) || height > uint32_t(maxSide)) return kMovieHeaderBad;
  // The product is taken in 64 bits because two values up to maxSide can pass 32 bits.
  if (uint64_t(width) * height > uint64_t(kMaxMovieFramePixels)) return kMovieHeaderBad;
  // Frames get the limits of pictures, whatever the device could hold.
  if (!decodeSizeAllowed(int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX))))
    return kMovieHeaderBad;
  // Theora packets can be smaller than a chunk head, but never empty pages.
  if (!out.theora && uint64_t(out.frameCount) * kSmallestChunk > frameBytes) return kMovieHeaderBad;
  // A Theora stream needs only one byte per frame. An MJPG stream needs 8 per frame: 100 frames
  // need 800 bytes of chunk data, while Theora needs 100.
  if (out.theora && out.frameCount > frameBytes) return kMovieHeaderBad;
  if (out.framesPerSecond < 0) return kMovieHeaderBad;
  // A known rate sets the duration: 300 frames at 30 fps give 300 x 1000 / 30 = 10000 ms. Without
  // a rate, the own container keeps the header's duration, and an AVI has none.
  if (out.framesPerSecond != 0)
    out.duration = uint32_t(uint64_t(out.frameCount) * 1000 / uint32_t(out.framesPerSecond));
  else if (out.tag == kTagRiff)
    return kMovieHeaderBad;  // no rate in the file and none given
  // A header duration of 0, or a rounded one such as 5 frames at 10000 fps (5000 / 10000 = 0), is
  // refused.
  if (out.duration == 0) return kMovieHeaderBad;
  out.width = int32_t(width);
  out.height = int32_t(height);
  return kMovieHeaderOk;
}

// Form 8 has a 12-byte head with a JPEG only at 12. Form 4 has an 8-byte head with a JPEG or PNG
// at 8. Form 8 is tested first, so it wins when both could match.
int chooseChunkForm(const uint8_t* first, size_t bytes) {
  if (bytes >= 14 && first[12] == 0xFF && first[13] == 0xD8) return 8;
  if (bytes >= 10 && imageMagic(first + 8)) return 4;
  return 0;
}

bool readMovieChunk(const uint8_t* data, size_t size, size_t offset, int form, MovieChunk& out) {
  // Any form other than 8, 0 included, reads an 8-byte head. The size word is always the head's
  // last four bytes: at 4 in form 4 and at 8 in form 8.
  const size_t head = form == 8 ? 12 : 8;
  // offset is tested against size first so that size - offset cannot wrap.
  if (offset > size || size - offset < 4) return false;
  out.tag = readLe32(data + offset);
  out.offset = offset;
  out.size = 0;
  out.dataOffset = offset + 4;
  // End and index tags are accepted with only their four bytes present: size stays 0 and the data
  // starts right after the tag.
  if (out.tag == kTagEnd || out.tag == kTagIndex) return true;  // the end needs no more
  if (size - offset < head) return false;
  out.size = readLe32(data + offset + head - 4);
  out.dataOffset = offset + head;
  // Comparing against the room left, not dataOffset + size, keeps the test free of overflow.
  return out.size <= size - out.dataOffset;
}

bool knownChunkTag(uint32_t tag) { return tag == kTagFrame || tag == kTagEnd || tag == kTagIndex; }

size_t nextMovieChunk(const uint8_t* data, size_t size, const MovieChunk& c) {
  const size_t next = c.dataOffset + c.size;
  // next + 5 <= size keeps both reads in range, the word at next and the word one byte later.
  // readMovieChunk already bounded next by size.
  if ((c.size & 1) && next + 5 <= size && !knownChunkTag(readLe32(data + next)) &&
      knownChunkTag(readLe32(data + next + 1)))
    return next + 1;
  return next;
}

// The header readers take an int size, so sizes above INT32_MAX are refused. Anything that does
// not start like a PNG goes to the JPEG reader.
uint64_t movieFramePixels(const uint8_t* data, uint32_t size) {
  if (!data || size < 2 || size > INT32_MAX) return 0;
  int width = 0, height = 0, bits = 0;
  if (data[0] == 0x89 && data[1] == 0x50)
    readPngHeader(data, int(size), &width, &height, &bits);
  else
    readJpegHeader(data, int(size), &width, &height, &bits);
  // A reader that cannot parse leaves width or height at 0, which gives 0 here.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxMovieFramePixels) return 0;
  return uint64_t(width) * uint64_t(height);
}

bool movieFrameSizeAllowed(const uint8_t* data, uint32_t size) { return movieFramePixels(data, size) != 0; }

uint64_t aheadPicturePixels(const uint8_t* data, size_t size, size_t first, uint32_t frames, uint32_t* pictures) {
  uint64_t pixels = 0;
  uint32_t count = 0;
  // The form is chosen once from the first chunk and used for every later chunk. A first offset at
  // or past size gives form 0, which reads like form 4.
  const int form = first < size ? chooseChunkForm(data + first, size - first) : 0;
  size_t at = first;
  for (uint32_t i = 0; i < frames; ++i) {
    MovieChunk c;
    // The scan ends at the first chunk that is unreadable or not a frame, so counted pictures can
    // be fewer than frames.
    if (!readMovieChunk(data, size, at, form, c) || c.tag != kTagFrame) break;
    if (c.size != 0) {
      pixels += movieFramePixels(data + c.dataOffset, c.size);
      ++count;
    }
    at = nextMovieChunk(data, size, c);
  }
  if (pictures) *pictures = count;
  return pixels;
}

uint64_t theoraCodedPixels(const uint8_t* data, size_t size) {
  constexpr size_t kPageHead = 27;  // "OggS" ... the segment count; the lacing values follow
  uint64_t pixels = 0;
  size_t at = 0;
  // Only a run of pages starting at data is read, each marked as beginning a stream (bit 2 of byte
  // 5). The scan ends at the first page without that mark or without "OggS". at never passes size,
  // so size - at does not wrap.
  while (data && size - at > kPageHead && std::memcmp(data + at, "OggS", 4) == 0 && (data[at + 5] & 2)) {
    const size_t segments = data[at + 26];
    // The lacing table must fit in the bytes left.
    if (size - at - kPageHead < segments) break;
    size_t body = 0;
    // The page body is the sum of the lacing values, at most 255 x 255 bytes.
    for (size_t s = 0; s < segments; ++s) body += data[at + kPageHead + s];
    const uint8_t* packet = data + at + kPageHead + segments;
    const size_t available = std::min(body, size - at - kPageHead - segments);
    // The identification header: 0x80 "theora", the version, then the frame size in
    // macroblocks (16 bits each, big-endian).
    if (available >= 14 && std::memcmp(packet, "\x80theora", 7) == 0) {
      // Macroblock counts times 16: 0x0050 gives 80 x 16 = 1280 pixels. The largest frame over all
      // the streams is kept.
      const uint64_t width = uint64_t(packet[10] << 8 | packet[11]) * 16;
      const uint64_t height = uint64_t(packet[12] << 8 | packet[13]) * 16;
      pixels = std::max(pixels, width * height);
    }
    // A page cut short ends the scan after its packet was looked at.
    if (available < body) break;
    at += kPageHead + segments + body;
  }
  return pixels;
}
