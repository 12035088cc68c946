// Japanese messages of the argument accessors and variable references (Shift-JIS bytes).
#pragma once

extern const char kBadVariable[];        // "変数が不正です"
extern const char kBadIntVariable[];     // "数値変数が不正です"
extern const char kBadStringVariable[];  // "文字列変数が不正です"
