// Japanese messages of the Squirrel host. Compiled to Shift-JIS.
#include "script/squirrel/squirrel_messages.h"

const char kSquirrelLoadFailed[] = " を読み込めませんでした\n";
const char kSquirrelRunFailed[] = " を実行出来ませんでした\n";
