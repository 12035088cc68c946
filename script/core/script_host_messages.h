// Japanese messages of the argument accessors and variable references (Shift-JIS bytes).
#pragma once

extern const char kBadVariable[];        // "変数が不正です"
extern const char kBadIntVariable[];     // "数値変数が不正です"
extern const char kBadStringVariable[];  // "文字列変数が不正です"
extern const char kNoLuaFunction[];       // " という Lua の関数はありません"
extern const char kNoSquirrelFunction[];  // " という Squirrel の関数はありません"
extern const char kLuaStateLost[];        // the failure after which the Lua state was made anew
extern const char kSquirrelVmLost[];      // idem, the Squirrel VM
