// The overlap of a source placed at (x, y) on a target, shared by the rectangle kernels.
#pragma once
#include "images/image.h"

struct ImageOverlap {
  int columns, rows;          // n x m overlapping pixels
  int sourceX, sourceY;       // first source pixel
  int targetX, targetY;       // first target pixel
};

// False when the source does not overlap the target.
inline bool findOverlap(const Image* target, const Image* source, int x, int y,
                        ImageOverlap* o) {
  int64_t sw = source->width, sh = source->height, tw = target->width, th = target->height;
  if (!(-int64_t(x) < sw && x < tw && -int64_t(y) < sh && y < th)) return false;
  // Past this test every extent below fits an int.
  o->columns = static_cast<int>(tw < x + sw ? tw - x : sw);
  if (x < 0) {
    o->columns -= -x;
    o->sourceX = -x;
    o->targetX = 0;
  } else {
    o->sourceX = 0;
    o->targetX = x;
  }
  o->rows = static_cast<int>(th < y + sh ? th - y : sh);
  if (y < 0) {
    o->rows -= -y;
    o->sourceY = -y;
    o->targetY = 0;
  } else {
    o->sourceY = 0;
    o->targetY = y;
  }
  return true;
}

inline uint32_t* overlapTargetRow(Image* target, const ImageOverlap& o, int r) {
  return target->pixels + static_cast<size_t>(o.targetY + r) * target->width + o.targetX;
}
inline const uint32_t* overlapSourceRow(const Image* source, const ImageOverlap& o, int r) {
  return source->pixels + static_cast<size_t>(o.sourceY + r) * source->width + o.sourceX;
}

// Opacity as the kernels read it: above 255 (or negative) full, 1-255 scaling, 0 nothing.
inline bool isPartialOpacity(int opacity) { return static_cast<unsigned>(opacity) <= 255u; }

// The checks every blend kernel starts with; prints the message under `tag`.
bool checkBlendArguments(Image* target, const Image* source, int x, int y, const char* tag,
                         ImageOverlap* o);

// Runs kernel with the source at (x, y). With grow, a source reaching outside the target
// first gets a new transparent canvas of canvasBits (0: the target's) holding both, the
// old picture moved by the part that lay left of or above it; *target becomes the canvas.
int runGrowingKernel(Image** target, const Image* source, int x, int y, int opacity, int grow,
                     int (*kernel)(Image*, const Image*, int, int, int), const char* tag, int canvasBits);
