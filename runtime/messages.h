// Japanese texts of the file, archive and error reports (Shift-JIS bytes).
#pragma once

extern const char kFullWidthColon[];       // "：" after the host kind of a location
extern const char kReferenceMark[];        // " ※" before the message of a syntax report
extern const char kNoMemoryLoadFile2[];    // " メモリを確保出来ませんでした(loadFile2)"
extern const char kNoMemoryLoadFile3[];    // " メモリを確保出来ませんでした(loadFile3)"
extern const char kNoMemoryLoadFile4[];    // " メモリを確保出来ませんでした(loadFile4)"
extern const char kNoMemoryLoadFile5[];    // " メモリを確保出来ませんでした(loadFile5)"
extern const char kBadDataFile[];          // " は不正なファイルです"
extern const char kDataNoMemory[];         // " のメモリを確保出来ませんでした"
extern const char kDataReadFailed[];       // " の読み込みに失敗しました"
extern const char kOutOfMemory[];          // "メモリが足りなくなったため終了します"
extern const char kDataSaveFailed[];       // " の保存に失敗しました"
extern const char kDataTooLarge[];         // " は大きすぎて保存できません"
extern const char kPathNotConvertible[];  // " は変換できない文字を含むパスです"
extern const char kBadPath[];              // "正常にパスが読み込めませんでした"
extern const char kFolderNotCreated[];     // "フォルダを作成出来ませんでした"
extern const char kNotRegularFile[];       // " は通常のファイルではありません"
extern const char kBrokenArchiveIndex[];   // " のインデックスが壊れています"
extern const char kArchiveDataShort[];     // " のデータがアーカイブの外を指しています"
extern const char kLogLimitReached[];      // "Information.txt が大きくなりすぎたため、以降の記録を省略します"
extern const char kLogOnStandardError[];     // "以降の記録は標準エラー出力に書きます"
