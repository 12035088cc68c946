// Hit tests over the buttons and the arrow-key navigation between them.
#include <cstdint>

#include "graphics/sprites/sprites.h"
#include "script/script.h"
#include "shell/buttons.h"
#include "shell/display_modes.h"
#include "shell/input_wait.h"

bool buttonHit(const Button& b, int32_t x, int32_t y) {
  if (b.sprite < 0 || !validSpriteNumber(b.sprite)) return false;  // rectangles are reached by keys only
  const Sprite* s = frontSprite(b.sprite);
  if (!s) return false;
  // Sprites of the message-window layer take part only while the window is shown.
  if ((s->flags & 1) && !(g_messWindowVisible & 1)) return false;
  if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
  if (b.alphaThreshold == 0 || !s->pixels) return true;
  int64_t index = static_cast<int64_t>(y - b.top) * s->imageWidth + (x - b.left);
  if (s->resolutionKind & 2) index *= 2;  // the image is held at twice the game resolution
  if (index < 0 || index >= static_cast<int64_t>(s->imageWidth) * s->imageHeight) return false;
  return static_cast<int32_t>(s->pixels[index] >> 24) >= b.alphaThreshold;
}

int32_t buttonAt(int32_t x, int32_t y) {
  for (const auto& [sprite, id] : g_buttonIds) {
    if (id < 0 || id >= kButtonCount) continue;
    const Button& b = g_buttons[id];
    if (b.sprite != sprite) continue;  // the entry outlived its record
    if (buttonHit(b, x, y)) return id;
  }
  return -1;
}

namespace {

struct Rect {
  int32_t left, top, right, bottom;
};

// How far b lies ahead of the reference in the direction (> 0), or behind it (< 0).
int32_t distanceAlong(int direction, const Rect& ref, const Button& b) {
  switch (direction) {
    case 1: return ref.bottom - b.bottom;  // up: a smaller bottom is ahead
    case 2: return b.top - ref.top;        // down: a larger top
    case 4: return ref.right - b.right;    // left: a smaller right
    default: return b.left - ref.left;     // right: a larger left
  }
}

bool overlaps(int direction, const Rect& ref, const Button& b) {
  if (direction == 1 || direction == 2) return b.right > ref.left && ref.right > b.left;
  return b.bottom > ref.top && ref.bottom > b.top;
}

}  // namespace

int32_t navigateButtons(int direction) {
  Rect ref{};
  if (g_btnNow >= 0 && g_btnNow < kButtonCount) {
    const Button& now = g_buttons[g_btnNow];
    ref = Rect{now.left, now.top, now.right, now.bottom};
  } else {
    ref = Rect{g_cursorGameX - 10, g_cursorGameY - 10, g_cursorGameX + 1, g_cursorGameY + 10};
  }
  int32_t ahead = -1, behind = -1;
  int32_t bestAhead = 999, bestBehind = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [sprite, id] : g_buttonIds) {
      if (id < 0 || id >= kButtonCount) continue;
      const Button& b = g_buttons[id];
      if (b.sprite != sprite) continue;
      if (b.right < 1 || b.bottom < 1 || b.left >= g_canvasWidth || b.top >= g_canvasHeight) continue;
      if (pass == 0 && !overlaps(direction, ref, b)) continue;
      const int32_t d = distanceAlong(direction, ref, b);
      if (d > 0 && d < bestAhead) {
        bestAhead = d;
        ahead = id;
      } else if (d < 0 && -d > bestBehind) {
        bestBehind = -d;
        behind = id;
      }
    }
    if (ahead >= 0) return ahead;
    if (behind >= 0) return behind;  // nothing ahead: wrap around to the farthest behind
    if (g_btnNow >= 0) return g_btnNow;
  }
  return -1;  // no candidate at all: stay put
}
