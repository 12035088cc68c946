// The button commands' messages (Shift-JIS).
#include "shell/buttons.h"

const char kMsgBadButtonId[] = "ボタン番号が不正です";
