// The sprite code's Japanese messages (Shift-JIS bytes, from sprite_messages_cp932.cpp).
#pragma once

extern const char kMsgSpSettingMemory[];   // " spSetting\nメモリを確保出来ませんでした"
extern const char kMsgSpSetting2Memory[];  // "spSetting2\nメモリを確保出来ませんでした"
extern const char kMsgMemory[];            // " メモリを確保出来ませんでした"
extern const char kMsgNoPictureSize[];     // a picture size below 1 x 1 (see the definition)
extern const char kMsgSwitchSize1[];       // " 切り替え前の画像サイズと違います１"
extern const char kMsgSwitchSize2[];       // " 切り替え前の画像サイズと違います２"
extern const char kMsgBadDepth[];          // "対応していない深度です"
extern const char kMsgBadPngLevel[];       // "対応していない圧縮値です"
extern const char kMsgBadPngOption[];      // "対応していないPNG-OPです"
extern const char kMsgBadJpegQuality[];    // "対応していない品質値です"
extern const char kMsgBadJpegOption[];     // "-FMT: 対応していないJPEG-OPです"
extern const char kMsgNoTags[];            // " タグの読み込みに失敗しました"
extern const char kMsgBadSpriteNumber[];   // " スプライト番号が不正です"
extern const char kMsgNameTooLong[];       // " 名前が長すぎます"
extern const char kMsgScreenShotMemory[];  // "スクリーンショットのメモリの確保に失敗しました"
