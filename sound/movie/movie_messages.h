// Texts of the movie reports (Japanese ones compiled to Shift-JIS).
#pragma once

extern const char kMovieAviUnsupported[];   // " 非対応のAVI形式が不正です "
extern const char kMovieFormatBad[];        // " 動画形式が不正です "
extern const char kMovieNotLoaded[];        // " 画像が読み込まれていません(ifList)"
extern const char kMovieThreadNotEnded[];   // "動画スレッドが正常に終了出来ませんでした"
extern const char kMovieJpegNoMemory[];     // "jpeg メモリを確保出来ませんでした"
extern const char kMovieCannotOpen[];       // "が開けませんでした"
extern const char kMovieSoundCannotOpen[];  // " が開けませんでした"
extern const char kMovieNoTexture[];        // " テクスチャが作れませんでした"
extern const char kMovieFileUnreadable[];   // " 動画ファイルが読み込めませんでした"
extern const char kTheoraLoadFailed[];      // "TheoraLib.dll の読み込みに失敗しました"
