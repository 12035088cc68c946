// Initial values of the settings (see settings.h).
#include "settings/settings.h"

// Each consumer that indexes a table or divides by a setting reads it through the helpers in
// settings.h, so a bad value from the file falls back to the default there and never here.
int g_startingSetUp = 1;
int g_resolutionWindow = 1;
int g_resolution = 0;
int g_fullScreen = 0;
int g_screenAspect = 0;
// The default 3 equals the fallback of fullModeInEffect, so a value outside 0..4 behaves exactly
// like an untouched setting.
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
// cacheMaxSizeMiB shifts this right by 20, so anything under one MiB reads as 0; for example
// 0x1FFFFF bytes gives 1.
uint32_t g_cacheMaxSize = 0;
int g_lookaHead = 0;
// limitFpsInEffect maps any negative value to 0 as well, so both select the monitor refresh.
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
// Entry 4 alone starts at 0; every other entry, including the memory-only 12-15, starts at 1.
int g_confirmDialog[16] = {1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int g_textSpeed = 20;
int g_messageClick = 1;
int g_autoWait = 500;
int g_autoChar = 50;
int g_pointWait = 4;
int g_messageFade = 1;
int g_alreadyReadSkip = 0;
int g_alreadyReadAutoSkip = 0;
int g_alreadyReadMoment = 0;
int g_selectSkipMode = 0;
int g_selectAutoMode = 0;
// "ＭＳ ゴシック" in Shift-JIS.
char g_fontFile[256] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
int g_fontStyle = 30;
int g_fontColor1 = 0xFFFFFF;
int g_fontColor2 = 0xFFFFFF;
int g_fontColor3 = 0;
int g_windowAlpha = 80;
int g_voiceCancel = 0;
int g_voiceWait = 1;
char g_cursorFile[256] = "";
char g_wallPaper[256] = "";

// These start equal to their settings, so they hold the defaults even before the settings reader
// copies into them.
int g_curTextSpeed = 20;
int g_curAutoWait = 500;
int g_curFontStyle = 30;
int g_curFontColor1 = 0xFFFFFF;
int g_curFontColor2 = 0xFFFFFF;
int g_curFontColor3 = 0;
char g_messFontFace[256] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

uint32_t g_totalTime = 0;
// With no initialiser this global is zero-filled, so every slot starts unprotected.
uint8_t g_saveProtect[100];
int g_position = 0;
// The system version has no meaning here; 10 stands for a current system, which makes
// a first start choose the smoothing scaling filter.
int g_osMajorVersion = 10;
std::string g_settingsPath;
char g_saveFolder[256] = "";

