// The messages command bodies report when their arguments do not fit (Shift-JIS bytes).
#pragma once
#include "script/core/script_cp932.h"  // kErrorArgumentCount

extern const char kFirstArgNotText[];          // "第一引数が文字列ではありません"
extern const char kSecondArgNotText[];         // "第二引数が文字列ではありません"
extern const char kFirstArgNotIntVariable[];   // "第一引数の数値変数が不正です"
extern const char kSecondArgNotTextVariable[]; // "第二引数の文字列変数が不正です"
extern const char kThirdArgNotIntVariable[];   // "第三引数の数値変数が不正です"
