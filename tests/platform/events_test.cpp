// SDL events pushed in-process come out as window messages.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/events.h"
#include "platform/keycodes.h"

namespace {

class Events : public testing::Test {
 protected:
  // Pending messages are drained so each test reads only the events it pushes.
  void SetUp() override {
    ASSERT_EQ(platformInitVideo(), 1);
    WindowMessage drain;
    while (platformPeekMessage(drain)) {
    }
  }
  // Zeroing first leaves every field the test does not set at 0.
  static SDL_Event blank(uint32_t type) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
  }
  // Expects each pushed event to translate into exactly one message, which is read back at once.
  static WindowMessage take(SDL_Event e) {
    EXPECT_EQ(SDL_PushEvent(&e), 1);
    WindowMessage m;
    EXPECT_EQ(platformPeekMessage(m), 1);
    return m;
  }
};

SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t mod) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

// An empty queue returns 0 and leaves the caller's record as it was.
TEST_F(Events, EmptyQueueLeavesTheRecord) {
  WindowMessage m;
  m.message = WM_KEYDOWN;
  EXPECT_EQ(platformPeekMessage(m), 0);
  EXPECT_EQ(m.message, static_cast<uint32_t>(WM_KEYDOWN));
}

TEST_F(Events, KeysAndSystemKeys) {
  const struct {
    uint32_t type;
    SDL_Scancode scancode;
    uint16_t mod;
    uint32_t kind, vk;
  } cases[] = {
      {SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0, WM_KEYDOWN, 13},
      {SDL_KEYUP, SDL_SCANCODE_RETURN, 0, WM_KEYUP, 13},
      {SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT, WM_SYSKEYDOWN, 13},  // Alt+Enter
      {SDL_KEYDOWN, SDL_SCANCODE_F10, 0, WM_SYSKEYDOWN, 121},
      {SDL_KEYUP, SDL_SCANCODE_F10, 0, WM_SYSKEYUP, 121},
      {SDL_KEYUP, SDL_SCANCODE_LALT, 0, WM_SYSKEYUP, 18},
      {SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL, WM_KEYDOWN, 17},
  };
  for (const auto& c : cases) {
    const WindowMessage m = take(keyEvent(c.type, c.scancode, c.mod));
    EXPECT_EQ(m.message, c.kind) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(m.wParam, c.vk);
  }
}

TEST_F(Events, KeysWithoutAWindowsCodeAreDropped) {
  // A scancode with no virtual-key mapping yields no message at all.
  SDL_Event e = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_MUTE, 0);
  SDL_PushEvent(&e);
  WindowMessage m;
  EXPECT_EQ(platformPeekMessage(m), 0);
}

TEST_F(Events, MouseButtonsAndPosition) {
  const struct {
    uint32_t type;
    uint8_t button;
    uint32_t kind;
  } cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, WM_MBUTTONUP},
  };
  for (const auto& c : cases) {
    SDL_Event e = blank(c.type);
    e.button.button = c.button;
    e.button.x = 12;
    e.button.y = 34;
    const WindowMessage m = take(e);
    EXPECT_EQ(m.message, c.kind);
    EXPECT_EQ(m.x, 12);
    EXPECT_EQ(m.y, 34);
  }
  // Only left, right and middle buttons translate; X1 is dropped.
  SDL_Event x1 = blank(SDL_MOUSEBUTTONDOWN);
  x1.button.button = SDL_BUTTON_X1;
  SDL_PushEvent(&x1);
  WindowMessage m;
  EXPECT_EQ(platformPeekMessage(m), 0);
}

TEST_F(Events, WheelIsOneHundredTwentyPerNotch) {
  const struct {
    int y;
    float precise;
    uint32_t direction;
    int32_t delta;
  } cases[] = {
      {1, 1.0f, SDL_MOUSEWHEEL_NORMAL, 120},   {-2, -2.0f, SDL_MOUSEWHEEL_NORMAL, -240},
      {1, 1.0f, SDL_MOUSEWHEEL_FLIPPED, -120}, {0, 0.5f, SDL_MOUSEWHEEL_NORMAL, 60},
      {3, 0.0f, SDL_MOUSEWHEEL_NORMAL, 360},   // drivers without precise values
  };
  for (const auto& c : cases) {
    SDL_Event e = blank(SDL_MOUSEWHEEL);
    e.wheel.y = c.y;
    e.wheel.preciseY = c.precise;
    e.wheel.direction = c.direction;
    const WindowMessage m = take(e);
    EXPECT_EQ(m.message, static_cast<uint32_t>(WM_MOUSEWHEEL));
    EXPECT_EQ(m.wheelDelta, c.delta) << c.y << " " << c.precise;
  }
  // A purely horizontal wheel event yields no message.
  SDL_Event sideways = blank(SDL_MOUSEWHEEL);
  sideways.wheel.x = 1;
  SDL_PushEvent(&sideways);
  WindowMessage m;
  EXPECT_EQ(platformPeekMessage(m), 0);
}

TEST_F(Events, WindowEventsAndQuit) {
  const struct {
    uint8_t event;
    uint32_t kind, wParam;
  } cases[] = {
      {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
      {SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATE, WA_ACTIVE},
      {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATE, WA_INACTIVE},
      {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
      {SDL_WINDOWEVENT_MAXIMIZED, WM_SIZE, SIZE_MAXIMIZED},
      {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
      {SDL_WINDOWEVENT_EXPOSED, WM_PAINT, 0},
  };
  for (const auto& c : cases) {
    // Each window event kind maps to one message, with minimise, maximise and restore told apart
    // only by wParam.
    SDL_Event e = blank(SDL_WINDOWEVENT);
    e.window.event = c.event;
    const WindowMessage m = take(e);
    EXPECT_EQ(m.message, c.kind) << int(c.event);
    EXPECT_EQ(m.wParam, c.wParam);
  }
  EXPECT_EQ(take(blank(SDL_QUIT)).message, static_cast<uint32_t>(WM_QUIT));
}

TEST_F(Events, MonitorsComingGoingOrTurningAreDisplayChanges) {
  // Connecting, disconnecting and reorienting a monitor all become the same display-change
  // message.
  for (const uint8_t event : {SDL_DISPLAYEVENT_CONNECTED, SDL_DISPLAYEVENT_DISCONNECTED, SDL_DISPLAYEVENT_ORIENTATION}) {
    SDL_Event e = blank(SDL_DISPLAYEVENT);
    e.display.event = event;
    EXPECT_EQ(take(e).message, static_cast<uint32_t>(WM_DISPLAYCHANGE)) << int(event);
  }
}

TEST_F(Events, DroppedFileAndTypedText) {
  SDL_Event drop = blank(SDL_DROPFILE);
  drop.drop.file = SDL_strdup("/home/player/セーブ.dat");
  const WindowMessage m = take(drop);
  // The dropped path reaches the message text unchanged, non-ASCII characters included.
  EXPECT_EQ(m.message, static_cast<uint32_t>(WM_DROPFILES));
  EXPECT_EQ(m.text, "/home/player/セーブ.dat");

  SDL_Event text = blank(SDL_TEXTINPUT);
  std::strcpy(text.text.text, "a");
  const WindowMessage t = take(text);
  // Typed text comes out as a character message that carries the text itself.
  EXPECT_EQ(t.message, static_cast<uint32_t>(WM_CHAR));
  EXPECT_EQ(t.text, "a");
}

TEST_F(Events, PostedMessagesComeBackAsThemselves) {
  const uint32_t kinds[] = {WM_CLOSE, WM_QUIT, WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MOUSEMOVE,
                            WM_DESTROY, WM_KEYDOWN, WM_SYSKEYUP, WM_MOVE, WM_SIZING};
  for (uint32_t kind : kinds) {
    WindowMessage in;
    in.message = kind;
    // Key messages are given a nonzero key code because a key-down posted with wParam 0 is
    // refused.
    in.wParam = (kind == WM_KEYDOWN) ? 'Q' : (kind == WM_SYSKEYUP) ? VK_F10 : 0;
    in.x = 5;
    in.y = 7;
    ASSERT_EQ(platformPostMessage(in), 1) << kind;
    WindowMessage out;
    ASSERT_EQ(platformPeekMessage(out), 1);
    EXPECT_EQ(out.message, kind);
    EXPECT_EQ(out.wParam, in.wParam);
    // Position is checked only for moves, sizing and left-button-down.
    if (kind == WM_MOVE || kind == WM_SIZING || kind == WM_LBUTTONDOWN) {
      EXPECT_EQ(out.x, 5) << kind;
      EXPECT_EQ(out.y, 7) << kind;
    }
  }
  WindowMessage noKey;
  noKey.message = WM_KEYDOWN;
  noKey.wParam = 0;
  // A key-down with no key code is refused with 0.
  EXPECT_EQ(platformPostMessage(noKey), 0);
}

}  // namespace
