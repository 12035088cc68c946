// The screen command: the windows, the settings summary in the log, the CPU routines,
// the device and the canvases; any failure ends the run.
#include "shell/screen_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>

#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "images/blend.h"
#include "settings/settings.h"
#include "platform/startup_timeline.h"
#include "runtime/cpu.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "shell/diagnostics_report.h"
#include "shell/display_modes.h"
#include "shell/display_width.h"
#include "shell/launch_settings.h"
#include "shell/main_window.h"
#include "shell/screen_menu.h"


namespace {

// Largest game size the engine accepts: the canvases are textures of this edge at most.
constexpr int kMaxGameEdge = 16384;

bool sameFolder(const char* a, const char* b) {
  if (a[0] == '\0' || b[0] == '\0') return a[0] == b[0];
  return std::strcmp(a, b) == 0;
}

// Wide and narrow aspect of a game: 16:9 and 4:3 games share both, as do 9:16 and 3:4.
void windowRatios(int rw, int rh, int* wideW, int* wideH, int* narrowW, int* narrowH) {
  *wideW = *narrowW = rw;
  *wideH = *narrowH = rh;
  if ((rw == 16 && rh == 9) || (rw == 4 && rh == 3)) {
    *wideW = 16, *wideH = 9, *narrowW = 4, *narrowH = 3;
  } else if ((rw == 9 && rh == 16) || (rw == 3 && rh == 4)) {
    *wideW = 9, *wideH = 16, *narrowW = 3, *narrowH = 4;
  }
}

// The largest canvas edge the device draws into (known once the adapter is open).
int largestCanvas() {
  const int target = largestRenderTarget();
  return target > 0 ? std::min(target, kMaxGameEdge) : kMaxGameEdge;
}

// The largest canvas edge a display width may give: also what a screen can show.
int largestDisplayCanvas() {
  const int screen = screenCanvasLimit(g_monitorQueries.largestScreenEdge());
  return screen > 0 ? std::min(screen, largestCanvas()) : largestCanvas();
}

std::string formatLine(const char* format, int a, int b, int c, int d) {
  char line[160];
  std::snprintf(line, sizeof line, format, a, b, c, d);
  return line;
}

}  // namespace

int setupScreen(int gameW, int gameH, int assetW, int flags) {
  writeDiagnosticsReport();
  startupMark("machine report written");
  setupCpuFeatures(g_thread, g_mmx, g_sse, g_sse2);
  if (!(flags & 4)) {
    addSystemMenuItems();
    g_menuAttached = g_windowMenu ? g_menuLock1 : 0;
  }

  if (g_resolution == 0) g_resolution = gameW;
  g_screenAspect2 = !(flags & 8);
  int rw = 0, rh = 0;
  buildWindowSizeTable(gameW, gameH, g_screenAspect2, &rw, &rh);
  if (g_startingSetUp && !(flags & 2)) showLaunchSettings(gameW, gameH, assetW, flags);
  // A display width larger than the machine can show is not used; the setting keeps it.
  const int shownH = g_screenAspect2 && g_screenAspect ? std::max(1, gameW * 3 / 4) : gameH;
  const int width = displayWidthInEffect(g_resolution, gameW, shownH, largestDisplayCanvas(), g_quitRequest != 0);
  if (g_resolutionWindow) g_windowWidth = width;
  int wideW, wideH, narrowW, narrowH;
  windowRatios(rw, rh, &wideW, &wideH, &narrowW, &narrowH);
  // Without flag 8 the 4:3 choice (made by the player, or forced on a shape that has no
  // size list) makes the canvas 4:3 whatever the game's shape: the window takes the
  // canvas's shape, or the picture would be squeezed and clicks read in the wrong place.
  if (g_screenAspect2 && g_screenAspect == 1) narrowW = 4, narrowH = 3;
  if (g_screenAspect == 1) g_windowHeight = narrowW > 0 ? g_windowWidth * narrowH / narrowW : 0;
  else g_windowHeight = wideW > 0 ? g_windowWidth * wideH / wideW : 0;
  if (flags & 4) {
    g_windowChange = 1;
    g_menuAttached = 0;
    g_menuLock1 = 0;
    g_windowMenu = 0;
  }

  if (!sameFolder(g_dataFolder, g_gameFolder) && g_dataFolder[0] != '\0' && !ensureFolder(g_dataFolder)) return 0;

  if (g_quitRequest) {
    appendLogLine(formatLine("FullScreen%d FullMode%d WindowWidth%d VSyncWait%d", g_fullScreen, g_fullMode,
                             g_windowWidth, g_vsyncWait));
    appendLogLine(formatLine("Resolution%d ScreenAspect%d CacheMaxSize%d LookaHead%d", g_resolution, g_screenAspect,
                             static_cast<int>(g_cacheMaxSize >> 20), g_lookaHead));
    appendLogLine(formatLine("Interpolation%d TextureMax%d ColorMode%d ColorBlend%d", g_interpolation, g_textureMax,
                             g_colorMode, g_colorBlend));
    return 0;
  }

  g_screenCenterX = static_cast<float>(gameW >> 1);
  g_screenCenterY = static_cast<float>(gameH >> 1);
  g_screenScale = static_cast<float>(width) / static_cast<float>(gameW);
  g_assetDrawScale = static_cast<float>(width) / static_cast<float>(assetW);
  g_assetScale = static_cast<float>(assetW) / static_cast<float>(gameW);
  g_invAssetScale = 1.0f / g_assetScale;
  updateCanvasGeometry(gameW, gameH, g_screenAspect2);
  const int largest = largestCanvas();
  if (g_canvasWidth < 1 || g_canvasHeight < 1 || g_canvasWidth > largest || g_canvasHeight > largest) {
    char text[128];
    std::snprintf(text, sizeof text, "screen: the canvas %d x %d cannot be made", g_canvasWidth, g_canvasHeight);
    reportError(text);
    return 0;
  }

  appendLogLine(g_windowTitle);
  for (int i = 0; i < 5; ++i) {
    const GpuRect& s = g_presentSrcRects[i];
    const GpuRect& d = g_presentDstRects[i];
    char line[200];
    std::snprintf(line, sizeof line, "Src%d %4d, %4d, %4d, %4d\tDest%d %4d, %4d, %4d, %4d", i, s.left, s.top,
                  s.right, s.bottom, i, d.left, d.top, d.right, d.bottom);
    appendLogLine(line);
  }
  return 1;
}

void cmd_screen(void* vm) {
  setCommandName("screen");
  const int count = g_scriptHost.countArgs(vm);
  const int gameW = count >= 1 ? g_scriptHost.getArgInt(vm, 1) : 0;
  const int gameH = count >= 2 ? g_scriptHost.getArgInt(vm, 2) : 0;
  int assetW = count >= 3 ? g_scriptHost.getArgInt(vm, 3) : 0;
  const int flags = count >= 4 ? g_scriptHost.getArgInt(vm, 4) : 0;
  // A game size the canvases cannot have ends the run with a clear report instead of a
  // device failure (or a division by zero) further on.
  if (gameW < 1 || gameH < 1 || gameW > kMaxGameEdge || gameH > kMaxGameEdge) {
    char text[128];
    std::snprintf(text, sizeof text, "screen: the game size %d x %d cannot be shown", gameW, gameH);
    reportError(text);
    g_quitRequest = g_runFailed = 1;
    return;
  }
  if (assetW < 1) assetW = gameW;  // no asset width: the images were made for the game size

  // The adapter comes before the set-up, which sizes the canvas by what it can draw into.
  if (!createScreenWindows() || !openAdapter()) {
    g_quitRequest = g_runFailed = 1;
    return;
  }
  if (!setupScreen(gameW, gameH, assetW, flags) || !createDevice() || !createCanvases(0)) {
    // A failure (reported), unless the player ended the run in the launch dialog.
    if (!g_quitRequest) g_runFailed = 1;
    g_quitRequest = 1;
    return;
  }
  startupMark("device and canvases made");
  applyScreenMode(1, 1, 0);
  startupMark("screen mode applied");
  // The first frame is shown: what later frames need is readied while the game runs.
  buildImageTablesInBackground();
}
