// Japanese messages of the Squirrel host (Shift-JIS bytes).
#pragma once

extern const char kSquirrelLoadFailed[];  // " を読み込めませんでした\n"
extern const char kSquirrelRunFailed[];   // " を実行出来ませんでした\n"
