// Japanese texts of the file, archive and error reports; compiled to Shift-JIS.
#include "runtime/messages.h"

// Most texts open with a space so they can follow a path or name directly, as in a file name
// followed by kBadDataFile.
const char kFullWidthColon[] = "：";
const char kReferenceMark[] = " ※";
const char kNoMemoryLoadFile2[] = " メモリを確保出来ませんでした(loadFile2)";
const char kNoMemoryLoadFile3[] = " メモリを確保出来ませんでした(loadFile3)";
const char kNoMemoryLoadFile4[] = " メモリを確保出来ませんでした(loadFile4)";
const char kNoMemoryLoadFile5[] = " メモリを確保出来ませんでした(loadFile5)";
const char kBadDataFile[] = " は不正なファイルです";
const char kDataNoMemory[] = " のメモリを確保出来ませんでした";
const char kDataReadFailed[] = " の読み込みに失敗しました";
const char kDataTooLarge[] = " は大きすぎて保存できません";
const char kOutOfMemory[] = "メモリが足りなくなったため終了します";
const char kDataSaveFailed[] = " の保存に失敗しました";
const char kPathNotConvertible[] = " は変換できない文字を含むパスです";
const char kBadPath[] = "正常にパスが読み込めませんでした";
const char kFolderNotCreated[] = "フォルダを作成出来ませんでした";
const char kNotRegularFile[] = " は通常のファイルではありません";
const char kBrokenArchiveIndex[] = " のインデックスが壊れています";
const char kArchiveDataShort[] = " のデータがアーカイブの外を指しています";
// appendLogLine writes this once as the log's closing line and later checks the file's end for it.
// Changing the text makes logs closed in an earlier run look unclosed, so they get a second
// closing line.
const char kLogLimitReached[] = "Information.txt が大きくなりすぎたため、以降の記録を省略します";
// Follows the log's path and the system's reason on standard error.
const char kLogOnStandardError[] = "以降の記録は標準エラー出力に書きます";
