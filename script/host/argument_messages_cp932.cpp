// Argument messages of the command bodies. Compiled to Shift-JIS.
#include "script/host/argument_messages.h"

const char kFirstArgNotText[] = "第一引数が文字列ではありません";
const char kSecondArgNotText[] = "第二引数が文字列ではありません";
const char kFirstArgNotIntVariable[] = "第一引数の数値変数が不正です";
const char kSecondArgNotTextVariable[] = "第二引数の文字列変数が不正です";
const char kThirdArgNotIntVariable[] = "第三引数の数値変数が不正です";
