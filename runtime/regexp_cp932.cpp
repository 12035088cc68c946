// Japanese texts of the regular-expression layer (Shift-JIS at run time).
#include "runtime/regexp_messages.h"

const char kRegexpLoadFailed[] = "bregexp.dll の読み込みに失敗しました";
