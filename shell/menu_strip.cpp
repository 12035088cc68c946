// The Screen menu model handed to the overlay, and the overlay's choices back to the
// window procedure.
#include "shell/menu_strip.h"

#include <string>

#include "graphics/present.h"
#include "settings/settings.h"
#include "platform/overlay.h"
#include "runtime/dbcs.h"
#include "script/script.h"
#include "shell/buttons.h"
#include "shell/main_window.h"
#include "shell/screen_menu.h"
#include "shell/shell_texts.h"

namespace {

OverlayItemKind overlayKind(MenuItemKind kind) {
  switch (kind) {
    case kItemRadio: return kOverlayRadio;
    case kItemSeparator: return kOverlaySeparator;
    case kItemSubmenu: return kOverlaySubmenu;
    case kItemLock: return kOverlayRight;
    default: return kOverlayPlain;
  }
}

OverlayMenus overlayMenus() {
  OverlayMenus menus(kScreenMenuCount);
  for (int m = 0; m < kScreenMenuCount; ++m)
    for (int k = 0; k < g_screenMenus[m].count; ++k) {
      const MenuItem& item = g_screenMenus[m].items[k];
      menus[m].push_back(OverlayItem{item.id, overlayKind(item.kind), item.checked, item.enabled,
                                     cp932ToUtf8(item.label)});
    }
  return menus;
}

bool g_stripAttached = false;
int g_stripVersion = -1;  // the model version the overlay holds

void pushMenus() {
  overlayShowMenuStrip(overlayMenus());
  g_stripVersion = g_screenMenuVersion;
}

// A shown strip follows the model (a handler or a new client size changed it).
void syncMenuStrip() {
  if (overlayMenuStripShown() && g_stripVersion != g_screenMenuVersion) pushMenus();
}

}  // namespace

bool menuMayAutoHide() { return g_windowMenu && (g_fullScreen || !g_menuLock1); }

void showMenuStrip() {
  buildScreenMenu(1);
  pushMenus();
}

void hideMenuStrip() { overlayHideMenuStrip(); }

void attachMenuStrip(bool attached) {
  if (attached) {
    buildScreenMenu(0);
    pushMenus();
    g_stripAttached = true;
  } else if (g_stripAttached) {
    g_stripAttached = false;
    if (!g_menuBarShown) overlayHideMenuStrip();
  }
}

void showSystemMenu() {
  const bool local = g_useLocalLanguage == 1;
  const SystemMenuItem& bar = g_systemMenuItems[0];
  const SystemMenuItem& lock = g_systemMenuItems[1];
  overlayShowSystemMenu({
      OverlayItem{kSystemItemMenuBar, kOverlayPlain, bar.checked, bar.enabled,
                  cp932ToUtf8(local ? kMenuBarDisplayLocal : kMenuBarDisplay)},
      OverlayItem{kSystemItemMenuLock, kOverlayPlain, lock.checked, lock.enabled,
                  cp932ToUtf8(local ? kMenuBarFixedLocal : kMenuBarFixed)},
  });
}

void refreshTooltip() {
  const TooltipTool& t = g_tooltipTool;
  overlaySetTooltip(t.present && t.text ? cp932ToUtf8(t.text) : std::string(), t.left, t.top, t.right, t.bottom);
  serviceOverlay();
}

void deleteTooltipTool() {
  g_tooltipTool = TooltipTool{};
  refreshTooltip();
}

void serviceOverlay() {
  // A few rounds at most: the click's frame, the measuring frame of a new popup, the
  // frame after a closed one.
  syncMenuStrip();
  for (int round = 0; round < 4 && overlayTakeRedraw(); ++round) {
    g_pPresent(0, 0, 0, 0);
    bool system = false;
    if (const int id = overlayTakeCommand(&system)) {
      WindowMessage command;
      command.message = system ? WM_SYSCOMMAND : WM_COMMAND;
      command.wParam = static_cast<uint32_t>(id);
      command.window = g_hWnd;
      mainWindowProc(command);
      syncMenuStrip();
    }
  }
}
