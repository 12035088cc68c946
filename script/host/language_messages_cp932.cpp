// Japanese messages of the Lua and Squirrel hosts. Compiled to Shift-JIS.
#include "script/host/language_messages.h"

const char kBadArgumentType[] = "引数の型が不正です";
const char kResultNotAString[] = "戻り値が文字列ではありません";
