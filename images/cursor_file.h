// Readers for cursor files held in memory: ".cur" (one frame, the entry nearest 32 x 32
// with the most colours) and ".ani" (RIFF "ACON": frames, sequence and step times).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct CursorFrame {
  int32_t width = 0, height = 0;
  int32_t hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top first; alpha 0 is transparent
};

struct CursorAnimation {
  std::vector<CursorFrame> frames;
  std::vector<int32_t> sequence;  // frame index of each step
  std::vector<int32_t> steps;     // time of each step in 1/60 s (at least 1)
};

// A ".cur" (or ".ico") file; false when it is not one or is cut short.
bool readCursorFile(const void* data, size_t size, CursorFrame* out);
// An ".ani" file whose frames are cursor files; false when it is not one, is cut short,
// or holds raw-bitmap frames.
bool readAnimatedCursor(const void* data, size_t size, CursorAnimation* out);
struct Image;
// Any other image as a cursor: alpha below 128 transparent, the rest opaque, hot spot at
// the top left.
void cursorFrameFromImage(const Image* image, CursorFrame* out);
// A step time in milliseconds.
inline uint32_t cursorStepMs(int32_t jiffies) { return static_cast<uint32_t>(jiffies) * 1000u / 60u; }
