// Japanese texts of the sound reports (Shift-JIS bytes).
#pragma once

extern const char kWuvorbisLoadFailed[];     // "wuvorbis.dll の読み込みに失敗しました"
extern const char kSoundThreadNotEnded[];    // "音スレッドが正常に終了出来ませんでした"
extern const char kCallbacksNotCreated[];    // " コールバックが作成出来ませんでした"
extern const char kInfoNotAvailable[];       // " 情報が取得出来ませんでした"
extern const char kUnsupportedFormat[];      // " 未対応の形式です"
extern const char kHardwareBufferFailed[];   // "DirectSoundBuffer を HardWare で作成出来ませんでした"
extern const char kSoftwareFallback[];       // "SoftWare で作成します"
extern const char kThreadNotCreated[];       // " スレッドを作成出来ませんでした"
extern const char kLoopArgumentCount[];      // ": 再生情報の引数の数が不正です"
extern const char kSoundNameTooLong[];       // " 名前が長すぎます"
extern const char kLoopValueTooLong[];       // ": 再生情報が長すぎます"
extern const char kLoopPointOutOfRange[];    // ": 再生情報の位置が曲の範囲外です"
extern const char kSoundSlotOutOfRange[];    // "サウンド番号が範囲外です: "
extern const char kSoundBeforeCreate[];      // "sd_create より前なので音は鳴りません: "
