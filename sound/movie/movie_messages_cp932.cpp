// The movie reports' Japanese texts, compiled to Shift-JIS.
#include "sound/movie/movie_messages.h"

// These two texts match the reports named beside kMovieHeaderAviTag and kMovieHeaderUnknown in the
// container header.
const char kMovieAviUnsupported[] = " 非対応のAVI形式が不正です ";
const char kMovieFormatBad[] = " 動画形式が不正です ";
const char kMovieNotLoaded[] = " 画像が読み込まれていません(ifList)";
const char kMovieThreadNotEnded[] = "動画スレッドが正常に終了出来ませんでした";
const char kMovieJpegNoMemory[] = "jpeg メモリを確保出来ませんでした";
// kMovieCannotOpen and kMovieSoundCannotOpen differ only by the leading space, so the text joined
// before them sets the spacing.
const char kMovieCannotOpen[] = "が開けませんでした";
const char kMovieSoundCannotOpen[] = " が開けませんでした";
const char kMovieNoTexture[] = " テクスチャが作れませんでした";
const char kMovieFileUnreadable[] = " 動画ファイルが読み込めませんでした";
const char kTheoraLoadFailed[] = "TheoraLib.dll の読み込みに失敗しました";
