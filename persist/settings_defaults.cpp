// Initial values of the settings (see settings_defaults.h).
#include "persist/settings_defaults.h"

int g_startingSetUp = 1;
int g_resolutionWindow = 1;
int g_resolution = 0;
int g_fullScreen = 0;
int g_screenAspect = 0;
int g_fullMode = 3;
int g_windowWidth = 0;
int g_windowHeight = 0;
int g_windowChange = 0;
int g_windowMenu = 1;
int g_menuLock1 = 1;
int g_windowPos = 0;
int g_windowMost = 0;
int g_clientLeft = 0;
int g_clientTop = 0;
int g_cacheAutoSize = 1;
// Held in bytes; the file stores it as MiB (a shift by 20), and the reader accepts 0 to 4095 MiB.
uint32_t g_cacheMaxSize = 0;
int g_lookaHead = 0;
int g_limitFps = 0;
int g_thread = 1;
int g_mmx = 1;
int g_sse = 1;
int g_sse2 = 1;
int g_powerSaver = 1;
int g_taskTray = 0;
int g_cursorClear = 5000;
int g_cursorMove = 1;
int g_effectCancel = 1;
int g_effectSkip = 0;
int g_alreadyReadSkip = 0;
int g_alreadyReadAutoSkip = 0;
int g_windowAlpha = 80;
char g_cursorFile[256] = "";
char g_wallPaper[256] = "";
// On a first start, readSettingsFile picks interpolation 2 when this is above 5, so with 10 it
// always does.
int g_osMajorVersion = 10;
// Empty until set; readSettingsFile tests it with getPathKind, and saveSettingBody writes to it.
std::string g_settingsPath;
