// Japanese messages of script loading and the line loop. Compiled to Shift-JIS.
#include "script/core/script_cp932.h"

// readScript puts ulltos32(key) in front of the messages that begin with ": ", so the report
// starts with the script's key.
const char kBadLabelName[] = " ※ラベル名が不正です";
const char kBadScriptHash[] = ": スクリプトファイルハッシュが不正です";
const char kScriptMemoryFailed[] = "スクリプトのメモリを確保出来ませんでした";
const char kScriptReadFailed[] = ": スクリプトの読み込みに失敗しました";
const char kScriptTooLarge[] = ": スクリプトが大きすぎます(64MB、1048576行、4194304要素まで)";
const char kExpressionTooDeep[] = "括弧の入れ子が深すぎます(100段まで)";
const char kUnclosedQuote[] = "引用符が閉じていません: ";
const char kUnfinishedExpression[] = "式が途中で終わっています: ";
// reportUtf8Script follows this message with "\r\n", the script's name and "[line]".
const char kUtf8Script[] =
    "スクリプトが Shift-JIS ではなく UTF-8 で書かれています(日本語の文は表示されません。"
    "pack の --utf8 で Shift-JIS にできます)";
// Followed by the number of other UTF-8 scripts found, which is the count minus the first one.
const char kUtf8ScriptsMore[] = "同じスクリプトがほかにもあります: ";
const char kUnknownCommand[] = "未対応の命令です";
const char kStartScriptMissing[] = "開始スクリプトが読み込めませんでした";
// intResultStatement reports this when a statement has fewer than two pieces.
const char kErrorArgumentCount[] = "引数の数が不正です";
