// SDL scancodes to Windows virtual-key codes (US layout positions, as a scancode names
// a key's place, not its label).
#include "platform/keycodes.h"

#include <SDL.h>

#include <array>

namespace {

// Pairs a scancode with the virtual-key code it maps to, for the keys whose codes do not follow by
// arithmetic from a run of scancodes.
struct KeyPair {
  SDL_Scancode scancode;
  uint8_t vk;
};

// Both sides of Shift, Ctrl and Alt map to the same sideless code, and keypad Enter shares
// VK_RETURN with Return. The side shows only through sidedVirtualKeyFromScancode.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU}, {SDL_SCANCODE_PAUSE, VK_PAUSE}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_SPACE, VK_SPACE}, {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDL_SCANCODE_END, VK_END}, {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN}, {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_LGUI, VK_LWIN}, {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Scancodes left unset stay 0, which callers read as no virtual key. The list is applied last, so
// it overrides any code the runs set.
std::array<uint8_t, SDL_NUM_SCANCODES> buildTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> table{};
  // A letter's virtual-key code is its uppercase ASCII code, so SDL_SCANCODE_A + 2 (C) gets 'C'.
  for (int i = 0; i < 26; ++i) table[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
  // SDL numbers the digit row 1..9, 0.
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
  table[SDL_SCANCODE_0] = '0';
  // SDL numbers the keypad like the digit row (1..9, then 0), while the virtual keys run 0..9. So
  // KP_1 + i gets VK_NUMPAD0 + 1 + i, and KP_0 is set apart.
  for (int i = 0; i < 9; ++i) table[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(VK_NUMPAD0 + 1 + i);
  table[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(VK_F1 + i);
  // F13..F24 continue where F12 ended, at VK_F1 + 12.
  for (int i = 0; i < 12; ++i) table[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(VK_F1 + 12 + i);
  for (const KeyPair& k : kKeys) table[k.scancode] = k.vk;
  return table;
}

const std::array<uint8_t, SDL_NUM_SCANCODES> kTable = buildTable();

}  // namespace

// Out-of-range scancodes give 0, the same as an unmapped one.
uint8_t virtualKeyFromScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kTable[static_cast<size_t>(scancode)];
}

// Returns 0 for every key but the six modifiers, so a caller can fall back to
// virtualKeyFromScancode.
uint8_t sidedVirtualKeyFromScancode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
  }
}

// A linear scan that returns the lowest scancode with that code. Where two keys share one, the
// lower wins: VK_RETURN gives Return (40), not keypad Enter (88), and VK_SHIFT gives left Shift.
int scancodeFromVirtualKey(uint8_t vk) {
  // Without this check, a 0 would match the first unmapped table entry.
  if (vk == 0) return 0;
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
    if (kTable[static_cast<size_t>(s)] == vk) return s;
  return 0;
}
