// Restoring one sprite of a save state from its "Image" line and its motion lines, and
// restarting the restored motion chains.
#include "persist/save_restore.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "graphics/device.h"
#include "graphics/motion/motion.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprites.h"
#include "images/image_ops_limits.h"
#include "persist/save_values.h"
#include "persist/saved_motions.h"
#include "platform/gpu.h"
#include "runtime/log.h"
#include "script/script.h"
#include "sound/sound.h"
#include "text/string_sprites.h"

namespace {

// A chain longer than this comes back cut to it.
constexpr int kMaxRestoredMotions = 99;
// An image switch resumes at least this far in, so that its cross-fade starts anew.
constexpr uint32_t kMinSwitchElapsed = 250;

void restoreMotionChains(int n, const KeyValueViews& map) {
  char key[32];
  for (const SavedMotionProperty& p : kSavedMotionProperties) {
    for (int j = 0; j < kMaxRestoredMotions; ++j) {
      std::snprintf(key, sizeof key, "Image%s%d_%d", p.letters, n, j);
      const std::span<const std::string_view> v = valuesOf(map, key);
      if (v.size() < 8) break;
      Motion m;
      std::memset(&m, 0, sizeof m);
      m.startTime = static_cast<uint32_t>(valueDec(v[0]));
      m.timeOffset = valueDec(v[1]);
      m.motionBits = static_cast<uint32_t>(valueDec(v[2]));
      m.repeatCount = static_cast<uint32_t>(valueDec(v[3]));
      m.startValue = valueDec(v[4]);
      m.endValue = valueDec(v[5]);
      m.duration = valueDec(v[6]);
      m.easing = valueDec(v[7]);
      if (p.bit == kMotionM && v.size() > 8) setMotionSecondValue(m, valueDec(v[8]));
      if (p.bit == kMotionS) {
        if (v.size() > 8) copyValue(switchMotionName(m), kSwitchNameSize, v[8]);
        // A switch without an image (a delayed switch's placeholder, or a cross-fade whose
        // image the sprite was restored with, as older saves wrote it) loads nothing.
        if (!switchMotionName(m)[0]) setMotionSecondValue(m, 1);
        if (m.startTime < kMinSwitchElapsed) m.startTime = kMinSwitchElapsed;
      }
      (*p.map)[n].push_back(m);
    }
  }
}

// The "ImageF" line of sprite n; one of fewer than 5 values restarts no movie.
std::span<const std::string_view> movieLine(int n, const KeyValueViews& map) {
  char key[24];
  std::snprintf(key, sizeof key, "ImageF%d", n);
  return valuesOf(map, key);
}
bool hasMovieLine(int n, const KeyValueViews& map) { return movieLine(n, map).size() >= 5; }

// A movie sprite restarts its movie from its "ImageF" line. Without the line it keeps its
// place as a blank of the saved size.
bool restoreMovieObject(int n, SpriteSlot& slot, Sprite** front, int width, int height, const KeyValueViews& map) {
  const std::span<const std::string_view> line = movieLine(n, map);
  if (line.size() < 5) return createSpriteTexture(front, width, height, 2);
  int32_t values[6] = {};
  const int count = line.size() < 6 ? static_cast<int>(line.size()) : 6;
  for (int i = 0; i < count; ++i) values[i] = valueDec(line[i]);
  return restoreMovieSprite(n, front, slot, values, count);
}

// The front object from the slot's source; false when it could not be made.
bool createFrontObject(int n, SpriteSlot& slot, int width, int height, uint32_t flags, int cellWord,
                       const KeyValueViews& map) {
  Sprite** front = &g_sprites[n][slot.frontIndex];
  const uint8_t kind = spriteSourceKind(slot);
  if (slot.fontSize != 0) return rebuildStringSprite(front, slot);
  if (kind & kSourceSwitch) {
    if (!*front && !(*front = allocateSprite())) return false;
    (*front)->imageWidth = width;
    (*front)->imageHeight = height;
    (*front)->flags = flags;
    return rebuildSwitchSprite(front, slot);
  }
  // Sizes read from the save get the limits of pictures before anything is made of them.
  const bool sized = (kind & kSourceGroup) || ((kind & kSourceMovie) && !hasMovieLine(n, map));
  if (sized && !decodeSizeAllowed(width, height)) return false;
  if (kind & kSourceMovie) return restoreMovieObject(n, slot, front, width, height, map);
  if (kind & kSourceGroup) return createRenderSprite(front, width, height, static_cast<int>(flags));
  if (loadSpriteImage(slot.sourceName, front, slot, cellWord & 0xFF, flags) == 0) return false;
  setSpriteCell(nullptr, front, cellWord >> 8, false);
  return true;
}

// Sprite n gone again: no object, movie or quake, an empty slot.
void leaveSpriteEmpty(int n, SpriteSlot& slot) {
  removeSpriteMovie(n);
  g_spriteQuakes.erase(n);
  destroySprite(&g_sprites[n][slot.frontIndex]);
  std::memset(&slot, 0, sizeof slot);
}

// Whether the budget refused anything since the restore began.
bool pastAllowance(RestoreAllowance& allowance) {
  if (gpuTextureBudgetRefusals() != allowance.refusals) allowance.spent = true;
  return allowance.spent;
}

}  // namespace

SpriteRestored restoreSavedSprite(int n, std::span<const std::string_view> v, const KeyValueViews& map,
                                  RestoreAllowance& allowance) {
  if (allowance.spent) return SpriteRestored::kPastLimit;
  SpriteSlot& slot = g_spriteSlots[n];
  copyValue(slot.sourceName, sizeof slot.sourceName, v[0]);
  if (v.size() > 55) copyValue(slot.secondName, sizeof slot.secondName, v[55]);
  copyValue(slot.maskName, sizeof slot.maskName, v[1]);
  copyValue(slot.faceOrKind, sizeof slot.faceOrKind, v[2]);
  if (v[2].size() >= 2) {
    slot.fontSize = valueDec(v[3]);
    slot.fontStyle = valueDec(v[4]);
    slot.fontColor1 = static_cast<int32_t>(valueHex(v[5]));
    slot.fontColor2 = static_cast<int32_t>(valueHex(v[6]));
    slot.fontColor3 = static_cast<int32_t>(valueHex(v[7]));
  }
  slot.order = valueDec(v[8]);
  slot.quakeAmplitudeX = valueDec(v[9]);
  slot.quakeRepeatX = valueDec(v[10]);
  slot.quakeEasingX = valueDec(v[11]);
  slot.quakeWaveX = valueDec(v[12]);
  slot.quakeStartX = static_cast<uint32_t>(valueDec(v[13]));
  slot.quakePeriodX = valueDec(v[14]);
  slot.quakeOffsetX = valueFloat(v[15]);
  slot.quakeAmplitudeY = valueDec(v[16]);
  slot.quakeRepeatY = valueDec(v[17]);
  slot.quakeEasingY = valueDec(v[18]);
  slot.quakeWaveY = valueDec(v[19]);
  slot.quakeStartY = static_cast<uint32_t>(valueDec(v[20]));
  slot.quakePeriodY = valueDec(v[21]);
  slot.quakeOffsetY = valueFloat(v[22]);
  int32_t* effects[8] = {&slot.effectNegative, &slot.effectGray,  &slot.effectRotation, &slot.effectBrightContrast,
                         &slot.effectColor,    &slot.effectHsl,   &slot.effectBlur,     &slot.effectMosaic};
  for (int i = 0; i < 8; ++i) *effects[i] = valueDec(v[23 + i]);
  const uint32_t flags = static_cast<uint32_t>(valueDec(v[31]));
  const int width = valueDec(v[36]), height = valueDec(v[37]);
  const int cellWord = valueDec(v[47]);
  if (slot.quakeAmplitudeX != 0 || slot.quakeAmplitudeY != 0) g_spriteQuakes[n] = n;

  if (!createFrontObject(n, slot, width, height, flags, cellWord, map)) {
    if (pastAllowance(allowance)) {
      leaveSpriteEmpty(n, slot);
      return SpriteRestored::kPastLimit;
    }
    // Reported and left empty; the rest of the save is restored.
    errorc("Image" + std::to_string(n) + ": the sprite (" + std::to_string(width) + " x " +
               std::to_string(height) + ") cannot be made and is left empty",
           1);
    leaveSpriteEmpty(n, slot);
    return SpriteRestored::kFailed;
  }
  Sprite** front = &g_sprites[n][slot.frontIndex];
  Sprite* s = *front;
  s->flags = flags;
  s->alpha = valueDec(v[32]);
  s->blendMode = valueDec(v[33]);
  s->shaderIndex = valueDec(v[34]);
  s->color = static_cast<int32_t>(valueHex(v[35]));
  float* floats[7] = {&s->x, &s->y, &s->scaleX, &s->scaleY, &s->rotX, &s->rotY, &s->rotZ};
  for (int i = 0; i < 7; ++i) *floats[i] = valueFloat(v[38 + i]);
  s->anchorX = valueDec(v[45]);
  s->anchorY = valueDec(v[46]);
  s->parent = valueDec(v[48]);
  s->maskValue2 = valueDec(v[49]);
  s->maskValue1 = valueDec(v[50]);
  s->maskMode = valueDec(v[51]);
  s->transformDirty = 1;
  slot.deleteAfterMotion = valueDec(v[52]);
  if (v.size() > 54) {
    slot.maskX = valueDec(v[53]);
    slot.maskY = valueDec(v[54]);
  }
  if (slot.maskName[0]) loadTexture2(front, slot, slot.maskX, slot.maskY);
  // A mask the budget refused leaves the sprite past it too.
  if (pastAllowance(allowance)) {
    leaveSpriteEmpty(n, slot);
    return SpriteRestored::kPastLimit;
  }
  Sprite** twin = &g_sprites[n][slot.frontIndex ^ 1];
  if (!spSetting2(front, twin, slot, n, s->parent)) return SpriteRestored::kFailed;
  restoreMotionChains(n, map);
  return SpriteRestored::kMade;
}

void resumeMotionChains(MotionChain& map, int bit, uint32_t now) {
  map.forEach([&](int n, MotionList& chain) {
    if (chain.empty()) return;
    Motion& first = chain.front();
    first.startTime = now - first.startTime;
    // Queued image switches keep their start times while the chain plays: a switch still
    // waiting for its delay waits for the rest of it.
    if (bit == kMotionS)
      for (auto m = std::next(chain.begin()); m != chain.end(); ++m) m->startTime = now - m->startTime;
    map.setPlaying(n, &first);
    g_spriteSlots[n].runningMotions |= 1u << bit;
  });
}

void resumeRestoredTimers(uint32_t now) {
  if (g_quakeStartX) g_quakeStartX = now - g_quakeStartX;
  if (g_quakeStartY) g_quakeStartY = now - g_quakeStartY;
  for (const auto& [n, unused] : g_spriteQuakes) {
    (void)unused;
    if (!validSpriteNumber(n)) continue;
    SpriteSlot& slot = g_spriteSlots[n];
    if (slot.quakeStartX) slot.quakeStartX = now - slot.quakeStartX;
    if (slot.quakeStartY) slot.quakeStartY = now - slot.quakeStartY;
  }
  for (const SavedMotionProperty& p : kSavedMotionProperties) resumeMotionChains(*p.map, p.bit, now);
}
