// Japanese messages of script loading and the line loop (Shift-JIS bytes).
#pragma once

extern const char kErrorArgumentCount[];    // "引数の数が不正です"
extern const char kBadLabelName[];          // " ※ラベル名が不正です"
extern const char kBadScriptHash[];         // ": スクリプトファイルハッシュが不正です"
extern const char kScriptMemoryFailed[];    // "スクリプトのメモリを確保出来ませんでした"
extern const char kScriptReadFailed[];      // ": スクリプトの読み込みに失敗しました"
extern const char kScriptTooLarge[];         // ": スクリプトが大きすぎます(64MB、1048576行、4194304要素まで)"
extern const char kExpressionTooDeep[];     // "括弧の入れ子が深すぎます(100段まで)"
extern const char kUnclosedQuote[];         // "引用符が閉じていません: "
extern const char kUnfinishedExpression[];  // "式が途中で終わっています: "
extern const char kUtf8Script[];            // "スクリプトが Shift-JIS ではなく UTF-8 で書かれています ..."
extern const char kUtf8ScriptsMore[];       // "同じスクリプトがほかにもあります: "
extern const char kUnknownCommand[];        // "未対応の命令です"
extern const char kStartScriptMissing[];    // "開始スクリプトが読み込めませんでした"
