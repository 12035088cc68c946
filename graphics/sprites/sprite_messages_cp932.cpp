// The sprite code's Japanese messages, compiled to Shift-JIS.
#include "graphics/sprites/sprite_messages.h"

// Messages that start with a space are appended after other text; for example, specFitsSlot puts
// kMsgNameTooLong after the spec.
const char kMsgSpSettingMemory[] = " spSetting\nメモリを確保出来ませんでした";
const char kMsgSpSetting2Memory[] = "spSetting2\nメモリを確保出来ませんでした";
const char kMsgMemory[] = " メモリを確保出来ませんでした";
// loadImage3 appends this after the spec and the requested width and height when either of them is
// below 1.
const char kMsgNoPictureSize[] = " の大きさの画像は作れません(幅と高さは 1 以上: sp_st では切り替える画像の大きさです)";
const char kMsgSwitchSize1[] = " 切り替え前の画像サイズと違います１";
const char kMsgSwitchSize2[] = " 切り替え前の画像サイズと違います２";
const char kMsgBadDepth[] = "対応していない深度です";
const char kMsgBadPngLevel[] = "対応していない圧縮値です";
const char kMsgBadPngOption[] = "対応していないPNG-OPです";
const char kMsgBadJpegQuality[] = "対応していない品質値です";
const char kMsgBadJpegOption[] = "-FMT: 対応していないJPEG-OPです";
const char kMsgNoTags[] = " タグの読み込みに失敗しました";
const char kMsgBadSpriteNumber[] = " スプライト番号が不正です";
const char kMsgNameTooLong[] = " 名前が長すぎます";
const char kMsgScreenShotMemory[] = "スクリーンショットのメモリの確保に失敗しました";
