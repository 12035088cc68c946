// The sound reports' Japanese texts, compiled to Shift-JIS.
#include "sound/sound_messages.h"

// The leading space or colon of a text separates it from the file name it follows in a report.
// kSoundSlotOutOfRange's trailing space comes before the slot number that soundSlot prints, so
// keep these when editing.
const char kWuvorbisLoadFailed[] = "wuvorbis.dll の読み込みに失敗しました";
const char kSoundThreadNotEnded[] = "音スレッドが正常に終了出来ませんでした";
const char kCallbacksNotCreated[] = " コールバックが作成出来ませんでした";
const char kInfoNotAvailable[] = " 情報が取得出来ませんでした";
const char kUnsupportedFormat[] = " 未対応の形式です";
const char kHardwareBufferFailed[] = "DirectSoundBuffer を HardWare で作成出来ませんでした";
const char kSoftwareFallback[] = "SoftWare で作成します";
const char kThreadNotCreated[] = " スレッドを作成出来ませんでした";
const char kLoopArgumentCount[] = ": 再生情報の引数の数が不正です";
const char kSoundNameTooLong[] = " 名前が長すぎます";
const char kLoopValueTooLong[] = ": 再生情報が長すぎます";
const char kLoopPointOutOfRange[] = ": 再生情報の位置が曲の範囲外です";
const char kSoundSlotOutOfRange[] = "サウンド番号が範囲外です: ";
const char kSoundBeforeCreate[] = "sd_create より前なので音は鳴りません: ";
