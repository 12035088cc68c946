// The screen command in-process, headless: set-up rules, refused sizes, a device that
// cannot be made, a refused full-screen switch, and the plain frame it presents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/commands/renderer_setup.h"
#include "graphics/device.h"
#include "graphics/present.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "platform/font_lookup.h"
#include "platform/gpu.h"
#include "platform/machine_info.h"
#include "runtime/paths.h"
#include "script/core/line_loop.h"
#include "script/core/script_host.h"
#include "shell/display_modes.h"
#include "shell/display_width.h"
#include "shell/main_window.h"
#include "shell/screen_command.h"

namespace {

// The window's fixed menu bar looks up its font (any test that shows the window may be the
// first): fontconfig's caches go when every test has run, as the engine's go at exit.
class FontCacheTeardown : public testing::Environment {
 public:
  void TearDown() override { fontLookupShutdown(); }
};
testing::Environment* const g_fontCacheTeardown = testing::AddGlobalTestEnvironment(new FontCacheTeardown);

class ScreenCommand : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = testing::TempDir() + "screen_command_XXXXXX";
    std::vector<char> pattern(folder_.begin(), folder_.end());
    pattern.push_back('\0');
    folder_ = mkdtemp(pattern.data()) ? pattern.data() : testing::TempDir();
    folder_ += "/";
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  void SetUp() override {
    platformInitVideo();
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s", folder_.c_str());
    g_quitRequest = 0;
    g_resolution = 0;
    g_resolutionWindow = 1;
    g_screenAspect = 0;
    g_windowWidth = g_windowHeight = 0;
    g_fullScreen = 0;
    g_fullMode = 3;
    g_startingSetUp = 1;
  }
  void TearDown() override { gpuClearFaults(); }
  static void screen(const std::string& args) {
    ScriptArgs a;
    parseScriptArgs(a, args.data(), args.size());
    cmd_screen(&a);
  }
  static std::string log() {
    std::FILE* f = std::fopen((folder_ + "Information.txt").c_str(), "rb");
    if (!f) return {};
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
  static std::string folder_;
};

std::string ScreenCommand::folder_;

TEST_F(ScreenCommand, ScalesFromResolutionAndAssetWidth) {
  ASSERT_EQ(setupScreen(1280, 720, 1920, 0), 1);
  EXPECT_EQ(g_resolution, 1280);  // 0 becomes the game width
  EXPECT_FLOAT_EQ(g_screenScale, 1.0f);
  EXPECT_FLOAT_EQ(g_assetScale, 1.5f);
  EXPECT_FLOAT_EQ(g_invAssetScale, 1.0f / 1.5f);
  EXPECT_FLOAT_EQ(g_assetDrawScale, 1280.0f / 1920.0f);
  EXPECT_FLOAT_EQ(g_screenCenterX, 640.0f);
  EXPECT_FLOAT_EQ(g_screenCenterY, 360.0f);
  EXPECT_EQ(g_screenAspect2, 1);
  const std::string text = log();
  EXPECT_NE(text.find("Script Engine\r\nSrc0    0,    0, 1280,  720\tDest0 "), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nSrc4    0,    0, 1280,  720\tDest4 "), std::string::npos) << text;
}

TEST_F(ScreenCommand, WindowSizeFollowsTheChosenResolution) {
  g_fullScreen = 1;  // keeps the size whatever monitor the test machine has
  g_resolution = 1920;
  ASSERT_EQ(setupScreen(1280, 720, 1280, 0), 1);
  EXPECT_EQ(g_windowWidth, 1920);
  EXPECT_EQ(g_windowHeight, 1080);
  EXPECT_EQ(g_canvasWidth, 1920);
  // The 4:3 choice on a 16:9 game: the narrow height, and flag 8 keeps the game height.
  g_screenAspect = 1;
  g_resolution = 1280;
  ASSERT_EQ(setupScreen(1280, 720, 1280, 8), 1);
  EXPECT_EQ(g_windowHeight, 960);
  EXPECT_EQ(g_screenAspect2, 0);
  EXPECT_EQ(g_gameSize[1], 720);
}

TEST_F(ScreenCommand, FlagFourGivesAFixedFrameWithoutMenus) {
  g_windowChange = 0;
  g_windowMenu = g_menuLock1 = 1;
  ASSERT_EQ(setupScreen(800, 600, 800, 4), 1);
  EXPECT_EQ(g_windowChange, 1);
  EXPECT_EQ(g_windowMenu, 0);
  EXPECT_EQ(g_menuLock1, 0);
  EXPECT_EQ(g_menuAttached, 0);
}

TEST_F(ScreenCommand, AQuitDuringSetUpWritesTheSettingsSummary) {
  g_quitRequest = 1;
  EXPECT_EQ(setupScreen(640, 480, 640, 2), 0);
  const std::string text = log();
  EXPECT_NE(text.find("FullScreen0 FullMode3 WindowWidth640 VSyncWait"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nResolution640 ScreenAspect1 CacheMaxSize"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nInterpolation"), std::string::npos) << text;
}

TEST_F(ScreenCommand, ImpossibleSizesEndTheRun) {
  shutdownRenderer();
  const char* cases[] = {"0, 720, 1280, 2", "1280, 0, 1280, 2", "-5, 10, 1, 2", "100000, 10, 1, 2", ""};
  for (const char* c : cases) {
    g_quitRequest = 0;
    screen(c);
    EXPECT_EQ(g_quitRequest, 1) << c;
    EXPECT_EQ(g_pDevice, nullptr) << c;
  }
  // A resolution beyond any canvas, or one that makes a tall game's canvas too high, is
  // not used: the game is shown at its own size, and the setting keeps the value.
  for (int resolution : {20000, 16000}) {
    g_quitRequest = 0;
    g_resolution = resolution;
    screen("720, 1280, 720, 2");
    EXPECT_EQ(g_quitRequest, 0) << resolution;
    EXPECT_NE(g_pDevice, nullptr) << resolution;
    EXPECT_EQ(g_canvasWidth, 720) << resolution;
    EXPECT_EQ(g_canvasHeight, 1280) << resolution;
    EXPECT_EQ(g_resolution, resolution);
  }
}

TEST_F(ScreenCommand, ADeviceThatCannotBeMadeEndsTheRun) {
  shutdownRenderer();
  gpuInjectFault(kGpuFaultCreateSystem, kGpuErrNotAvailable);
  screen("640, 360, 640, 2");
  EXPECT_EQ(g_quitRequest, 1);
  EXPECT_EQ(g_pDevice, nullptr);
}

TEST_F(ScreenCommand, OpensTheWindowAndPresentsTheClearedStage) {
  screen("640, 360, 640, 2");
  ASSERT_EQ(g_quitRequest, 0);
  ASSERT_NE(g_hWnd, nullptr);
  ASSERT_NE(g_pDevice, nullptr);
  EXPECT_EQ(g_canvasWidth, 640);
  EXPECT_EQ(g_canvasHeight, 360);
  EXPECT_NE(log().find("GetAdapterIdentifier"), std::string::npos);

  // The stage holds no sprite: the surface it is drawn into keeps what it holds.
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pStageSurface), kGpuOk);
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF204060u, 1.0f), kGpuOk);
  EXPECT_EQ(g_pPresent(0, 0, 0, 0), 1);
  std::vector<uint8_t> pixels(640 * 360 * 4);
  ASSERT_EQ(gpuReadSurface(g_pDevice, g_pBackBuffer, nullptr, pixels.data(), 640 * 4), kGpuOk);
  for (size_t i : {size_t{0}, size_t{640 * 180 + 320}, size_t{640 * 360 - 1}}) {
    EXPECT_EQ(pixels[i * 4 + 0], 0x60);  // B, G, R
    EXPECT_EQ(pixels[i * 4 + 1], 0x40);
    EXPECT_EQ(pixels[i * 4 + 2], 0x20);
  }
}

TEST_F(ScreenCommand, RefusedDisplayModeFallsBackToCoveringTheMonitor) {
  ASSERT_NE(g_hWnd, nullptr);
  ASSERT_NE(g_pDevice, nullptr);
  g_fullMode = kFullModeFull1;
  g_full1Sizes[0][0] = g_full1Sizes[0][1] = 100000;  // no display offers this mode
  changeFullScreen(1);
  EXPECT_EQ(g_fullScreen, 1);
  EXPECT_EQ(g_quitRequest, 0);
  EXPECT_NE(log().find("ChangeDisplaySettings TEST\r\n"), std::string::npos) << log();
  changeFullScreen(0);
  EXPECT_EQ(g_fullScreen, 0);
  EXPECT_EQ(g_quitRequest, 0);
  EXPECT_NE(g_pDevice, nullptr);
}

// The display width in effect: the setting, or the game width where the canvas would be
// larger than the limit (the device's and twice the longest screen edge). A width below
// the game's is never held, whatever its canvas; 0 is the game width.
TEST(DisplayWidth, LargerThanTheMachineCanShowGivesTheGameWidth) {
  EXPECT_EQ(screenCanvasLimit(1024), 2048);
  EXPECT_EQ(screenCanvasLimit(0), 0);
  const struct {
    int width, gameW, shownH, limit, want;
  } rows[] = {
      {16384, 1280, 720, 2048, 1280}, {2048, 1280, 720, 2048, 2048}, {2049, 1280, 720, 2048, 1280},
      {1920, 1280, 960, 1440, 1280},  // the height is held as well
      {1920, 1280, 960, 1441, 1280},  {1920, 1280, 960, 1920, 1920},
      {16384, 1280, 720, 0, 16384},   // no limit known
      {640, 4096, 4096, 2048, 640},   // below the game width
      {0, 1280, 720, 2048, 1280},     {-5, 1280, 720, 2048, 1280},   {4096, 4096, 4096, 2048, 4096},
  };
  for (const auto& r : rows)
    EXPECT_EQ(displayWidthInEffect(r.width, r.gameW, r.shownH, r.limit, true), r.want)
        << r.width << " for " << r.gameW << "x" << r.shownH << " within " << r.limit;
}

// Monitor queries answered from a table: answer k goes to the k-th call, the last one to
// every call after it.
struct MonitorAnswer {
  int result;
  PlatformRect rect;
};
std::vector<MonitorAnswer> g_monitorAnswers;
size_t g_monitorCalls = 0;
bool g_screenFakeMaximised = false;

int g_fakeScreenEdge = 0;
int fakeLargestScreenEdge() { return g_fakeScreenEdge; }

int fakeMonitorRect(void*, PlatformRect* rect) {
  const MonitorAnswer answer = g_monitorAnswers.empty() ? MonitorAnswer{-1, {}}
                                : g_monitorAnswers[std::min(g_monitorCalls, g_monitorAnswers.size() - 1)];
  ++g_monitorCalls;
  *rect = answer.rect;
  return answer.result;
}
bool screenFakeMaximised(void*) { return g_screenFakeMaximised; }

class FakeMonitor : public ScreenCommand {
 protected:
  void SetUp() override {
    ScreenCommand::SetUp();
    saved_ = g_monitorQueries;
    g_monitorQueries = {fakeMonitorRect, screenFakeMaximised, fakeLargestScreenEdge};
    g_fakeScreenEdge = 1920;
    g_monitorCalls = 0;
    g_screenFakeMaximised = false;
    std::filesystem::remove(folder_ + "Information.txt");
  }
  void TearDown() override {
    g_monitorQueries = saved_;
    ScreenCommand::TearDown();
  }
  MonitorQueries saved_{};
};

// The window's monitor first, then the primary one, then a monitor the canvas's size;
// a failed query and a monitor still empty at the end are reported.
TEST_F(FakeMonitor, MonitorAreaFallsBackAndReportsFailedQueries) {
  const PlatformRect wide{100, 0, 1380, 720}, primary{0, 0, 1920, 1080}, none{0, 0, 0, 0};
  const struct {
    std::vector<MonitorAnswer> answers;
    int found;
    int32_t left, width;
    const char* reports;
  } rows[] = {
      {{{1, wide}}, 1, 100, 1280, ""},
      {{{-1, none}, {1, primary}}, 1, 0, 1920, "GetMonitorInfo1\r\n"},
      {{{0, none}, {1, primary}}, 1, 0, 1920, ""},
      {{{0, none}, {-1, none}}, 0, 0, 640, "GetMonitorInfo2\r\nGetMonitorInfo3\r\n"},
      {{{-1, none}, {0, none}}, 0, 0, 640, "GetMonitorInfo1\r\nGetMonitorInfo3\r\n"},
  };
  g_canvasWidth = 640;
  g_canvasHeight = 360;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reports);
    std::filesystem::remove(folder_ + "Information.txt");
    g_monitorAnswers = row.answers;
    g_monitorCalls = 0;
    int32_t left = -1, top = -1, width = -1, height = -1;
    EXPECT_EQ(getMonitorArea(&left, &top, &width, &height), row.found);
    EXPECT_EQ(left, row.left);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(log(), row.reports);
  }
}

// A maximised window in window mode keeps the place and size the window manager gave it:
// the picture takes its client size centred in it, and the client area is the picture's.
TEST_F(FakeMonitor, MaximisedWindowKeepsItsPlaceAndCentresThePicture) {
  g_monitorAnswers = {{1, {0, 0, 1920, 1080}}};
  if (!g_hWnd) screen("640, 360, 640, 2");
  ASSERT_NE(g_hWnd, nullptr);
  std::filesystem::remove(folder_ + "Information.txt");
  g_screenFakeMaximised = true;
  g_fullScreen = 0;
  g_windowPos = 1;
  g_frameMetrics = FrameMetrics{0, 0, 4, 4, 23, 0};
  g_frameExtraW = 8;
  g_frameExtraH = 31;
  g_frameTopH = 27;
  g_windowWidth = 800;
  g_windowHeight = 450;
  g_outerWidth = 808;
  g_outerHeight = 481;
  // Where and how large the window manager made the maximised window.
  platformSetWindowPos(g_hWnd, 0, 23);
  platformSetWindowClientSize(g_hWnd, 1912, 1049);
  applyScreenMode(0, 0, 0);
  int width = 0, height = 0, x = 0, y = 0, left = 0, top = 0;
  platformGetWindowClientSize(g_hWnd, &width, &height);
  platformGetWindowPos(g_hWnd, &x, &y);
  platformWindowClientOrigin(g_hWnd, &left, &top);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 450);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 23);
  EXPECT_EQ(left, (1912 - 800) / 2);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(log(), "");
  platformSetWindowPictureArea(g_hWnd, 0, 0, 0);
  g_frameMetrics = FrameMetrics{};
  g_frameExtraW = g_frameExtraH = g_frameTopH = 0;
}

// "Resolution" beyond what the largest screen can show, or beyond the largest render
// target of the device, is reported and the game drawn at its own width; the setting
// keeps its value (the settings file writes it back), and the window takes the size in
// effect.
TEST_F(FakeMonitor, ADisplayWidthTheMachineCannotShowGivesTheGameWidth) {
  g_monitorAnswers = {{1, {0, 0, 1920, 1080}}};
  const struct {
    int resolution, screenEdge;
    GpuCapsHook caps;
    int canvasWidth;
    const char* report;
  } rows[] = {
      {3840, 1920, nullptr, 3840, nullptr},
      {3842, 1920, nullptr, 640,
       "screen: the display width 3842 makes a canvas of 3842 x 2161, more than this machine can show (3840 pixels "
       "an edge); the game width 640 is used\r\n"},
      {1280, 1920, [](GpuCaps& c) { c.maxRenderTargetSize = 1000; }, 640,
       "screen: the display width 1280 makes a canvas of 1280 x 720, more than this machine can show (1000 pixels "
       "an edge); the game width 640 is used\r\n"},
      {1000, 1920, [](GpuCaps& c) { c.maxRenderTargetSize = 1000; }, 1000, nullptr},
      {3842, 0, nullptr, 3842, nullptr},  // no screen known: the device's limit alone
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.resolution);
    std::filesystem::remove(folder_ + "Information.txt");
    gpuSetCapsHook(row.caps);
    g_fakeScreenEdge = row.screenEdge;
    g_quitRequest = 0;
    g_resolution = row.resolution;
    g_windowWidth = g_windowHeight = 0;
    screen("640, 360, 640, 2");
    ASSERT_EQ(g_quitRequest, 0) << log();
    ASSERT_NE(g_pDevice, nullptr);
    EXPECT_EQ(g_canvasWidth, row.canvasWidth);
    EXPECT_FLOAT_EQ(g_screenScale, row.canvasWidth / 640.0f);
    EXPECT_EQ(g_resolution, row.resolution);
    const std::string text = log();
    if (row.report) EXPECT_NE(text.find(row.report), std::string::npos) << text;
    else EXPECT_EQ(text.find("screen: "), std::string::npos) << text;
  }
  gpuSetCapsHook(nullptr);
}
// A client size larger than the monitor, kept while the game starts in full screen, is
// fitted to the monitor when the window comes back, as a window-mode start fits it.
TEST_F(FakeMonitor, AWindowSizeKeptThroughFullScreenIsFittedOnTheWayBack) {
  g_monitorAnswers = {{1, {0, 0, 1920, 1080}}};
  g_fullScreen = 1;
  g_resolutionWindow = 0;
  g_windowWidth = 16384;
  screen("640, 360, 640, 2");
  ASSERT_EQ(g_quitRequest, 0) << log();
  EXPECT_EQ(g_windowWidth, 16384);
  changeFullScreen(0);
  EXPECT_EQ(g_fullScreen, 0);
  EXPECT_GT(g_windowWidth, 0);
  EXPECT_LE(g_windowWidth, 1920);
  EXPECT_LE(g_windowHeight, 1080);
  EXPECT_EQ(g_windowWidth * 9, g_windowHeight * 16);
  int width = 0, height = 0;
  platformGetWindowClientSize(g_hWnd, &width, &height);
  EXPECT_EQ(width, g_windowWidth);
  EXPECT_EQ(height, g_windowHeight);
}

// The automatic cache budget follows what the system can still give, page cache
// included: a machine with 100 MiB free but 3 GiB available gets the full budget.
TEST(ImageCacheBudget, FollowsTheAvailableMemory) {
  const struct {
    uint64_t available;
    uint32_t budget;
  } rows[] = {{0x40000001ull, 0x20000000u}, {0x40000000ull, 0x10000000u}, {0x20000001ull, 0x10000000u},
              {0x20000000ull, 0x8000000u},  {0x10000000ull, 0x8000000u},  {0xFFFFFFFull, 0}};
  for (const auto& r : rows) EXPECT_EQ(imageCacheBudget(r.available), r.budget) << r.available;
  std::istringstream cached("MemTotal: 8000000 kB\nMemFree: 102400 kB\nMemAvailable: 3145728 kB\n");
  EXPECT_EQ(availableMemoryOf(cached), 3145728ull * 1024);
  std::istringstream oldKernel("MemTotal: 8000000 kB\nMemFree: 102400 kB\n");
  EXPECT_EQ(availableMemoryOf(oldKernel), 102400ull * 1024);
}

}  // namespace
