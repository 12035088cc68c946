// Japanese messages of the argument accessors and variable references. Compiled to Shift-JIS.
#include "script/core/script_host_messages.h"

const char kBadVariable[] = "変数が不正です";
const char kBadIntVariable[] = "数値変数が不正です";
const char kBadStringVariable[] = "文字列変数が不正です";
