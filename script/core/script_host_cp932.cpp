// Japanese messages of the argument accessors and variable references. Compiled to Shift-JIS.
#include "script/core/script_host_messages.h"

const char kBadVariable[] = "変数が不正です";
const char kBadIntVariable[] = "数値変数が不正です";
const char kBadStringVariable[] = "文字列変数が不正です";
const char kNoLuaFunction[] = " という Lua の関数はありません";
const char kNoSquirrelFunction[] = " という Squirrel の関数はありません";
const char kLuaStateLost[] = "(次のエラーで Lua が作り直され、それまでに読み込んだ関数は消えています)\n";
const char kSquirrelVmLost[] = "(次のエラーで Squirrel が作り直され、それまでに読み込んだ関数は消えています)\n";
