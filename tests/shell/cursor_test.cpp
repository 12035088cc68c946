// Cursor positions per display mode, the glide's timing and path, and cursors from files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "images/image.h"
#include "images/png.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "runtime/screen_state.h"
#include "shell/custom_cursor.h"
#include "shell/cursor_position.h"
#include "shell/display_modes.h"
#include "shell/screen_command.h"

namespace {

struct Geometry {
  const char* name;
  int fullScreen, fullMode;
  int32_t windowW, windowH;
  float scale;
  GpuRect dst;          // the present rectangle of the mode
  int32_t shownW, shownH;  // the fitted, zoom, display or monitor size
};

void apply(const Geometry& g) {
  g_gameSize[0] = 640;
  g_gameSize[1] = 360;
  g_screenScale = g.scale;
  g_canvasWidth = static_cast<int>(640 * g.scale);
  g_canvasHeight = static_cast<int>(360 * g.scale);
  g_fullScreen = g.fullScreen;
  g_fullMode = g.fullMode;
  g_windowWidth = g.windowW;
  g_windowHeight = g.windowH;
  g_screenAspect = 0;
  g_full1Sizes[0][0] = g.shownW;
  g_full1Sizes[0][1] = g.shownH;
  g_monitorWidth = g.shownW;
  g_monitorHeight = g.shownH;
  g_fitSize[0] = g_zoomSize[0] = g.shownW;
  g_fitSize[1] = g_zoomSize[1] = g.shownH;
  for (GpuRect& r : g_presentDstRects) r = g.dst;
}

TEST(CursorPosition, GameAndClientCoordinatesRoundTripPerDisplayMode) {
  const Geometry modes[] = {
      {"window, game size", 0, 3, 640, 360, 1.0f, {0, 0, 640, 360}, 0, 0},
      {"window, twice", 0, 3, 1280, 720, 1.0f, {0, 0, 1280, 720}, 0, 0},
      {"Full1", 1, kFullModeFull1, 640, 360, 1.0f, {0, 0, 1280, 720}, 1280, 720},
      {"Full2", 1, kFullModeFull2, 640, 360, 1.0f, {0, 0, 1920, 1080}, 1920, 1080},
      {"Original at scale 2", 1, kFullModeOriginal, 640, 360, 2.0f, {320, 180, 1600, 900}, 0, 0},
      {"Normal", 1, kFullModeNormal, 640, 360, 1.0f, {0, 60, 1920, 1140}, 1920, 1080},
      {"Zoom", 1, kFullModeZoom, 640, 360, 1.0f, {-320, -180, 2240, 1260}, 2560, 1440},
  };
  const int32_t points[][2] = {{0, 0}, {1, 1}, {100, 50}, {639, 359}, {320, 180}};
  for (const Geometry& g : modes) {
    SCOPED_TRACE(g.name);
    apply(g);
    for (const auto& p : points) {
      int32_t x = p[0], y = p[1];
      getDisplayPos(&x, &y);
      int32_t gx = x, gy = y;
      clientToGame(&gx, &gy);
      EXPECT_EQ(gx, p[0]) << "client " << x;
      EXPECT_EQ(gy, p[1]) << "client " << y;
    }
  }
  // The shown offsets and sizes are where the points land.
  apply(modes[4]);
  int32_t x = 10, y = 20;
  getDisplayPos(&x, &y);
  EXPECT_EQ(x, 340);
  EXPECT_EQ(y, 220);
  apply(modes[5]);
  x = 320, y = 180;
  getDisplayPos(&x, &y);
  EXPECT_EQ(x, 960);
  EXPECT_EQ(y, 600);
  // A mode outside the five leaves the point alone.
  apply(Geometry{"unknown", 1, 9, 640, 360, 1.0f, {5, 5, 10, 10}, 7, 7});
  x = 33, y = 44;
  clientToGame(&x, &y);
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 44);
}

TEST(CursorPosition, GlideTimeAndEasing) {
  EXPECT_EQ(glideDuration(100, 0, 4), 50u);  // (400 | 16) >> 3
  EXPECT_EQ(glideDuration(0, 1, 4), 2u);     // (4 | 16) >> 3
  EXPECT_EQ(glideDuration(60, 80, 1), 14u);  // distance 100: (100 | 16) >> 3
  EXPECT_EQ(glideDuration(0, 0, 4), 2u);

  CursorGlide g{0, 0, 100, -40, 0, 50};
  int32_t x = 0, y = 0;
  glidePosition(g, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  glidePosition(g, 25, &x, &y);  // half the time: 1 - 0.5^3 = 87.5 % of the way
  EXPECT_EQ(x, 87);
  EXPECT_EQ(y, -35);
  glidePosition(g, 50, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, -40);
}

class CursorWithVideo : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(platformInitVideo(), 1);
    clockUseTestTime(true, 1000);
    folder_ = std::filesystem::temp_directory_path() / ("cursor_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    releaseCustomCursor();
    g_cursorGlide = CursorGlide{};
    clockUseTestTime(false);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  std::filesystem::path folder_;
};

// Waits for the condition, polling without pumping a message. The glide's thread gets there
// in milliseconds on an idle machine and may take far longer on a loaded one: the five
// minutes are only a guard against a hang.
template <class Condition>
bool awaitWithoutPumping(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!condition() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

// The glide moves on its own time: while the main thread sleeps without pumping a
// message the cursor is on its way, then at the target; a new move waits for a glide.
// The first glide runs on the test clock, which only the main thread's sleeps move.
TEST_F(CursorWithVideo, AGlideMovesWhileTheMainThreadSleepsAndANewMoveWaitsForIt) {
  clockUseTestTime(true, 1000);
  void* window = platformCreateWindow("glide", 320, 240, 0);
  ASSERT_NE(window, nullptr);
  void* const savedWindow = g_hWnd;
  const int32_t savedGameWidth = g_gameSize[0], savedWidth = g_windowWidth;
  g_hWnd = window;
  g_gameSize[0] = g_windowWidth = 320;  // game and client coordinates agree
  platformWarpCursor(window, 0, 0);
  auto cursorX = [&] {
    int32_t x = 0, y = 0;
    platformGetCursorClientPos(window, &x, &y);
    return x;
  };
  setCursorPos(200, 0, 8, 1);  // (1600 | 16) >> 3 = 202 ms
  platformSleep(60);             // 200 * (1 - (142 / 202)^3) = 130.5
  EXPECT_TRUE(awaitWithoutPumping([&] { return cursorX() != 0; }));
  EXPECT_TRUE(cursorGlideRunning());
  EXPECT_EQ(cursorX(), 130);
  platformSleep(300);
  EXPECT_TRUE(awaitWithoutPumping([&] { return !cursorGlideRunning(); }));
  EXPECT_EQ(cursorX(), 200);

  clockUseTestTime(false);
  const uint32_t start = timeGetTime();
  setCursorPos(0, 0, 8, 1);
  setCursorPos(10, 0, 0, 1);  // waits for the glide to arrive, then jumps
  EXPECT_GE(timeGetTime() - start, 200u);
  EXPECT_FALSE(cursorGlideRunning());
  EXPECT_EQ(cursorX(), 10);

  setCursorPos(300, 0, 1000, 1);  // a glide of seconds stops where it is when the window goes
  endCursorGlide();
  EXPECT_FALSE(cursorGlideRunning());
  EXPECT_LT(cursorX(), 300);
  g_hWnd = savedWindow;
  g_gameSize[0] = savedGameWidth;
  g_windowWidth = savedWidth;
  platformDestroyWindow(window);
}

// A 2 x 2 ".cur" of 32 bits whose pixels are all `argb`, hot spot (1, 0).
std::string tinyCursor(uint32_t argb) {
  std::string b;
  auto put16 = [&b](uint32_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8 & 0xFF); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
  put16(0); put16(2); put16(1);
  b += '\2'; b += '\2'; b += '\0'; b += '\0';
  put16(1); put16(0);
  put32(40 + 16 + 8); put32(22);
  put32(40); put32(2); put32(4); put16(1); put16(32);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int i = 0; i < 4; ++i) put32(argb);
  for (int i = 0; i < 2; ++i) put32(0);  // AND mask rows
  return b;
}

std::string chunk(const std::string& id, const std::string& body) {
  std::string b = id;
  const uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) b += static_cast<char>(n >> (8 * i) & 0xFF);
  b += body;
  if (n & 1) b += '\0';
  return b;
}

std::string words(const std::vector<uint32_t>& values) {
  std::string b;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
  return b;
}

TEST_F(CursorWithVideo, AnimatedCursorStepsWhenItsStepIsDue) {
  const std::string header = words({36, 2, 3, 0, 0, 0, 0, 6, 3});  // 2 frames, 3 steps, rate 6, flags 3
  const std::string frames = "fram" + chunk("icon", tinyCursor(0xFFFF0000u)) + chunk("icon", tinyCursor(0xFF00FF00u));
  const std::string ani = chunk("RIFF", "ACON" + chunk("anih", header) + chunk("rate", words({6, 12, 3})) +
                                            chunk("seq ", words({1, 0, 1})) + chunk("LIST", frames));
  createAlphaCursor(write("spin.ani", ani).c_str());
  CustomCursorState s = customCursorState();
  ASSERT_EQ(s.frames, 2);
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(s.frame, 1);
  EXPECT_EQ(s.stepDueAt, 1100u);  // 6/60 s
  clockStepTestTime(99);
  stepCursors();
  EXPECT_EQ(customCursorState().step, 0);
  clockStepTestTime(1);
  stepCursors();
  s = customCursorState();
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.stepDueAt, 1300u);  // 12/60 s
  clockStepTestTime(200);
  stepCursors();
  EXPECT_EQ(customCursorState().step, 2);
  clockStepTestTime(50);
  stepCursors();
  EXPECT_EQ(customCursorState().step, 0);  // round again
}

std::string pngBytes() {
  Image* image = createImage(3, 3, 32);
  for (int i = 0; i < 9; ++i) image->pixels[i] = i % 2 ? 0xFF00FF00u : 0;
  unsigned char* buffer = nullptr;
  size_t size = 0;
  EXPECT_TRUE(encodePngImage(image, 32, 6, 0, &buffer, &size));
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  freeImage(&image);
  return bytes;
}

TEST_F(CursorWithVideo, CursorFilesThatDoNotLoadKeepTheArrow) {
  struct Case {
    const char* name;
    std::string bytes;
    int frames;
  } cases[] = {
      {"arrow.cur", tinyCursor(0xFF123456u), 1},
      {"hand.png", pngBytes(), 1},
      {"broken.cur", tinyCursor(0xFF123456u).substr(0, 30), 0},
      {"broken.ani", "RIFF\4\0\0\0ACON", 0},
      {"plain.CUR", tinyCursor(0xFF123456u), 0},  // capitals: read as an image, which it is not
      {"missing.cur", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes.empty() ? (folder_ / c.name).string() : write(c.name, c.bytes);
    createAlphaCursor(path.c_str());
    EXPECT_EQ(customCursorState().frames, c.frames);
  }
  createAlphaCursor((folder_ / "arrow.cur").string().c_str());
  ASSERT_EQ(customCursorState().frames, 1);
  createAlphaCursor("");  // the empty name brings the arrow back
  EXPECT_EQ(customCursorState().frames, 0);
}

}  // namespace
