// Japanese messages of script loading and the line loop. Compiled to Shift-JIS.
#include "script/core/script_cp932.h"

const char kBadLabelName[] = " ※ラベル名が不正です";
const char kBadScriptHash[] = ": スクリプトファイルハッシュが不正です";
const char kScriptMemoryFailed[] = "スクリプトのメモリを確保出来ませんでした";
const char kScriptReadFailed[] = ": スクリプトの読み込みに失敗しました";
const char kScriptTooLarge[] = ": スクリプトが大きすぎます(64MB、1048576行、4194304要素まで)";
const char kExpressionTooDeep[] = "括弧の入れ子が深すぎます(100段まで)";
const char kUnknownCommand[] = "未対応の命令です";
const char kStartScriptMissing[] = "開始スクリプトが読み込めませんでした";
const char kErrorArgumentCount[] = "引数の数が不正です";
