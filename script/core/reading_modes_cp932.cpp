// The reading-mode commands' messages (Shift-JIS).
#include "script/core/reading_modes.h"

const char kMsgBadFileJump[] = "ファイルか行数が不正です";
