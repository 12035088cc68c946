// The main window and its window procedure.
#include "shell/main_window.h"

#include <cstring>

#include "graphics/device.h"
#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "graphics/graphics_hooks.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "platform/gpu.h"
#include "platform/keycodes.h"
#include "platform/machine_info.h"
#include "platform/message_socket.h"
#include "platform/message_box.h"
#include "platform/tray_icon.h"
#include "sound/sound.h"
#include "platform/window.h"
#include "runtime/dbcs.h"
#include "runtime/log.h"
#include "script/script.h"
#include "shell/buttons.h"
#include "shell/cursor_position.h"
#include "shell/display_modes.h"
#include "shell/find_dialog.h"
#include "shell/menu_strip.h"
#include "platform/overlay.h"
#include "platform/startup_timeline.h"
#include "shell/screen_menu.h"
#include "shell/screenshot.h"
#include "shell/shell_texts.h"
#include "shell/wallpaper.h"

void registerShellHooks() {
  g_soundHooks.mainWindow = [] { return g_hWnd; };
  g_graphicsHooks.applyScreenMode = applyScreenMode;
  g_graphicsHooks.refreshButton = refreshSpriteButton;
  g_graphicsHooks.forgetButton = forgetSpriteButton;
  installScreenMenuHooks();
  g_windowHooks.repaintMainWindow = presentLastFrame;
}
void* g_hTooltip = nullptr;
char g_windowTitle[256] = "Script Engine";
int g_windowState = 0;
int g_menuBarShown = 0;
int g_menuAttached = 0;
int g_wheelStep = 120;
int g_closeRequest = 0;
int g_findPending = 0;
int g_copyDataReceived = 0;
std::vector<std::string> g_args;

namespace {

// The window of the external settings tool.
constexpr char kSettingToolWindow[] = "Engine Setting";

WindowMessage g_message;

// A user-sized window keeps the canvas aspect and stays between the smallest preset and
// the largest client area that fits on its monitor with the frame. A maximised one keeps
// the size the window manager gives it: the picture takes the part of it with the canvas
// aspect, centred when its width was cut, at the window's (the monitor's) left when its
// height was.
void applyWindowSizing(int width, int height, bool again = false) {
  if (g_fullScreen || width <= 0 || height <= 0) return;
  const bool maximised = g_monitorQueries.windowMaximised(g_hWnd);
  if (width == g_windowWidth && height == g_windowHeight && !again) {
    platformSetWindowPictureArea(g_hWnd, 0, 0, 0);  // the window is the picture
    return;
  }
  const int available = width;
  const float aspect = g_canvasAspect;
  bool widthCut = false, heightCut = false;
  if (g_windowState == 4 && !maximised) {
    g_windowState = 0;  // the first sizing after a restore from maximised: the height follows
    height = static_cast<int>(static_cast<float>(width) / aspect + 0.5f);
  } else {
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    widthCut = aspect < ratio;
    heightCut = aspect > ratio;
    if (widthCut) width = static_cast<int>(static_cast<float>(height) * aspect + 0.5f);
    else if (heightCut) height = static_cast<int>(static_cast<float>(width) / aspect + 0.5f);
  }
  if (width < g_windowSizes[0].width || height < g_windowSizes[0].height) {
    width = g_windowSizes[0].width;
    height = g_windowSizes[0].height;
  } else if (g_maxClientSize[0] > 0 && g_maxClientSize[1] > 0 &&
             (width > g_maxClientSize[0] || height > g_maxClientSize[1])) {
    width = g_maxClientSize[0];
    height = g_maxClientSize[1];
  }
  if (maximised) {
    if (g_windowState == 0) updateDisplayGeometry();
    if (widthCut) g_clientLeft = g_monitorLeft + (g_monitorWidth - width - g_frameExtraW) / 2;
    else if (heightCut) g_clientLeft = g_monitorLeft - g_frameExtraW / 2;
    setWindowSize(width, height);
    platformSetWindowPictureArea(g_hWnd, widthCut ? (available - width) / 2 : 0, width, height);
    g_pPresent(0, 0, 0, 0);
    return;
  }
  platformSetWindowPictureArea(g_hWnd, 0, 0, 0);
  setWindowSize(width, height);
  int w = 0, h = 0;
  platformGetWindowClientSize(g_hWnd, &w, &h);
  if (w != width || h != height) platformSetWindowClientSize(g_hWnd, width, height);
}

// Sizes the picture to the window as the window system has it now (a maximise may come
// after the new size, or SDL may hold a size the window manager refused).
void fitPictureToWindow() {
  if (g_fullScreen) return;
  int width = 0, height = 0;
  platformGetWindowAvailableSize(g_hWnd, &width, &height);
  applyWindowSizing(width, height, true);
}

void onKeyUp(uint32_t key) {
  if (!g_messWindowVisible) return;
  if (key == VK_TAB) {
    if (g_skipMode) {
      g_alreadyReadAutoSkip &= 1;
      g_modeChange = 0x21;
      g_skipMode = g_skipping = g_autoMode = 0;
    } else if (g_alreadyRead || g_alreadyReadSkip) {
      g_modeChange = 3;
      g_skipMode = g_skipping = 1;
      g_autoMode = 0;
    }
  } else if (key == VK_SHIFT) {
    g_alreadyReadAutoSkip &= 1;
    g_skipMode = g_skipping = 0;
    if (g_autoMode) {
      g_modeChange = 0x11;
      g_autoMode = 0;
    } else {
      g_modeChange = 2;
      g_autoMode = 1;
    }
  }
}

}  // namespace

WindowMessage* g_pMsg = &g_message;

uint32_t imageCacheBudget(uint64_t available) {
  if (available > 0x40000000ull) return 0x20000000u;
  if (available > 0x20000000ull) return 0x10000000u;
  if (available < 0x10000000ull) return 0;
  return 0x8000000u;  // 256..512 MiB: a quarter of the upper bound
}

int wheelStepFor(uint32_t scrollLines) {
  if (scrollLines == 0) scrollLines = 3;
  if (scrollLines == 0xFFFFFFFFu) return 0;  // page-wise scrolling: no wheel steps
  return static_cast<int>(120 / scrollLines);
}

void* createMainWindow() {
  startupMark("video start");
  // The video's connection to the display comes before the look for the settings tool,
  // which opens and closes one of its own: an X server resets when its last client leaves
  // (Xvfb, a bare xinit session), and a connection made while it resets fails.
  if (!platformInitVideo()) {
    reportError("RegisterClass g_hWnd");
    return nullptr;
  }
  // The settings tool edits the same settings: the game waits until it is closed.
  if (platformBringForwardWindowNamed(kSettingToolWindow)) {
    reportError(g_useLocalLanguage == 1 ? kSettingToolRunningLocal : kSettingToolRunning);
    return nullptr;
  }
  g_args = g_commandLine;
  gpuPrepareWindowAttributes();
  // Made as large as the monitor: a drawing surface that cannot follow the window's size
  // (the headless driver's) then still holds every later size.
  PlatformRect monitor{0, 0, 640, 480};
  if (platformGetMonitorRect(nullptr, &monitor) <= 0) monitor = PlatformRect{0, 0, 640, 480};
  g_hWnd = platformCreateWindow(cp932ToUtf8(g_windowTitle).c_str(), monitor.right - monitor.left,
                                monitor.bottom - monitor.top, gpuWindowFlags());
  if (!g_hWnd) {
    reportError("CreateWindow Main");
    return nullptr;
  }
  g_deviceWindow = g_hWnd;
  setMessageBoxParent(g_hWnd);
  startupMark("window made");
  return g_hWnd;
}

void* createScreenWindows() {
  if (!g_hWnd && !createMainWindow()) return nullptr;
  g_wheelStep = wheelStepFor(static_cast<uint32_t>(platformWheelScrollLines()));
  // The menu popup and the tooltip are drawn inside the game window.
  if (g_cacheAutoSize) {
    const uint64_t available = readAvailableMemory();
    if (available > 0) g_cacheMaxSize = imageCacheBudget(available);
  }
  // Other programs reach the window by its class name.
  platformOpenMessageSocket(cp932ToUtf8(g_windowTitle).c_str());
  // "PowerSaver": the display stays awake while the engine runs.
  if (g_powerSaver) platformKeepAwake();
  return g_hWnd;
}

namespace {

// Takes the tray icon away and brings the window back. Without an icon the window was
// never hidden, and nothing is done.
void showFromTray() {
  if (!platformTrayIconShown()) return;
  platformDeleteTrayIcon();
  platformShowWindow(g_hWnd, true);
  platformRestoreWindow(g_hWnd);
}

}  // namespace

void destroyWindows() {
  if (!g_hWnd) return;
  endCursorGlide();
  platformDeleteTrayIcon();
  setMessageBoxParent(nullptr);
  platformCloseMessageSocket();
  if (g_deviceWindow == g_hWnd) g_deviceWindow = nullptr;
  platformDestroyWindow(g_hWnd);
  g_hWnd = nullptr;
}

intptr_t mainWindowProc(WindowMessage& msg) {
  switch (msg.message) {
    case WM_DESTROY: {
      g_quitRequest = 1;
      WindowMessage quit;
      quit.message = WM_QUIT;
      platformPostMessage(quit);
      return 0;
    }
    case WM_SIZE:
      if (msg.wParam == SIZE_RESTORED) {
        if ((g_windowState & 1) && g_taskTray) showFromTray();
        g_windowState = (g_windowState & 4) ? 0 : (g_windowState & 2) ? 4 : 0;
        platformSetWindowPictureArea(g_hWnd, 0, 0, 0);
      } else if (msg.wParam == SIZE_MINIMIZED) {
        // Only a docked icon hides the window: without a tray host it could not come back.
        if (g_windowState == 0 && g_taskTray && platformAddTrayIcon(g_hWnd, cp932ToUtf8(g_windowTitle).c_str()))
          platformHideToTray(g_hWnd);
        g_windowState = 1;
      } else if (msg.wParam == SIZE_MAXIMIZED) {
        fitPictureToWindow();
        g_windowState = 2;
      }
      return 0;
    case WM_ACTIVATE:
      if (msg.wParam != WA_INACTIVE) {
        g_systemActive |= 2;
        if (g_fullScreen && (fullModeInEffect() & 2)) rebuildWallpaperBrush();
      } else {
        g_systemActive &= ~2;
      }
      return 0;
    case WM_PAINT:
      g_pPresent(0, 0, 0, 0);
      return 0;
    case WM_TRAYICON:
      if (g_taskTray && msg.lParam == WM_LBUTTONUP && (g_windowState & 1)) {
        g_windowState = 0;
        showFromTray();
      }
      return 0;
    case WM_CLOSE:
      g_closeRequest = ((platformWindowMinimized(g_hWnd) || g_windowState == 1) ? 1 : 0) + 1;
      return 0;
    case WM_MOVE:
      // The settings keep the outer position; the client area lies inside the frame.
      if (!g_fullScreen && !platformWindowMinimized(g_hWnd)) {
        g_clientLeft = msg.x - g_frameExtraW / 2;
        g_clientTop = msg.y - g_frameTopH;
      }
      return 0;
    case WM_SIZING:
      applyWindowSizing(msg.x, msg.y);
      return 0;
    case WM_COPYDATA: {
      // The text's comma-separated pieces join the argument list.
      size_t start = 0;
      for (;;) {
        const size_t comma = msg.text.find(',', start);
        g_args.push_back(msg.text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      g_copyDataReceived = 1;
      return 0;
    }
    case WM_DISPLAYCHANGE:
      followDisplayChange();
      return 0;
    case WM_KEYDOWN:
      if ((msg.wParam & 0xFFFF) == VK_F6) takeScreenshot();
      return 0;
    case WM_MOUSEMOVE:
      // The menu strip comes when the cursor nears the top edge and goes when it leaves.
      if (g_systemActive && menuMayAutoHide()) {
        if (g_menuBarShown && msg.y > 20) {
          hideMenuStrip();
          g_menuBarShown &= ~1;
        } else if (!g_menuBarShown && msg.y < 20) {
          g_menuBarShown = 1;
          showMenuStrip();
        }
      }
      return 0;
    case WM_COMMAND:
      handleScreenMenuCommand(static_cast<int>(msg.wParam & 0xFFFF));
      return 0;
    case WM_SYSCOMMAND:
      handleSystemMenuItem(static_cast<int>(msg.wParam & 0xFFFF));
      return 0;
    case WM_SYSKEYUP:
      if ((msg.wParam & 0xFFFF) == VK_MENU && menuMayAutoHide()) {
        if (g_menuBarShown) {
          hideMenuStrip();
          g_menuBarShown = 0;
        } else {
          g_menuBarShown = 2;
          showMenuStrip();
        }
      }
      return 0;
    case WM_KEYUP:
      onKeyUp(msg.wParam & 0xFFFF);
      return 0;
    case WM_SYSKEYDOWN:
      if ((msg.wParam & 0xFFFF) == VK_RETURN) {
        if (!g_effectRunning) toggleFullScreen(g_fullScreen ? 0 : 1);
        g_pMsg->message = WM_NULL;
      } else if ((msg.wParam & 0xFFFF) == VK_SPACE) {
        showSystemMenu();  // the window menu's own items
      }
      return 0;
    default:
      if (g_findMessage != 0 && msg.message == g_findMessage) takeFindNotification();
      return 0;
  }
}

intptr_t dispatchMessage(WindowMessage& msg) {
  if (msg.window && msg.window != g_hWnd) return 0;
  intptr_t result = 0;
  // The menus and the find dialog see the message first; what they take the game does not.
  if (overlayFeed(msg)) msg.message = WM_NULL;
  else result = mainWindowProc(msg);
  serviceOverlay();
  return result;
}
