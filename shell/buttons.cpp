// The button table and the button commands.
#include "shell/buttons.h"

#include <cstring>
#include <string>

#include "graphics/motion/motion.h"
#include "graphics/motion/motion_messages.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprites.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/input_wait.h"
#include "shell/menu_strip.h"

// Indexed by button id; a record counts only while g_buttonIds maps its sprite number to this same
// id, so records left behind by a redefinition are skipped by the hit test and navigation.
Button g_buttons[kButtonCount];
std::map<int32_t, int32_t> g_buttonIds;
TooltipTool g_tooltipTool{};

namespace {

bool validButtonId(int32_t id) { return id >= 0 && id < kButtonCount; }

void reportBadButton() { errorc(kMsgBadButtonId, 1); }

void setRect(Button& b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  b.left = left;
  b.top = top;
  b.right = right;
  b.bottom = bottom;
  // Arithmetic shift, as for negative extents.
  b.centreX = left + ((right - left) >> 1);
  // For left 10 and right 21 the centre is 10 + (11 >> 1) = 15; for left 10 and right 5 it is 10 +
  // (-5 >> 1) = 7.
  b.centreY = top + ((bottom - top) >> 1);
}

void setRectFromSprite(Button& b, Sprite** entry, int n) {
  SpriteRect r{};
  getSpriteRect(&r, entry, g_spriteSlots[n]);
  setRect(b, r.left, r.top, r.right, r.bottom);
}

// At most 255 bytes, never half a double-byte character.
void copyTooltip(char* out, const char* text) {
  // A lead byte followed by a non-zero byte counts as two bytes, a lead byte before the terminator
  // as one; at n = 254 a two-byte character would reach 256, so the copy stops at 254 bytes, and
  // out must hold 256.
  size_t n = 0;
  while (text[n]) {
    const size_t step = g_leadByteSet[static_cast<uint8_t>(text[n])] && text[n + 1] ? 2 : 1;
    if (n + step > 255) break;
    n += step;
  }
  std::memcpy(out, text, n);
  out[n] = 0;
}

}  // namespace

bool spriteAvailableForButton(int n) {
  if (!validSpriteNumber(n) || !currentSprite(n)) return false;
  return (g_spriteSlots[n].pending & kPendingDelete) == 0 && g_spriteSlots[n].deleteAfterMotion == 0;
}

void forgetSpriteButton(int n) { g_buttonIds.erase(n); }

// The back sprite is used when one exists, else the front; an unknown sprite, an out-of-range id
// or an empty entry leaves the rectangle unchanged.
void refreshSpriteButton(int n) {
  const auto it = g_buttonIds.find(n);
  if (it == g_buttonIds.end() || !validSpriteNumber(n) || !validButtonId(it->second)) return;
  Sprite** entry = backSprite(n) ? &backSprite(n) : &frontSprite(n);
  if (*entry) setRectFromSprite(g_buttons[it->second], entry, n);
}

void cmd_setBtn(void* vm) {
  setCommandName("setBtn");
  const int32_t id = g_scriptHost.getArgInt(vm, 1);
  const int32_t n = g_scriptHost.getArgInt(vm, 2);
  const int32_t flags = g_scriptHost.getArgInt(vm, 3);
  if (!validButtonId(id)) return reportBadButton();
  if (!validSpriteNumber(n) || !currentSprite(n)) {
    errorc(std::to_string(n) + kMsgSpriteNotLoaded, 1);
    return;
  }
  Button b{};
  b.id = id;
  // Flag layout, for example 0x3280: bits 0-7 give threshold 128, bits 8-11 stored value 2, bits
  // 12-15 direction keys 3 (up and down).
  b.alphaThreshold = flags & 0xFF;
  b.storedValue = (flags >> 8) & 0xF;
  b.directionKeys = (flags >> 12) & 0xF;
  b.sprite = n;
  // A slot with kPendingAttached takes its rectangle from the back sprite, otherwise from the
  // front one.
  Sprite** entry = (g_spriteSlots[n].pending & kPendingAttached) ? &backSprite(n) : &frontSprite(n);
  setRectFromSprite(b, entry, n);
  // The whole record is replaced, which also empties the tooltip; since the map holds one id per
  // sprite, a second button on the same sprite leaves the earlier id unreachable.
  g_buttons[id] = b;
  g_buttonIds[n] = id;
}

void cmd_setBtnRect(void* vm) {
  setCommandName("setBtnRect");
  const int32_t id = g_scriptHost.getArgInt(vm, 1);
  if (!validButtonId(id)) return reportBadButton();
  Button b{};
  b.id = id;
  b.sprite = -1;
  // The horizontal edges come first: left, right, top, bottom.
  setRect(b, g_scriptHost.getArgInt(vm, 2), g_scriptHost.getArgInt(vm, 4), g_scriptHost.getArgInt(vm, 3),
          g_scriptHost.getArgInt(vm, 5));
  g_buttons[id] = b;
  g_buttonIds[-1] = id;
}

void cmd_setBtnTool(void* vm) {
  setCommandName("setBtnTool");
  const int32_t id = g_scriptHost.getArgInt(vm, 1);
  // The id must be in range and its record's sprite (or -1 for a rectangle) must still have an
  // entry in the map.
  if (!validButtonId(id) || g_buttonIds.find(g_buttons[id].sprite) == g_buttonIds.end()) return reportBadButton();
  const char* text = g_scriptHost.getArgString(vm, 2);
  copyTooltip(g_buttons[id].tooltip, text ? text : "");
}

void cmd_setBtnNow(void* vm) {
  setCommandName("setBtnNow");
  const int32_t id = g_scriptHost.getArgInt(vm, 1);
  // -1 is accepted and means no current button.
  if (id != -1 && !validButtonId(id)) return reportBadButton();
  g_btnNow = id;
}

void cmd_getBtn(void* vm) {
  setCommandName("getBtn");
  const int32_t id = g_scriptHost.getArgInt(vm, 1);
  int32_t result = -1;
  if (!validButtonId(id)) {
    reportBadButton();
  } else {
    const int32_t n = g_buttons[id].sprite;
    // The result stays -1 for a bad id, a rectangle button, or a sprite that is gone or about to
    // be removed.
    if (n != -1 && spriteAvailableForButton(n)) result = n;
  }
  g_scriptHost.returnInt(vm, 2, result);
}

void cmd_getBtnNow(void* vm) {
  setCommandName("getBtnNow");
  g_scriptHost.returnInt(vm, 1, g_btnNow);
}

void cmd_clearBtn(void* vm) {
  (void)vm;
  setCommandName("clearBtn");
  // The zeroed records carry sprite 0, but with the map emptied none of them is reached.
  std::memset(g_buttons, 0, sizeof g_buttons);
  g_buttonIds.clear();
  deleteTooltipTool();
}

void cmd_eraseBtn(void* vm) {
  setCommandName("eraseBtn");
  const int32_t n = g_scriptHost.getArgInt(vm, 1);
  const auto it = g_buttonIds.find(n);
  if (it == g_buttonIds.end()) return;
  // Setting -1 makes the record stop matching any later entry under the same sprite number.
  if (validButtonId(it->second)) g_buttons[it->second].sprite = -1;
  g_buttonIds.erase(it);
  if (validSpriteNumber(n)) finishSpriteMotions(n);  // the rectangle key names no sprite
}
