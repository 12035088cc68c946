// getImgLog, logsp and logsp_reset (see backlog_sprite_commands.h).
#include "text/commands/backlog_sprite_commands.h"

#include <cstring>
#include <string>

#include "graphics/graphics.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprites.h"
#include "graphics/sprites/stage_draw.h"
#include "runtime/dbcs.h"
#include "runtime/screen_state.h"
#include "script/script.h"
#include "text/backlog.h"
#include "text/message_window.h"
#include "text/string_sprites.h"
#include "text/text_object.h"

namespace {

// Passed to both createRenderSprite and attachSprite for the picture sprite.
constexpr int kLogPictureFlags = 14;


// The text's lines: its breaks (0x0C or 0x0A, double-byte characters stepped over) + 1.
int countLines(const std::string& text) {
  int lines = 1;
  // Double-byte characters are stepped over whole, so a trail byte equal to 0x0A or 0x0C is never
  // counted. "AB\nC" gives 2.
  for (size_t i = 0; i < text.size(); i += dbcsCharLength(text.data(), i, text.size()))
    if (text[i] == 0x0C || text[i] == 0x0A) ++lines;
  return lines;
}

struct LogSpacing {
  int32_t letters, lines;
};

LogSpacing logSpacing() {
  // Each spacing is scaled and rounded to nearest. A spacing of 3 at scale 1.5 gives 4.5 + 0.5, so
  // 5.
  return {static_cast<int32_t>(static_cast<float>(g_logCharSpacing) * g_screenScale + 0.5f),
          static_cast<int32_t>(static_cast<float>(g_logLineSpacing) * g_screenScale + 0.5f)};
}

// Draws the entry's snapshots under the screen transform it recorded.
void drawUnderRecordedTransform(Sprite** target, int e) {
  // Each of the four transform arrays holds two values, and both take the recorded one.
  float saved[4][2];
  float* values[4] = {g_screenX, g_screenY, g_screenW, g_screenH};
  // Going through int16_t, a recorded value above 32767 comes back negative.
  const int16_t recorded[4] = {static_cast<int16_t>(g_logScreenX[e]), static_cast<int16_t>(g_logScreenY[e]),
                               static_cast<int16_t>(g_logScreenW[e]), static_cast<int16_t>(g_logScreenH[e])};
  for (int k = 0; k < 4; ++k) {
    for (int b = 0; b < 2; ++b) {
      saved[k][b] = values[k][b];
      values[k][b] = static_cast<float>(recorded[k]);
    }
  }
  drawImageLog(target, g_logImages[e]);
  // The live transform is restored, so only this drawing sees the recorded one.
  for (int k = 0; k < 4; ++k)
    for (int b = 0; b < 2; ++b) values[k][b] = saved[k][b];
}

}  // namespace

void cmd_getImgLog(void* vm) {
  setCommandName("getImgLog");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const int e = logEntryOfAge(argInt(vm, 2));
  // An entry with no snapshots leaves the sprite as it was.
  if (e < 0 || !g_logImages[e][0].imageName[0]) return;
  SpriteSlot& slot = g_spriteSlots[n];
  endSlotSource(n, slot);  // a movie's worker writes into the objects made again here
  Sprite** back = &backSprite(n);
  destroySprite(back);
  const int width = g_gameSize[0];
  // The picture is the game width by 9/16 of it: 1280 gives 720.
  if (!createRenderSprite(back, width, width * 9 / 16, kLogPictureFlags)) return;
  g_spriteGroups.try_emplace(n);
  drawUnderRecordedTransform(back, e);
  attachSprite(back, &frontSprite(n), slot, n, kLogPictureFlags);
  for (Sprite* s : g_sprites[n])
    if (s) s->blendMode = 0;
  // The slot's source becomes an empty name with the entry index in byte 1, of kind
  // kSourceLogImage.
  slot.sourceName[0] = 0;
  slot.sourceName[1] = static_cast<char>(e);
  slot.faceOrKind[0] = static_cast<char>(kSourceLogImage);
}

void cmd_logsp(void* vm) {
  setCommandName("logsp");
  const int n = argInt(vm, 1);
  if (!checkSpriteNumber(n)) return;
  const std::string text = argBytes(vm, 2);
  const uint32_t flags = g_scriptHost.countArgs(vm) >= 3 ? static_cast<uint32_t>(argInt(vm, 3)) : 0;
  int lines = g_scriptHost.countArgs(vm) >= 4 ? argInt(vm, 4) : 0;
  SpriteSlot& slot = g_spriteSlots[n];
  endSlotSource(n, slot);
  Sprite** back = &backSprite(n);
  const int length = static_cast<int>(text.size());
  // During a jump, only a 1x1 blank sprite is made and no text is drawn.
  if (g_jumpMode) {
    if (!createBlankSprite(back, 1, 1, 0)) return;
  } else {
    // A line count of 0 or less is counted from the text's breaks.
    if (lines <= 0) lines = countLines(text);
    const LogSpacing spacing = logSpacing();
    const CString& t = g_spriteText;
    const int size = t.fontSize;
    // Three lines at size 24 with line spacing 4 give 3 * 28 + 2 = 86.
    const int height = lines * (size + spacing.lines) + 2;
    // Fixed pitch gives columns * (size + letter spacing). Otherwise it is 1.5 times that: 40
    // columns, size 24, spacing 2 give 1040 or 1560.
    const int width =
        t.fixedPitch ? g_logColumns * (size + spacing.letters) : (size + spacing.letters) * g_logColumns * 3 / 2;
    const int margin = 2 * (t.bold + t.shadow + t.outline);
    if (width < 1 || height < 1) return;
    // The margin is even, so ORing in the odd bit adds 1 only to an odd size, and every texture
    // dimension comes out even. Width 1041 with margin 4 gives 1041 + 5 = 1046.
    if (!createSpriteTexture(back, width + (margin | (width & 1)), height + (margin | (height & 1)), 0)) return;
    Sprite* s = *back;
    spStrSetString2(&s->textures[0], text.data(), length, &s->texWidth, &s->texHeight, &spacing.letters,
                    &spacing.lines);
  }
  attachSprite(back, &frontSprite(n), slot, n, flags);
  setTextSpriteFont(slot, text.data(), length);
}

void cmd_logsp_reset(void* vm) {
  setCommandName("logsp_reset");
  const int n = argInt(vm, 1);
  // During a jump, nothing is redrawn.
  if (!checkSpriteNumber(n) || g_jumpMode) return;
  const SpriteSlot& slot = g_spriteSlots[n];
  Sprite* front = frontSprite(n);
  // A slot with no font size, or no front texture, is left as it is.
  if (slot.fontSize == 0 || !front || !front->textures[0]) return;
  const LogSpacing spacing = logSpacing();
  // The text is read back from the slot's source name, bounded by that field's size.
  const int length = static_cast<int>(strnlen(slot.sourceName, sizeof slot.sourceName));
  spStrSetString2(&front->textures[0], slot.sourceName, length, &front->texWidth, &front->texHeight, &spacing.letters,
                  &spacing.lines);
}
