// Japanese texts and the default face names (compiled to Shift-JIS).
#include "text/message_window.h"
#include "text/string_sprites.h"
#include "text/text_messages.h"

const char kDefaultFaceName[] = "ＭＳ ゴシック";
const char kMsgNoMemory[] = "メモリを確保出来ませんでした";
const char kMsgNoImageMemory[] = "画像メモリを確保出来ませんでした";
const char kMsgReadCheckMiss[] = "既読チェックミス ";
const char kMsgLogImageCount[] = "バックログイメージの画像数が";
const char kMsgLogImageCountEnd[] = "です";

char g_sspFontFace[32] = "ＭＳ ゴシック";
char g_fontFileDefault[256] = "ＭＳ ゴシック";
