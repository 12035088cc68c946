// String sprites and the text writers into sprite textures.
#include "text/string_sprites.h"

#include <cstdio>
#include <cstring>

#include "graphics/graphics.h"
#include "graphics/sprites/sprites.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "text/text_object.h"
#include "text/text_scale.h"

int32_t g_sspFontSize = 26;
int32_t g_sspFontStyle = kStyleShadow | kStyleOutline | kStyleGradient;
int32_t g_sspFontColor1 = 0xFFFFFF, g_sspFontColor2 = 0xFFFFFF, g_sspFontColor3 = 0;

namespace {

// Locks level 0, lets draw write the rows, unlocks; failures reported with the writer's name.
template <typename Draw>
void drawIntoTexture(GpuTexture** texture, const char* name, const int32_t* textureHeight, Draw draw) {
  // A null texture or texture pointer draws nothing and reports nothing.
  if (!texture || !*texture) return;
  GpuLockedRect locked{};
  GpuResult r = gpuLockRect(*texture, 0, &locked, nullptr, kGpuLockDiscard);
  // A lock that refuses the discard flag is tried once more with no flags.
  if (r != kGpuOk) r = gpuLockRect(*texture, 0, &locked, nullptr, 0);
  if (r != kGpuOk) {
    errorc(std::string(name) + " LockRect " + d3dErrorName(r), 1);
    return;
  }
  uint32_t w = 0, h = 0;
  gpuGetTextureSize(*texture, &w, &h);
  // Never more rows than the level holds.
  const int rows = textureHeight && *textureHeight > 0 && static_cast<uint32_t>(*textureHeight) < h ? *textureHeight
                                                                                                     : static_cast<int>(h);
  // Bytes cleared are pitch times rows: a height of 40 in a 64-row level with pitch 1024 clears
  // 40960 bytes; a height of 0 or past the level clears the whole level.
  draw(static_cast<uint8_t*>(locked.bits), locked.pitch, locked.pitch * rows);
  // The unlock is made whatever draw did; its failure is only reported.
  r = gpuUnlockRect(*texture, 0);
  if (r != kGpuOk) errorc(std::string(name) + " UnlockRect " + d3dErrorName(r), 1);
}

}  // namespace

void spStrSetString(GpuTexture** texture, const char* text, int length, const int32_t*, const int32_t* textureHeight) {
  drawIntoTexture(texture, "spStrSetString", textureHeight, [&](uint8_t* bits, int pitch, int bytes) {
    g_spriteText.DrawString(bits, pitch, text, length, bytes);
  });
}

void spStrSetString2(GpuTexture** texture, const char* text, int length, const int32_t*, const int32_t* textureHeight,
                     const int32_t* a, const int32_t* b) {
  drawIntoTexture(texture, "spStrSetString2", textureHeight, [&](uint8_t* bits, int pitch, int bytes) {
    // A null spacing pointer reads as 0.
    g_spriteText.DrawRubyString(bits, pitch, text, length, bytes, a ? *a : 0, b ? *b : 0, &g_spriteRuby);
  });
}

bool createTextSprite(Sprite** entry, SpriteSlot&, const char* text, int length, int size) {
  CString& t = g_spriteText;
  const int h = size + 2;
  int w = 0;
  if (t.fixedPitch) {
    // Fixed pitch gives half the size per byte: 10 bytes at size 26 make 130.
    w = length * size / 2;
  } else {
    // Proportional width starts at 2 and adds each glyph's width.
    w = 2;
    for (int i = 0; i < length;) {
      const uint8_t lead = static_cast<uint8_t>(text[i]);
      if (isLeadByte(lead) && i + 1 < length) {
        w += t.GlyphWidth(lead * 256 + static_cast<uint8_t>(text[i + 1]));
        i += 2;
      } else {
        w += t.GlyphWidth(lead);
        ++i;
      }
    }
  }
  // An empty fixed-pitch text gives 0, raised here to 2.
  if (w == 0) w = 2;
  const int m = 2 * (t.bold + t.shadow + t.outline);
  // Each side is first made even, then bold, shadow and outline add 2 per unit: width 131, height
  // 28 and a margin of 4 give a 136 by 32 texture.
  if (!createSpriteTexture(entry, w + (w & 1) + m, h + (h & 1) + m, 0)) return false;
  Sprite* s = *entry;
  // The sprite's own texture height bounds the rows cleared and drawn.
  spStrSetString(&s->textures[0], text, length, &s->texWidth, &s->texHeight);
  return true;
}

void setTextSpriteFont(SpriteSlot& slot, const char* text, int length) {
  // The slot records the text the sprite shows, so that a rebuild or a loaded state makes
  // this sprite again; only a text longer than the field (less its two closing zero bytes)
  // is cut, after its last whole character that fits.
  const size_t room = sizeof slot.sourceName - 2;
  // A negative length counts as empty.
  const size_t total = length > 0 ? static_cast<size_t>(length) : 0;
  size_t n = 0;
  while (n < total) {
    const size_t step = dbcsCharLength(text, n, total);
    // A character that would pass the room is left out whole: with 30 bytes of room and 29 used, a
    // two-byte character stops the copy at 29.
    if (n + step > room) break;
    n += step;
  }
  std::memcpy(slot.sourceName, text, n);
  slot.sourceName[n] = 0;
  slot.sourceName[n + 1] = 0;
  std::snprintf(slot.faceOrKind, sizeof slot.faceOrKind, "%s", g_sspFontFace);
  // The size is stored in display pixels, rounded, so rebuildStringSprite passes it to SetFont
  // unscaled.
  slot.fontSize = static_cast<int32_t>(static_cast<float>(g_sspFontSize) * g_screenScale + 0.5f);
  slot.fontStyle = g_sspFontStyle;
  slot.fontColor1 = g_sspFontColor1;
  slot.fontColor2 = g_sspFontColor2;
  slot.fontColor3 = g_sspFontColor3;
}

bool rebuildStringSprite(Sprite** object, SpriteSlot& slot) {
  const int wide = g_screenScale == 2.0f ? kStyleWideOutline : 0;
  // The extra zero byte ends the face even when faceOrKind is full.
  char face[sizeof slot.faceOrKind + 1] = {};
  std::memcpy(face, slot.faceOrKind, sizeof slot.faceOrKind);
  g_spriteText.SetFont(face, slot.fontSize, slot.fontStyle | wide);
  g_spriteText.SetColor(slot.fontColor1, slot.fontColor2, slot.fontColor3);
  // strnlen keeps the length inside the field even when its zero bytes are missing.
  const int length = static_cast<int>(strnlen(slot.sourceName, sizeof slot.sourceName));
  return createTextSprite(object, slot, slot.sourceName, length, slot.fontSize);
}
