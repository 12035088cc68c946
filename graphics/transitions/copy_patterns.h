// The rectangles of the 54 copy patterns, computed apart from the drawing so that each
// frame's copies can be checked on their own.
#pragma once
#include <vector>

#include "graphics/transitions/patterns.h"
#include "platform/gpu.h"

struct RectCopy {
  GpuRect source, dest;
  bool fromNew;  // scrolls: the new stage's copy (made after the old stage's)
};
// How a copy pattern builds its frame: which stage is the source of the copies (the
// other is the base), or the scroll order (the first copy from the old stage, the second
// from the new, no base).
enum CopySource { kCopyFromOld = 0, kCopyFromNew = 1, kCopyScroll = 2 };
CopySource copyPatternSource(int index);
// The copies of pattern `index` (0-53, registration order) for one frame, in the order
// they are made; empty rectangles and those reaching outside the canvas are left out.
void copyPatternRects(int index, const PatternProgress& p, std::vector<RectCopy>& out);
