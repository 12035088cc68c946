// Public interface of the settings subsystem: the settings the window shell, the input
// waits and the screen set-up read and write, each a global whose initial value is the
// setting's default. The settings file reader and writer (and the setting commands) are
// in persist/. The renderer's own settings are in graphics/device_settings.h.
#pragma once
#include <cstdint>
#include <string>

extern int g_startingSetUp;      // "StartingSetUp" 1: launch dialog at start-up
extern int g_resolutionWindow;   // "ResolutionWindow" 1
extern int g_resolution;         // "Resolution" 0: display width, 0 = game width
extern int g_fullScreen;         // "FullScreen" 0
extern int g_screenAspect;       // "ScreenAspect" 0: 0 16:9, 1 4:3
extern int g_fullMode;           // "FullMode" 3: 0 Full1, 1 Full2, 2 Original, 3 Normal, 4 Zoom
extern int g_windowWidth;        // "WindowWidth" 0: client width, 0 = canvas width
extern int g_windowHeight;       // "WindowHeight" 0
extern int g_windowChange;       // "WindowChange" 0: 1 fixed frame
extern int g_windowMenu;         // "WindowMenu" 1
extern int g_menuLock1;          // "MenuLock1" 1
extern int g_windowPos;          // "WindowPos" 0: 0 centred, 1 stored position
extern int g_windowMost;         // "WindowMost" 0: always on top
extern int g_clientLeft;         // "ClientLeft" 0
extern int g_clientTop;          // "ClientTop" 0
extern int g_cacheAutoSize;      // "CacheAutoSize" 1
extern uint32_t g_cacheMaxSize;  // "CacheMaxSize" 0, bytes (the file holds MiB)
extern int g_lookaHead;          // "LookaHead" 0
extern int g_limitFps;           // "LimitFPS" 0: 0 = monitor refresh
extern int g_thread;             // "Thread" 1
extern int g_mmx;                // "MMX" 1
extern int g_sse;                // "SSE" 1
extern int g_sse2;               // "SSE2" 1
extern int g_powerSaver;         // "PowerSaver" 1: keep the display awake
extern int g_taskTray;           // "TaskTray" 0
extern int g_cursorClear;        // "CursorClear" 5000 ms, 0 never hide
extern int g_cursorMove;         // "CursorMove" 1
extern int g_effectCancel;       // "EffectCancel" 1
extern int g_effectSkip;         // "EffectSkip" 0: bit 0 stage, bit 1 window-layer sprite quakes off
extern int g_confirmDialog[16];  // "ConfirmSave" .. "ConfirmExit" (0-11); 12-15 in memory only
extern int g_textSpeed;          // "TextSpeed" 20
extern int g_messageClick;       // "MessageClick" 1
extern int g_autoWait;           // "AutoWait" 500 ms
extern int g_autoChar;           // "AutoChar" 50 ms per character
extern int g_pointWait;          // "PointWait" 4
extern int g_messageFade;        // "MessageFade" 1
extern int g_alreadyReadSkip;    // "AlreadyReadSkip" 0
extern int g_alreadyReadAutoSkip;  // "AlreadyReadAutoSkip" 0
extern int g_alreadyReadMoment;  // "AlreadyReadMoment" 0
extern int g_selectSkipMode;     // "SelectSkipMode" 0
extern int g_selectAutoMode;     // "SelectAutoMode" 0
extern char g_fontFile[256];     // "FontFile" "ＭＳ ゴシック"
extern int g_fontStyle;          // "FontStyle" 30
extern int g_fontColor1;         // "FontColor1" 0xFFFFFF
extern int g_fontColor2;         // "FontColor2" 0xFFFFFF
extern int g_fontColor3;         // "FontColor3" 0 (edge)
extern int g_windowAlpha;        // "WindowAlpha" 80
extern int g_voiceCancel;        // "VoiceCancel" 0
extern int g_voiceWait;          // "VoiceWait" 1
extern char g_cursorFile[256];   // "CursorFile"
extern char g_wallPaper[256];    // "WallPaper"

// What the current message and the save state use; the settings reader copies each
// setting into its copy, scripts may change the copies for a scene.
extern int g_curTextSpeed;
extern int g_curAutoWait;
extern int g_curFontStyle;
extern int g_curFontColor1;
extern int g_curFontColor2;
extern int g_curFontColor3;
extern char g_messFontFace[256];

extern uint32_t g_totalTime;     // "TotalTime": play time of earlier runs, seconds
extern uint8_t g_saveProtect[100];  // "saveProtect": 1 for a protected save slot
extern int g_position;           // stored by setPosition, read by nothing
extern int g_osMajorVersion;     // major system version the settings reader records
extern std::string g_settingsPath;  // empty until the settings are loaded
extern char g_saveFolder[256];   // storage folder + "save/" or "saveE/"; empty until loadSetting

// Settings are stored unchecked as the file holds them; where a value indexes a table or
// divides, its consumers read it through these, which give the default outside the range.
inline int fullModeInEffect() { return g_fullMode >= 0 && g_fullMode <= 4 ? g_fullMode : 3; }
inline int limitFpsInEffect() { return g_limitFps > 0 ? g_limitFps : 0; }
inline uint32_t cacheMaxSizeMiB() { return g_cacheMaxSize >> 20; }
