// Image effect and mask commands.
#include "graphics/commands/sprite_effect_commands.h"

#include <cstring>
#include <string>

#include "graphics/commands/sprite_commands.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_images.h"
#include "graphics/sprites/sprite_messages.h"
#include "graphics/sprites/sprites.h"
#include "runtime/paths.h"
#include "script/script.h"

namespace {

// Keeps only the low 8 bits, as unsigned. For example, 300 gives 44 and -1 gives 255.
uint32_t byteOf(int32_t v) { return static_cast<uint32_t>(v) & 0xFFu; }

// Stores pack(arguments 2..Count+1) into the slot field of the sprite in argument 1.
template <int Count, typename Pack>
void storeEffect(void* vm, const char* name, int32_t SpriteSlot::*field, Pack pack) {
  setCommandName(name);
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  int32_t v[Count];
  for (int i = 0; i < Count; ++i) v[i] = argInt(vm, 2 + i);
  // Writes into the slot rather than into a sprite object, so the effect is recorded even when no
  // image is loaded under n. An out-of-range number is reported by checkSpriteNumber under the
  // name set first, and nothing is stored.
  g_spriteSlots[n].*field = pack(v);
}

}  // namespace

// Brightness goes in bits 8-15 and contrast in bits 0-7. For example, (-1, 128) gives 0xFF80.
int32_t packBrightContrast(int32_t brightness, int32_t contrast) {
  return static_cast<int32_t>(byteOf(brightness) << 8 | byteOf(contrast));
}
// Red is shifted and then masked to 24 bits, so only its low byte survives, just as for green and
// blue. For example, (255, 128, 0) gives 0xFF8000, and a red of 0x1FF also gives 0xFF0000 in the
// top byte.
int32_t packColor(int32_t red, int32_t green, int32_t blue) {
  return static_cast<int32_t>((static_cast<uint32_t>(red) << 16 & 0xFFFFFFu) | byteOf(green) << 8 | byteOf(blue));
}
// Hue is shifted into bits 16 and up without a mask, so its value is kept up to 16 bits. For
// example, (360, 100, 50) gives 0x01686432.
int32_t packHsl(int32_t hue, int32_t saturation, int32_t lightness) {
  return static_cast<int32_t>(static_cast<uint32_t>(hue) << 16 | byteOf(saturation) << 8 | byteOf(lightness));
}
// High goes into the top 16 bits and low is OR'd in unmasked. For example, (3, 5) gives
// 0x00030005.
int32_t packPair(int32_t high, int32_t low) {
  return static_cast<int32_t>(static_cast<uint32_t>(high) << 16 | static_cast<uint32_t>(low));
}
// Edge widths of 1 and below all give 1, and 2 also gives 1. Above that it is edge - 1, so 5 gives
// 4.
int32_t maskModeFor(int32_t edge) { return edge < 2 ? 1 : edge - 1; }

void cmd_sp_neg(void* vm) {
  // Any non-zero argument is stored as 1.
  storeEffect<1>(vm, "sp_neg", &SpriteSlot::effectNegative, [](const int32_t* v) { return v[0] != 0 ? 1 : 0; });
}
void cmd_sp_gray(void* vm) {
  storeEffect<1>(vm, "sp_gray", &SpriteSlot::effectGray, [](const int32_t* v) { return v[0] != 0 ? 1 : 0; });
}
void cmd_sp_rot(void* vm) {
  storeEffect<1>(vm, "sp_rot", &SpriteSlot::effectRotation, [](const int32_t* v) { return v[0]; });
}
void cmd_sp_bc(void* vm) {
  storeEffect<2>(vm, "sp_bc", &SpriteSlot::effectBrightContrast,
                 [](const int32_t* v) { return packBrightContrast(v[0], v[1]); });
}
void cmd_sp_color(void* vm) {
  storeEffect<3>(vm, "sp_color", &SpriteSlot::effectColor, [](const int32_t* v) { return packColor(v[0], v[1], v[2]); });
}
void cmd_sp_hsl(void* vm) {
  storeEffect<3>(vm, "sp_hsl", &SpriteSlot::effectHsl, [](const int32_t* v) { return packHsl(v[0], v[1], v[2]); });
}
void cmd_sp_blur(void* vm) {
  storeEffect<2>(vm, "sp_blur", &SpriteSlot::effectBlur, [](const int32_t* v) { return packPair(v[0], v[1]); });
}
void cmd_sp_mosaic(void* vm) {
  storeEffect<2>(vm, "sp_mosaic", &SpriteSlot::effectMosaic, [](const int32_t* v) { return packPair(v[0], v[1]); });
}

void cmd_sp_mask(void* vm) {
  setCommandName("sp_mask");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  SpriteSlot& slot = g_spriteSlots[n];
  // Picks one of the sprite's two objects. It takes frontIndex, but the other object when bit 4 of
  // the slot's pending flags is set.
  Sprite** current = &g_sprites[n][slot.frontIndex ^ ((slot.pending >> 4) & 1)];
  if (!*current) {
    errorc(std::to_string(n) + kMsgSpriteNotLoaded, 1);
    return;
  }
  std::string spec = g_scriptHost.getArgString(vm, 2);
  // The name must leave room for its terminator, so a size equal to the field's size is already
  // refused.
  if (spec.size() >= sizeof slot.maskName) {
    errorc(spec + kMsgNameTooLong, 1);
    return;
  }
  slot.maskX = argInt(vm, 6);
  slot.maskY = argInt(vm, 7);
  std::memcpy(slot.maskName, spec.c_str(), spec.size() + 1);
  scriptPathToSlashes(slot.maskName);  // double-byte aware
  // If the load fails, the direction, progress and mode below are left as they were.
  if (!loadTexture2(current, slot, slot.maskX, slot.maskY)) return;
  const int32_t direction = argInt(vm, 3), progress = argInt(vm, 4), mode = maskModeFor(argInt(vm, 5));
  // All existing objects of number n get the same mask values, not only the one the mask was
  // loaded into.
  for (Sprite* s : g_sprites[n]) {
    if (!s) continue;
    s->maskValue2 = direction;
    s->maskValue1 = progress;
    s->maskMode = mode;
  }
}
