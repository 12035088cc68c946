// The Screen menu's model and its handlers.
#include "shell/screen_menu.h"

#include <cstdio>
#include <cstring>

#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/graphics_hooks.h"
#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "settings/settings.h"
#include "platform/window.h"
#include "script/script.h"
#include "shell/display_modes.h"
#include "shell/main_window.h"
#include "shell/screen_menu_texts.h"
#include "shell/screenshot.h"
#include "shell/wallpaper.h"

ScreenMenu g_screenMenus[kScreenMenuCount];
int g_checkedSizeItem = 0;
int g_screenMenuVersion = 0;
// Both items start checked and enabled; addSystemMenuItems later sets them from g_windowMenu and
// g_menuLock1.
SystemMenuItem g_systemMenuItems[2] = {{true, true}, {true, true}};

namespace {

// Indexed by g_fullMode, which is the item id minus 40.
const char* const kFullModeNames[5] = {"Full1", "Full2", "Original", "Normal", "Zoom"};
// Indexed by g_interpolation, which is the item id minus 50. The ids stay fixed even when
// buildScreenMenu skips a filter.
const char* const kFilterNames[8] = {"Driver",   "NearestNeighbor", "BiLinear", "BiLinearSharp",
                                     "Lanczos1", "BiQuad",          "BiCubic",  "Lanczos2"};

const ScreenMenuTexts& menuTexts() { return g_useLocalLanguage == 1 ? kScreenMenuTextsLocal : kScreenMenuTexts; }

// Appends to a menu of 12 slots. Once count reaches 12, each further call overwrites slot 11 and
// count stays 12. snprintf cuts the label to 63 bytes.
MenuItem& add(int menu, int id, MenuItemKind kind, const char* label, bool checked = false, bool enabled = true) {
  ScreenMenu& m = g_screenMenus[menu];
  MenuItem& item = m.items[m.count < 12 ? m.count++ : 11];
  item = MenuItem{id, kind, checked, enabled, {}};
  std::snprintf(item.label, sizeof item.label, "%s", label);
  return item;
}

void separator(int menu) { add(menu, 0, kItemSeparator, ""); }

// The menu is the window's own bar: settings shown in it rebuild it at once.
bool menuIsWindowsOwn() { return !g_fullScreen && g_menuAttached; }

// In full screen, or with the strip not attached, the model is left as it is until the next
// buildScreenMenu.
void rebuildWhenOwn() {
  if (menuIsWindowsOwn()) buildScreenMenu(0);
}

// A preset after the first two is offered only when the window with its frame fits.
bool presetFits(int index) {
  // Presets 0 and 1 are always offered. Later ones need the preset plus the frame to be strictly
  // smaller than the monitor in both directions.
  if (index < 2) return true;
  const WindowSizePreset& p = g_windowSizes[index];
  return p.width + g_frameExtraW < g_monitorWidth && g_frameExtraH + p.height < g_monitorHeight;
}

// A nonzero up subtracts one menu-bar height from g_clientTop; zero adds it.
void moveForMenuHeight(int up) { g_clientTop += up ? -g_frameMetrics.menu : g_frameMetrics.menu; }

// Recomputes the frame extents, then the display geometry. The window is reapplied only in window
// mode; in full screen, only the stored values change.
void refreshWindowAfterFrameChange() {
  updateFrameExtents();
  updateDisplayGeometry();
  if (!g_fullScreen) applyScreenMode(1, 0, 0);
}

// The lock and its check mark flip even while the bar is off. g_menuAttached and the window follow
// only while g_windowMenu is set.
void toggleMenuLock() {
  g_menuLock1 = g_menuLock1 ? 0 : 1;
  g_systemMenuItems[1].checked = g_menuLock1 != 0;
  if (!g_windowMenu) return;
  g_menuAttached = g_menuLock1;
  if (platformWindowMaximized(g_hWnd)) {
    // A maximised window keeps its outer size: the client loses or gains one bar.
    const int height = g_windowHeight + (g_menuLock1 ? -g_frameMetrics.menu : g_frameMetrics.menu);
    // The width follows the new height at the canvas aspect, rounded. For example, height 720 with
    // aspect 16/9 gives 1280.5, which truncates to 1280.
    const int width = static_cast<int>(static_cast<float>(height) * g_canvasAspect + 0.5f);
    setWindowSize(width, height);
  } else {
    moveForMenuHeight(g_menuLock1);
  }
  refreshWindowAfterFrameChange();
}

// Item 1 (the lock) is enabled only while the bar is shown.
void toggleMenuBar() {
  g_windowMenu = g_windowMenu ? 0 : 1;
  g_systemMenuItems[0].checked = g_windowMenu != 0;
  g_systemMenuItems[1].enabled = g_windowMenu != 0;
  // Only a real change of attachment moves the client and refreshes. Turning the bar on without
  // the lock, or off while unattached, returns early.
  if (!g_windowMenu && g_menuAttached) {
    g_menuAttached = 0;
    moveForMenuHeight(0);
  } else if (g_windowMenu && g_menuLock1) {
    g_menuAttached = 1;
    moveForMenuHeight(1);
  } else {
    return;
  }
  refreshWindowAfterFrameChange();
}

void toggleFixedSize() {
  const int oldW = g_frameExtraW, oldTop = g_frameTopH;
  // Any value other than 1 becomes 1, and 1 becomes 0.
  g_windowChange = g_windowChange == 1 ? 0 : 1;
  updateFrameExtents();
  // The client area stays where it is on the screen.
  g_clientLeft += (oldW - g_frameExtraW) / 2;
  g_clientTop += oldTop - g_frameTopH;
  updateDisplayGeometry();
  if (!g_fullScreen) applyScreenMode(1, 0, 1);
}

}  // namespace

// The argument is ignored. The version rises before the rebuild, so the strip sees a change even
// when the model comes out the same.
void buildScreenMenu(int /*refreshBrush*/) {
  ++g_screenMenuVersion;
  for (ScreenMenu& m : g_screenMenus) m.count = 0;
  const ScreenMenuTexts& t = menuTexts();
  // A submenu item's id is the index of its menu in g_screenMenus.
  add(kMenuBar, kMenuScreen, kItemSubmenu, t.screen);
  add(kMenuScreen, kMenuScreenMode, kItemSubmenu, t.screenMode);
  add(kMenuScreen, kMenuWindowSize, kItemSubmenu, t.windowSize);
  add(kMenuScreen, kMenuWindowPosition, kItemSubmenu, t.windowPosition);
  add(kMenuScreen, kMenuFullMode, kItemSubmenu, t.fullScreenMode);
  add(kMenuScreen, kMenuInterpolation, kItemSubmenu, t.interpolation);
  add(kMenuScreen, kMenuVSync, kItemSubmenu, t.vsync);
  add(kMenuScreen, 70, kItemPlain, t.saveImage);
  add(kMenuScreen, 80, kItemPlain, t.openStorage);

  add(kMenuScreenMode, 1, kItemRadio, t.window, g_fullScreen == 0);
  add(kMenuScreenMode, 2, kItemRadio, t.fullScreen, g_fullScreen == 1);
  // The aspect items exist only while g_screenAspect2 is set.
  if (g_screenAspect2) {
    separator(kMenuScreenMode);
    add(kMenuScreenMode, 3, kItemRadio, t.aspect169, g_screenAspect == 0);
    add(kMenuScreenMode, 4, kItemRadio, t.aspect43, g_screenAspect == 1);
  }

  // The size menu holds this item, a separator and at most 10 presets: exactly the 12 slots that
  // add allows.
  add(kMenuWindowSize, 10, kItemPlain, "");  // labelled by updateWindowSizeMenu
  separator(kMenuWindowSize);
  // Preset i keeps id 11+i even when earlier presets are skipped, so handleScreenMenuCommand maps
  // the id straight back.
  for (int i = 0; i < 10; ++i)
    if (presetFits(i)) add(kMenuWindowSize, 11 + i, kItemRadio, g_windowSizes[i].label);

  add(kMenuWindowPosition, 30, kItemRadio, t.centre, g_windowPos == 0);
  add(kMenuWindowPosition, 31, kItemRadio, t.keepCoordinates, g_windowPos == 1);
  separator(kMenuWindowPosition);
  add(kMenuWindowPosition, 32, kItemPlain, t.alwaysOnTop, g_windowMost == 1);

  for (int i = 0; i < 5; ++i) add(kMenuFullMode, 40 + i, kItemRadio, kFullModeNames[i], g_fullMode == i);
  for (int i = 0; i < 8; ++i) {
    // The sharper filters need pixel shaders of version 2, Lanczos2 of version 3.
    if (i >= 3 && i <= 6 && g_pixelShaderVersion <= 1) continue;
    if (i == 7 && g_pixelShaderVersion <= 2) continue;
    add(kMenuInterpolation, 50 + i, kItemRadio, kFilterNames[i], g_interpolation == i);
  }
  for (int i = 0; i < 3; ++i)
    add(kMenuVSync, 60 + i, kItemRadio, t.vsyncModes[i], g_vsyncWait == i, i != 2 || g_canReadScanline != 0);
  updateWindowSizeMenu();
  // The lock item is added to the bar only in window mode. Its label shows the current lock state.
  if (!g_fullScreen) add(kMenuBar, 99, kItemLock, g_menuLock1 ? t.lockOn : t.lockOff);
}

void updateWindowSizeMenu() {
  ScreenMenu& m = g_screenMenus[kMenuWindowSize];
  // Before the first build there is nothing to relabel, and the version is not raised.
  if (m.count == 0) return;  // not built yet
  ++g_screenMenuVersion;
  MenuItem& first = m.items[0];
  // For example, a 1280 by 720 client gives the fixedSize text followed by "1280x720)".
  std::snprintf(first.label, sizeof first.label, "%s%dx%d)", menuTexts().fixedSize, g_windowWidth, g_windowHeight);
  first.checked = g_windowChange == 1;
  // The remembered position is bounds-checked, since a rebuild may have left fewer items.
  if (g_checkedSizeItem > 0 && g_checkedSizeItem < m.count) m.items[g_checkedSizeItem].checked = false;
  g_checkedSizeItem = 0;
  // Starts at 2 to skip item 10 and the separator. Only the first preset equal to the client size
  // is checked.
  for (int k = 2; k < m.count; ++k) {
    const WindowSizePreset& p = g_windowSizes[m.items[k].id - 11];
    if (p.width == g_windowWidth && p.height == g_windowHeight) {
      m.items[k].checked = true;
      g_checkedSizeItem = k;
      break;
    }
  }
}

const MenuItem* findMenuItem(int id) {
  // Submenus and separators are skipped because their ids are menu indexes or 0. For example, the
  // Screen Mode submenu has id 2, the same as the FullScreen item.
  for (int menu = kMenuScreen; menu < kScreenMenuCount; ++menu)
    for (int k = 0; k < g_screenMenus[menu].count; ++k) {
      const MenuItem& item = g_screenMenus[menu].items[k];
      if (item.id == id && item.kind != kItemSubmenu && item.kind != kItemSeparator) return &item;
    }
  // On the bar only the lock item counts; the Screen submenu there has id 1, like the Window item.
  const ScreenMenu& bar = g_screenMenus[kMenuBar];
  for (int k = 0; k < bar.count; ++k)
    if (bar.items[k].kind == kItemLock && bar.items[k].id == id) return &bar.items[k];
  return nullptr;
}

void handleScreenMenuCommand(int id) {
  if (id == 1 || id == 2) {
    // Acts only outside a running effect and when the other mode is current. Id 1 while
    // g_fullScreen is 1 calls toggleFullScreen(0).
    if (!g_effectRunning && g_fullScreen == (id == 1 ? 1 : 0)) toggleFullScreen(id == 2 ? 1 : 0);
  } else if (id == 3 || id == 4) {
    changeScreenAspect(id - 3);
  } else if (id == 10) {
    toggleFixedSize();
  } else if (id >= 11 && id <= 20) {
    // Ids 11 to 20 give presets 0 to 9.
    const WindowSizePreset& p = g_windowSizes[id - 11];
    setWindowSize(p.width, p.height);
    updateDisplayGeometry();
    if (!g_fullScreen) applyScreenMode(1, 1, 0);
  } else if (id == 30 || id == 31) {
    g_windowPos = id - 30;
    rebuildWhenOwn();
  } else if (id == 32) {
    g_windowMost = g_windowMost ? 0 : 1;
    // The style changes at once only with a window in window mode.
    if (g_hWnd && !g_fullScreen) platformSetWindowStyle(g_hWnd, true, g_windowChange == 0, g_windowMost != 0);
    rebuildWhenOwn();
  } else if (id >= 40 && id <= 44) {
    setFullMode(id - 40);
  } else if (id >= 50 && id <= 57) {
    // Choosing the current filter does nothing, not even a present.
    if (g_interpolation == id - 50) return;
    g_interpolation = id - 50;
    selectCanvasFilter();
    updateBackBufferSize(1);
    rebuildWhenOwn();
    if (fullModeInEffect() & 2) rebuildWallpaperBrush();
    // Presents once so the new filter shows without waiting for a frame.
    g_pPresent(0, 0, 0, 0);
  } else if (id >= 60 && id <= 62) {
    if (g_vsyncWait == id - 60) return;
    g_vsyncWait = id - 60;
    // The setting stays changed even when the reset fails. Only the rebuild and the wallpaper
    // brush depend on success.
    if (resetDevice()) {
      rebuildWhenOwn();
      if (fullModeInEffect() & 2) rebuildWallpaperBrush();
    }
  } else if (id == 70) {
    takeScreenshot();
  } else if (id == 80) {
    openImageFolder();
  } else if (id == 99) {
    toggleMenuLock();
  }
}

void handleSystemMenuItem(int id) {
  if (id == kSystemItemMenuBar) toggleMenuBar();
  else if (id == kSystemItemMenuLock) toggleMenuLock();
}

// Same rule as toggleMenuBar: the lock item is enabled only while the bar is on.
void addSystemMenuItems() {
  g_systemMenuItems[0] = {g_windowMenu != 0, true};
  g_systemMenuItems[1] = {g_menuLock1 != 0, g_windowMenu != 0};
}

// Must run before anything uses the hooks. The display modes and the renderer call the menu only
// through these two pointers.
void installScreenMenuHooks() {
  g_shellHooks.rebuildMenu = buildScreenMenu;
  g_graphicsHooks.updateWindowSizeMenu = updateWindowSizeMenu;
}
