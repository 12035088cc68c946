// Japanese messages of the Lua and Squirrel hosts (Shift-JIS bytes).
#pragma once

extern const char kBadArgumentType[];    // "引数の型が不正です"
extern const char kResultNotAString[];   // "戻り値が文字列ではありません"
