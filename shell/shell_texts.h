// The shell's texts in the local language (Shift-JIS) and in English.
#pragma once

extern const char kMagnificationText[];       // "(Magnification)"
extern const char kMagnificationTextLocal[];
extern const char kSettingToolRunning[];      // "It can not be executed while setting tool is running"
extern const char kSettingToolRunningLocal[];
extern const char kMenuBarDisplay[];          // "Menu bar display"
extern const char kMenuBarDisplayLocal[];
extern const char kMenuBarFixed[];            // "Menu bar fixed"
extern const char kMenuBarFixedLocal[];
