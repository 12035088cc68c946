// String sprite commands.
#include "text/commands/string_sprite_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/texture_writes.h"
#include "images/blend.h"
#include "images/image.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "text/message_window.h"
#include "text/string_sprites.h"
#include "text/text_messages.h"
#include "text/text_object.h"
#include "text/text_scale.h"

namespace {

// At most 31 bytes, never half a double-byte character.
void copyFaceCut(char (&to)[32], const std::string& face) {
  // Steps through whole characters with dbcsCharLength and stops before any character that would
  // pass 31 bytes. For example, 30 bytes followed by a two-byte character give n = 30.
  size_t n = 0;
  while (n < face.size()) {
    const size_t step = dbcsCharLength(face.data(), n, face.size());
    if (n + step > sizeof to - 1) break;
    n += step;
  }
  std::memcpy(to, face.data(), n);
  to[n] = 0;
}

}  // namespace

void cmd_ssp_set(void* vm) {
  setCommandName("ssp_set");
  // The settings are stored even before the text objects exist, and they are applied only once
  // those objects have been created.
  copyFaceCut(g_sspFontFace, argBytes(vm, 1));
  g_sspFontSize = argInt(vm, 2);
  g_sspFontStyle = argInt(vm, 3);
  g_sspFontColor1 = argInt(vm, 4);
  g_sspFontColor2 = argInt(vm, 5);
  g_sspFontColor3 = argInt(vm, 6);
  if (!g_textObjectsCreated) return;
  // The font size is scaled by the screen scale and rounded. For example, 24 at a scale of 1.5
  // gives 36.
  const int size = static_cast<int>(static_cast<float>(g_sspFontSize) * g_screenScale + 0.5f);
  g_spriteText.SetFont(g_sspFontFace, size, g_sspFontStyle | wideOutlineBit());
  g_spriteText.SetColor(g_sspFontColor1, g_sspFontColor2, g_sspFontColor3);
  // The ruby object gets half the size and no wide outline bit.
  g_spriteRuby.SetFont(g_sspFontFace, size >> 1, g_sspFontStyle);
  g_spriteRuby.SetColor(g_sspFontColor1, g_sspFontColor2, g_sspFontColor3);
}

void cmd_ssp(void* vm) {
  setCommandName("ssp");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string text = argBytes(vm, 2);
  const uint32_t flags = static_cast<uint32_t>(argInt(vm, 3));
  SpriteSlot& slot = g_spriteSlots[n];
  endSlotSource(n, slot);
  const int length = static_cast<int>(text.size());
  // In jump mode a 1 x 1 blank sprite stands in for the text, so no glyphs are rendered.
  const bool made = g_jumpMode ? createBlankSprite(&backSprite(n), 1, 1, 0)
                               : createTextSprite(&backSprite(n), slot, text.data(), length, g_spriteText.fontSize);
  // If the sprite could not be made, the slot is not attached and no font is recorded.
  if (!made) return;
  attachSprite(&backSprite(n), &frontSprite(n), slot, n, flags);
  setTextSpriteFont(slot, text.data(), length);
}

void cmd_ssp_reset(void* vm) {
  setCommandName("ssp_reset");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n) || g_jumpMode) return;
  const SpriteSlot& slot = g_spriteSlots[n];
  Sprite* front = frontSprite(n);
  // A slot whose recorded font size is 0, or one without a front sprite, is left alone. Otherwise
  // its recorded sourceName is rendered again into the front texture.
  if (slot.fontSize == 0 || !front) return;
  const int length = static_cast<int>(strnlen(slot.sourceName, sizeof slot.sourceName));
  spStrSetString(&front->textures[0], slot.sourceName, length, &front->texWidth, &front->texHeight);
}

void cmd_ssp_draw(void* vm) {
  setCommandName("ssp_draw");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string text = argBytes(vm, 2);
  const int x = argInt(vm, 3), y = argInt(vm, 4);
  // In jump mode the back sprite is replaced by a 1 x 1 blank and nothing is drawn.
  if (g_jumpMode) {
    createBlankSprite(&backSprite(n), 1, 1, 0);
    return;
  }
  Sprite* back = backSprite(n);
  if (!back || !back->pixels || back->imageWidth < 1 || back->imageHeight < 1) return;
  CString& t = g_spriteText;
  const int s = t.fontSize, length = static_cast<int>(text.size());
  // The line image allows half the font size per byte plus a 4-pixel margin. For example, size 24
  // and 10 bytes give 124 x 28.
  Image* line = createImage(s * length / 2 + 4, s + 4, 32);
  Image* image = createImage(back->imageWidth, back->imageHeight, 32);
  if (!line || !image) {
    // The message depends on which image failed: the second image alone gives kMsgNoImageMemory,
    // and the first gives kMsgNoMemory.
    errorc(line ? kMsgNoImageMemory : kMsgNoMemory, 1);
    freeImage(&line);
    freeImage(&image);
    return;
  }
  std::memset(line->pixels, 0, static_cast<size_t>(line->pixelCount) * 4);
  // The target size bounds every write DrawGlyph32 makes into the line.
  t.targetWidth = line->width;
  t.targetHeight = line->height;
  uint8_t* bits = reinterpret_cast<uint8_t*>(line->pixels);
  for (int i = 0; i < length;) {
    const uint8_t lead = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    // A lead byte counts as two bytes only when a trail byte follows it, so a lone final lead byte
    // is drawn as a single-byte code.
    const bool twoBytes = isLeadByte(lead) && i + 1 < length;
    // For example, the bytes 0x82 0xA0 give code 0x82A0.
    const int code = twoBytes ? lead * 256 + static_cast<uint8_t>(text[static_cast<size_t>(i) + 1]) : lead;
    // Each byte moves x by half the font size, so placement is fixed-pitch and ignores glyph
    // advances. Both space codes are skipped, but they still take up their width.
    if (code != 0x20 && code != 0x8140) t.DrawGlyph32(bits, line->width * 4, code, (i * s) / 2, 0);
    i += twoBytes ? 2 : 1;
  }
  // The line is blended over a copy of the loaded image and written back into the back sprite's
  // textures.
  std::memcpy(image->pixels, back->pixels, static_cast<size_t>(image->pixelCount) * 4);
  g_alphaBlendImage(image, line, x, y, 256);
  writeSpriteTextures(&backSprite(n), image->pixels, 0, image->width, image->height);
  freeImage(&line);
  freeImage(&image);
}
