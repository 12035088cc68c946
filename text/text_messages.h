// The text subsystem's Japanese texts (Shift-JIS, from text_messages_cp932.cpp).
#pragma once

extern const char kDefaultFaceName[];      // "ＭＳ ゴシック"
extern const char kMsgNoMemory[];          // "メモリを確保出来ませんでした"
extern const char kMsgNoImageMemory[];     // "画像メモリを確保出来ませんでした"
extern const char kMsgReadCheckMiss[];     // "既読チェックミス "
extern const char kMsgLogImageCount[];     // "バックログイメージの画像数が"
extern const char kMsgLogImageCountEnd[];  // "です"
