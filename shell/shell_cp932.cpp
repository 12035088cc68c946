// The shell's texts (this unit is compiled to Shift-JIS).
#include "shell/shell_texts.h"

// Each text has an English form and a Local form. The Local form is held in the Shift-JIS bytes
// this unit is compiled to, and both forms are declared in shell_texts.h.
const char kMagnificationText[] = "(Magnification)";
const char kMagnificationTextLocal[] = "(等倍)";
const char kSettingToolRunning[] = "It can not be executed while setting tool is running";
const char kSettingToolRunningLocal[] = "設定ツールの起動中は実行できません";
const char kMenuBarDisplay[] = "Menu bar display";
const char kMenuBarDisplayLocal[] = "メニューバーを表示";
const char kMenuBarFixed[] = "Menu bar fixed";
const char kMenuBarFixedLocal[] = "メニューバーを固定";
