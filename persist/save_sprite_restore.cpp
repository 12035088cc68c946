// Restoring one sprite of a save state from its "Image" line and its motion lines, and
// restarting the restored motion chains.
#include "persist/save_restore.h"

#include <cstdio>
#include <cstring>

#include "graphics/motion/motion.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprites.h"
#include "persist/saved_motions.h"
#include "runtime/convert.h"
#include "sound/sound.h"
#include "text/string_sprites.h"

namespace {

// A chain longer than this comes back cut to it.
constexpr int kMaxRestoredMotions = 99;
// An image switch resumes at least this far in, so that its cross-fade starts anew.
constexpr uint32_t kMinSwitchElapsed = 250;

void copyText(char* target, size_t capacity, const std::string& text) {
  const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(target, text.data(), n);
  std::memset(target + n, 0, capacity - n);
}

void restoreMotionChains(int n, const KeyValueMap& map) {
  char key[32];
  for (const SavedMotionProperty& p : kSavedMotionProperties) {
    for (int j = 0; j < kMaxRestoredMotions; ++j) {
      std::snprintf(key, sizeof key, "Image%s%d_%d", p.letters, n, j);
      auto line = map.find(key);
      if (line == map.end() || line->second.size() < 8) break;
      const std::vector<std::string>& v = line->second;
      Motion m;
      std::memset(&m, 0, sizeof m);
      m.startTime = static_cast<uint32_t>(stoi10(v[0]));
      m.timeOffset = stoi10(v[1]);
      m.motionBits = static_cast<uint32_t>(stoi10(v[2]));
      m.repeatCount = static_cast<uint32_t>(stoi10(v[3]));
      m.startValue = stoi10(v[4]);
      m.endValue = stoi10(v[5]);
      m.duration = stoi10(v[6]);
      m.easing = stoi10(v[7]);
      if (p.bit == kMotionM && v.size() > 8) setMotionSecondValue(m, stoi10(v[8]));
      if (p.bit == kMotionS) {
        if (v.size() > 8) copyText(switchMotionName(m), kSwitchNameSize, v[8]);
        if (m.startTime < kMinSwitchElapsed) m.startTime = kMinSwitchElapsed;
      }
      (*p.map)[n].push_back(m);
    }
  }
}

// A movie sprite restarts its movie from its "ImageF" line. Without the line it keeps its
// place as a blank of the saved size.
bool restoreMovieObject(int n, SpriteSlot& slot, Sprite** front, int width, int height, const KeyValueMap& map) {
  char key[24];
  std::snprintf(key, sizeof key, "ImageF%d", n);
  auto line = map.find(key);
  if (line == map.end() || line->second.size() < 5) return createSpriteTexture(front, width, height, 2);
  int32_t values[6] = {};
  const int count = line->second.size() < 6 ? static_cast<int>(line->second.size()) : 6;
  for (int i = 0; i < count; ++i) values[i] = stoi10(line->second[i]);
  return restoreMovieSprite(n, front, slot, values, count);
}

// The front object from the slot's source; false when it could not be made.
bool createFrontObject(int n, SpriteSlot& slot, int width, int height, uint32_t flags, int cellWord,
                       const KeyValueMap& map) {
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
  if (kind & kSourceMovie) return restoreMovieObject(n, slot, front, width, height, map);
  if (kind & kSourceGroup) return createRenderSprite(front, width, height, static_cast<int>(flags));
  if (loadSpriteImage(slot.sourceName, front, slot, cellWord & 0xFF, flags) == 0) return false;
  setSpriteCell(nullptr, front, cellWord >> 8, false);
  return true;
}

}  // namespace

void restoreSavedSprite(int n, const std::vector<std::string>& v, const KeyValueMap& map) {
  SpriteSlot& slot = g_spriteSlots[n];
  copyText(slot.sourceName, sizeof slot.sourceName, v[0]);
  if (v.size() > 55) copyText(slot.secondName, sizeof slot.secondName, v[55]);
  copyText(slot.maskName, sizeof slot.maskName, v[1]);
  copyText(slot.faceOrKind, sizeof slot.faceOrKind, v[2]);
  if (v[2].size() >= 2) {
    slot.fontSize = stoi10(v[3]);
    slot.fontStyle = stoi10(v[4]);
    slot.fontColor1 = static_cast<int32_t>(stoi16(v[5]));
    slot.fontColor2 = static_cast<int32_t>(stoi16(v[6]));
    slot.fontColor3 = static_cast<int32_t>(stoi16(v[7]));
  }
  slot.order = stoi10(v[8]);
  slot.quakeAmplitudeX = stoi10(v[9]);
  slot.quakeRepeatX = stoi10(v[10]);
  slot.quakeEasingX = stoi10(v[11]);
  slot.quakeWaveX = stoi10(v[12]);
  slot.quakeStartX = static_cast<uint32_t>(stoi10(v[13]));
  slot.quakePeriodX = stoi10(v[14]);
  slot.quakeOffsetX = stof10(v[15]);
  slot.quakeAmplitudeY = stoi10(v[16]);
  slot.quakeRepeatY = stoi10(v[17]);
  slot.quakeEasingY = stoi10(v[18]);
  slot.quakeWaveY = stoi10(v[19]);
  slot.quakeStartY = static_cast<uint32_t>(stoi10(v[20]));
  slot.quakePeriodY = stoi10(v[21]);
  slot.quakeOffsetY = stof10(v[22]);
  int32_t* effects[8] = {&slot.effectNegative, &slot.effectGray,  &slot.effectRotation, &slot.effectBrightContrast,
                         &slot.effectColor,    &slot.effectHsl,   &slot.effectBlur,     &slot.effectMosaic};
  for (int i = 0; i < 8; ++i) *effects[i] = stoi10(v[23 + i]);
  const uint32_t flags = static_cast<uint32_t>(stoi10(v[31]));
  const int width = stoi10(v[36]), height = stoi10(v[37]);
  const int cellWord = stoi10(v[47]);
  if (slot.quakeAmplitudeX != 0 || slot.quakeAmplitudeY != 0) g_spriteQuakes[n] = n;

  if (!createFrontObject(n, slot, width, height, flags, cellWord, map)) return;
  Sprite** front = &g_sprites[n][slot.frontIndex];
  Sprite* s = *front;
  s->flags = flags;
  s->alpha = stoi10(v[32]);
  s->blendMode = stoi10(v[33]);
  s->shaderIndex = stoi10(v[34]);
  s->color = static_cast<int32_t>(stoi16(v[35]));
  float* floats[7] = {&s->x, &s->y, &s->scaleX, &s->scaleY, &s->rotX, &s->rotY, &s->rotZ};
  for (int i = 0; i < 7; ++i) *floats[i] = stof10(v[38 + i]);
  s->anchorX = stoi10(v[45]);
  s->anchorY = stoi10(v[46]);
  s->parent = stoi10(v[48]);
  s->maskValue2 = stoi10(v[49]);
  s->maskValue1 = stoi10(v[50]);
  s->maskMode = stoi10(v[51]);
  s->transformDirty = 1;
  slot.deleteAfterMotion = stoi10(v[52]);
  if (v.size() > 54) {
    slot.maskX = stoi10(v[53]);
    slot.maskY = stoi10(v[54]);
  }
  if (slot.maskName[0]) loadTexture2(front, slot, slot.maskX, slot.maskY);
  Sprite** twin = &g_sprites[n][slot.frontIndex ^ 1];
  if (!spSetting2(front, twin, slot, n, s->parent)) return;
  restoreMotionChains(n, map);
}

void resumeMotionChains(MotionChain& map, int bit, uint32_t now) {
  for (auto& [n, chain] : map) {
    if (!validSpriteNumber(n) || chain.empty()) continue;
    SpriteSlot& slot = g_spriteSlots[n];
    Motion& first = chain.front();
    first.startTime = now - first.startTime;
    slot.currentMotion[bit] = &first;
    slot.runningMotions |= 1u << bit;
  }
}
