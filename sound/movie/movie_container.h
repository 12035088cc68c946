// The two movie containers and their frame chunks, read from bytes with every header
// value checked before it is used.
//
// Our own container: a 44-byte header (little-endian words: 0 tag "MJPG" or "THOR",
// 4 frame data size, 20 duration in ms, 24 frame count, 28 width, 32 height, 40 sound
// track length), the sound track (WAVE or Ogg) at 44, then the frame chunks or the Theora
// data. Motion-JPEG AVI: words at fixed offsets (4 RIFF size, 48 frame count, 64 width,
// 68 height, 132 rate, 196 compression "MJPG"), frame chunks from byte 2048.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t kMovieHeaderBytes = 44;
constexpr int32_t kAviFramesStart = 2048;
constexpr uint32_t kMovieHeadBytes = 256;         // what the header reader looks at
constexpr uint32_t kFileFrameBufferBytes = 1048576;  // largest chunk read from the file
// The largest movie frame, in pixels: 4096 x 4096 holds every real movie (4K included)
// and bounds what decoding one frame costs. Larger frames are refused before decoding.
constexpr int64_t kMaxMovieFramePixels = int64_t(4096) * 4096;

constexpr uint32_t fourCc(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 |
         uint32_t(uint8_t(t[3])) << 24;
}
constexpr uint32_t kTagRiff = fourCc("RIFF"), kTagMjpg = fourCc("MJPG"), kTagThor = fourCc("THOR");
constexpr uint32_t kTagFrame = fourCc("00dc"), kTagEnd = fourCc("EOF "), kTagIndex = fourCc("idx1");

inline uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

enum MovieHeaderResult {
  kMovieHeaderOk = 0,
  kMovieHeaderUnknown,  // neither container: " 動画形式が不正です "
  kMovieHeaderAviTag,   // AVI without "MJPG" at 196: " 非対応のAVI形式が不正です "
  kMovieHeaderBad,      // a value that cannot be right (reported like an unknown format)
};

struct MovieHeaderInfo {
  uint32_t tag;  // first four bytes
  bool theora;   // "THOR"
  int32_t dataSize;
  int32_t dataStart;
  int32_t audioLength;
  uint32_t frameCount;
  uint32_t duration;  // ms of one pass
  int32_t framesPerSecond;  // the argument, or the AVI's rate when the argument was 0
  int32_t width, height;
};

// head: the file's first headBytes bytes; fileSize: the whole file's size. fps: the
// sp_ani argument (0 takes the AVI's rate); maxSide: the largest frame width or height.
// Rejects a frame count of 0 or more than the data can hold, a duration or rate of 0, a
// size of 0, above maxSide or above kMaxMovieFramePixels, and a sound track or data
// reaching past the file.
MovieHeaderResult parseMovieHeader(const uint8_t* head, size_t headBytes, uint64_t fileSize, int32_t fps,
                                   int32_t maxSide, MovieHeaderInfo& out);

// The chunk form of the first chunk (its first 16 bytes, fewer when the data is short):
// 8 when bytes 12-13 are FF D8, 4 when bytes 8-9 are FF D8 or 89 50, 0 when neither.
int chooseChunkForm(const uint8_t* first, size_t bytes);

struct MovieChunk {
  uint32_t tag;
  uint32_t size;
  size_t offset;      // of the tag
  size_t dataOffset;  // of the data
};
// The chunk at offset of a form-4 or form-8 stream (form 0 reads as 4). False when its
// head or its data reaches past size.
bool readMovieChunk(const uint8_t* data, size_t size, size_t offset, int form, MovieChunk& out);
// Where the chunk after c starts: right after its data, or one byte on when the data is
// odd-sized and the tag sits after a pad byte (RIFF writers pad chunks to even sizes).
size_t nextMovieChunk(const uint8_t* data, size_t size, const MovieChunk& c);
bool knownChunkTag(uint32_t tag);
// Whether a frame's JPEG or PNG header gives a size within kMaxMovieFramePixels.
bool movieFrameSizeAllowed(const uint8_t* data, uint32_t size);
// The pixels of a frame's picture by its JPEG or PNG header; 0 when unreadable or past
// kMaxMovieFramePixels (such a frame is never decoded).
uint64_t movieFramePixels(const uint8_t* data, uint32_t size);
// The pixels of the pictures decoded ahead from the chunks of data at first (form from the
// first chunk): up to frames chunks, up to the first that is no frame; an empty chunk repeats
// the frame before it and adds none. The count of pictures out.
uint64_t aheadPicturePixels(const uint8_t* data, size_t size, size_t first, uint32_t frames, uint32_t* pictures);
// The coded frame (pixels) of the Theora stream starting at data, from the identification
// headers of its first pages (those that begin a stream, which come before all others); 0
// when none of them has one.
uint64_t theoraCodedPixels(const uint8_t* data, size_t size);
