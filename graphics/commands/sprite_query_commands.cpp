// Sprite query commands.
#include "graphics/commands/sprite_query_commands.h"

#include <cstring>
#include <string>

#include "graphics/commands/sprite_commands.h"
#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprites.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "runtime/screen_state.h"
#include "script/script.h"

namespace {

// The object the queries read (the new one while it waits for its commit) of the sprite
// numbered by argument 1; null (reported) when the number is out of range or, with
// `report`, when there is no object.
const Sprite* visibleSprite(void* vm, const char* name, int* n, bool report = true) {
  setCommandName(name);
  *n = argInt(vm, 1);
  if (!checkSpriteNumber(*n)) return nullptr;
  const Sprite* s = currentSprite(*n);
  if (!s && report) errorc(std::to_string(*n) + kMsgSpriteNotLoaded, 1);
  return s;
}

// The slot of the sprite numbered by argument 1, loaded or not.
const SpriteSlot* slotArg(void* vm, const char* name) {
  setCommandName(name);
  const int n = argInt(vm, 1);
  return checkSpriteNumber(n) ? &g_spriteSlots[n] : nullptr;
}

// A name field as a terminated string, copied onto the stack (no allocation).
template <size_t N>
struct BoundedText {
  explicit BoundedText(const char (&field)[N]) {
    const size_t n = strnlen(field, N);
    std::memcpy(text, field, n);
    text[n] = 0;
  }
  char text[N + 1];
};

void returnPair(void* vm, int first, int32_t a, int32_t b) {
  g_scriptHost.newResultList(vm);
  g_scriptHost.returnInt(vm, first, a);
  g_scriptHost.appendResult(vm);
  g_scriptHost.returnInt(vm, first + 1, b);
  g_scriptHost.appendResult(vm);
}

// The end of the property's last queued motion, or `value` without one.
int32_t queuedOr(MotionChain& map, int bit, int n, int32_t value) {
  const Motion* last = lastQueuedMotion(map, bit, n);
  return last ? last->endValue : value;
}

int32_t percent(MotionChain& map, int bit, int n, float scale) {
  const Motion* last = lastQueuedMotion(map, bit, n);
  return last ? last->endValue : static_cast<int32_t>(static_cast<double>(scale * 100.0f) + 0.5);
}

// A high-resolution size in game pixels.
int32_t fromHighRes(const Sprite* s, int32_t v) {
  if (!(s->resolutionKind & 2)) return v;
  return static_cast<int32_t>(static_cast<float>(v) / g_assetScale + 0.5f);
}

// Image tags and sizes of a high-resolution image in game pixels.
int32_t imageUnits(const Sprite* s, int32_t v) {
  if (g_screenScale > 1.0f && s->resolutionKind == 2) return static_cast<int32_t>(static_cast<float>(v) * g_invAssetScale);
  return v;
}

// Screen coordinate of point p (0, 1, 2) along one axis of half size `half`.
int32_t pointOnAxis(MotionChain& map, int bit, int n, float position, int32_t anchor, int32_t half, int32_t p) {
  if (const Motion* last = lastQueuedMotion(map, bit, n)) return half * (p - anchor) + last->endValue;
  return static_cast<int32_t>(position - static_cast<float>(anchor * half) + static_cast<float>(half * p));
}

// Cell size from the source file's header (sprites are placeholders while jumping).
void sizeFromFile(int n, Sprite* s, int32_t* w, int32_t* h) {
  const SpriteSlot& slot = g_spriteSlots[n];
  int kind = 1;
  const char* path = resolveImagePath(slot.sourceName, &kind);
  char* buffer = allocAligned(256);
  uint32_t size = 256, capacity = buffer ? 256 : 0;
  int width = 0, height = 0, bits = 0;
  if (buffer && loadFile(path, buffer, size, capacity)) loadHeader(buffer, static_cast<int>(size), &width, &height, &bits);
  freeAligned(buffer);
  *w = width;
  *h = height;
  if (slot.clipW != 0 && slot.clipH != 0) {
    *w = slot.clipW;
    *h = slot.clipH;
  }
  s->resolutionKind = kind;
}

}  // namespace

void cmd_sp_ga(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_ga", &n))
    g_scriptHost.returnInt(vm, 2, queuedOr(g_motionA, kMotionA, n, s->alpha));
}

void cmd_sp_gl(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_gl", &n))
    g_scriptHost.returnInt(vm, 2, queuedOr(g_motionL, kMotionL, n, s->cell));
}

void cmd_sp_gcl(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_gcl", &n)) g_scriptHost.returnInt(vm, 2, s->cellLayout);
}

void cmd_sp_gwh(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_gwh", &n))
    returnPair(vm, 2, percent(g_motionW, kMotionW, n, s->scaleX), percent(g_motionH, kMotionH, n, s->scaleY));
}

void cmd_sp_gxy(void* vm) {
  int n = 0;
  const Sprite* s = visibleSprite(vm, "sp_gxy", &n);
  if (!s) return;
  const int32_t px = argInt(vm, 2), py = argInt(vm, 3);
  const int32_t hw = fromHighRes(s, s->cellWidth) >> 1, hh = fromHighRes(s, s->cellHeight) >> 1;
  returnPair(vm, 4, pointOnAxis(g_motionX, kMotionX, n, s->x, s->anchorX, hw, px),
             pointOnAxis(g_motionY, kMotionY, n, s->y, s->anchorY, hh, py));
}

void cmd_sp_gsz(void* vm) {
  int n = 0;
  Sprite* s = const_cast<Sprite*>(visibleSprite(vm, "sp_gsz", &n));
  if (!s) return;
  int32_t w = s->cellWidth, h = s->cellHeight;
  const uint8_t kind = spriteSourceKind(g_spriteSlots[n]);
  if (g_jumpMode != 0 && kind != kSourceGroup && kind != kSourceSwitchNamed) sizeFromFile(n, s, &w, &h);
  returnPair(vm, 2, fromHighRes(s, w), fromHighRes(s, h));
}

void cmd_sp_giwh(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_giwh", &n))
    returnPair(vm, 2, imageUnits(s, s->imageWidth), imageUnits(s, s->imageHeight));
}

void cmd_sp_gixy(void* vm) {
  int n = 0;
  if (const Sprite* s = visibleSprite(vm, "sp_gixy", &n))
    returnPair(vm, 2, imageUnits(s, s->imageLeft), imageUnits(s, s->imageTop));
}

void cmd_sp_gm(void* vm) {
  if (const SpriteSlot* slot = slotArg(vm, "sp_gm")) g_scriptHost.returnString(vm, 2, BoundedText(slot->maskName).text);
}

void cmd_sp_gn(void* vm) {
  if (const SpriteSlot* slot = slotArg(vm, "sp_gn")) g_scriptHost.returnString(vm, 2, BoundedText(slot->sourceName).text);
}

void cmd_sp_go(void* vm) {
  if (const SpriteSlot* slot = slotArg(vm, "sp_go")) g_scriptHost.returnInt(vm, 2, slot->order);
}
