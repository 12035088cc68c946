// The Screen menu: the display settings the player changes at run time, as a model of
// eight menus (the bar, the "Screen" popup and its six submenus) that the menu strip
// draws, and the handlers of its items and of the two system-menu items.
#pragma once
#include <cstdint>

enum MenuItemKind : uint8_t { kItemPlain, kItemRadio, kItemSeparator, kItemSubmenu, kItemLock };

struct MenuItem {
  int id;  // the command id; for a submenu the index of its menu in g_screenMenus
  MenuItemKind kind;
  bool checked, enabled;
  char label[64];  // code-page bytes
};

struct ScreenMenu {
  MenuItem items[12];
  int count;
};

enum ScreenMenuIndex {
  kMenuBar, kMenuScreen, kMenuScreenMode, kMenuWindowSize, kMenuWindowPosition, kMenuFullMode,
  kMenuInterpolation, kMenuVSync, kScreenMenuCount
};

extern ScreenMenu g_screenMenus[kScreenMenuCount];
extern int g_checkedSizeItem;  // position of the checked preset in the size submenu (0 none)
extern int g_screenMenuVersion;  // counts the changes of the model (the strip shows the latest)

// System-menu items added by screen (unless flag 4): "Menu bar display", "Menu bar fixed".
enum { kSystemItemMenuBar = 1, kSystemItemMenuLock = 2 };
struct SystemMenuItem {
  bool checked, enabled;
};
extern SystemMenuItem g_systemMenuItems[2];  // ids 1 and 2

// Rebuilds the whole menu from the settings (refreshBrush: the popup is about to show).
void buildScreenMenu(int refreshBrush);
// Relabels the first size item with the client size and checks the preset equal to it.
void updateWindowSizeMenu();
// The item with this id in any menu, or null.
const MenuItem* findMenuItem(int id);
// WM_COMMAND of a menu item (ids 1-4, 10-20, 30-32, 40-44, 50-57, 60-62, 70, 80, 99).
void handleScreenMenuCommand(int id);
// WM_SYSCOMMAND of the system items 1 and 2.
void handleSystemMenuItem(int id);
// The two system items' state after screen (Menu bar display, Menu bar fixed).
void addSystemMenuItems();
// Fills the hooks through which the display modes and the renderer reach the menu.
void installScreenMenuHooks();
