// Scancodes to Windows virtual-key codes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/keycodes.h"

namespace {

TEST(KeyCodes, ScancodesGiveWindowsCodes) {
  const struct {
    SDL_Scancode scancode;
    int vk;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},           {SDL_SCANCODE_1, '1'},
      {SDL_SCANCODE_0, '0'},          {SDL_SCANCODE_RETURN, 13},       {SDL_SCANCODE_KP_ENTER, 13},
      {SDL_SCANCODE_LCTRL, 17},       {SDL_SCANCODE_RCTRL, 17},        {SDL_SCANCODE_LSHIFT, 16},
      {SDL_SCANCODE_RALT, 18},        {SDL_SCANCODE_TAB, 9},           {SDL_SCANCODE_ESCAPE, 27},
      {SDL_SCANCODE_SPACE, 32},       {SDL_SCANCODE_LEFT, 37},         {SDL_SCANCODE_UP, 38},
      {SDL_SCANCODE_RIGHT, 39},       {SDL_SCANCODE_DOWN, 40},         {SDL_SCANCODE_F1, 112},
      {SDL_SCANCODE_F6, 117},         {SDL_SCANCODE_F10, 121},         {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_F13, 124},        {SDL_SCANCODE_KP_0, 0x60},       {SDL_SCANCODE_KP_9, 0x69},
      {SDL_SCANCODE_DELETE, 0x2E},    {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_APOSTROPHE, 0xDE},
      {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_MUTE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromScancode(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode);
  EXPECT_EQ(virtualKeyFromScancode(-1), 0);
  EXPECT_EQ(virtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
}

// Each side of Shift, Ctrl and Alt has a code of its own besides the plain one; no other
// key has one.
TEST(KeyCodes, ModifierSidesHaveCodesOfTheirOwn) {
  const struct {
    SDL_Scancode scancode;
    int sided, plain;
  } cases[] = {
      {SDL_SCANCODE_LSHIFT, 160, 16}, {SDL_SCANCODE_RSHIFT, 161, 16}, {SDL_SCANCODE_LCTRL, 162, 17},
      {SDL_SCANCODE_RCTRL, 163, 17},  {SDL_SCANCODE_LALT, 164, 18},   {SDL_SCANCODE_RALT, 165, 18},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sidedVirtualKeyFromScancode(c.scancode), c.sided) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(virtualKeyFromScancode(c.scancode), c.plain) << SDL_GetScancodeName(c.scancode);
  }
  for (SDL_Scancode other : {SDL_SCANCODE_A, SDL_SCANCODE_LGUI, SDL_SCANCODE_RETURN, SDL_SCANCODE_UNKNOWN})
    EXPECT_EQ(sidedVirtualKeyFromScancode(other), 0) << SDL_GetScancodeName(other);
}

TEST(KeyCodes, EveryCodeHasAScancodeThatGivesItBack) {
  for (int vk = 1; vk < 256; ++vk) {
    const int scancode = scancodeFromVirtualKey(static_cast<uint8_t>(vk));
    if (scancode != 0) {
      EXPECT_EQ(virtualKeyFromScancode(scancode), vk) << vk;
    }
  }
  EXPECT_EQ(scancodeFromVirtualKey(VK_CONTROL), SDL_SCANCODE_LCTRL);  // the left one of a pair
  EXPECT_EQ(scancodeFromVirtualKey(VK_RETURN), SDL_SCANCODE_RETURN);
  EXPECT_EQ(scancodeFromVirtualKey(0), 0);
}

}  // namespace
