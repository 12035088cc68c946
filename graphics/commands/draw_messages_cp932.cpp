// The draw commands' Japanese messages, compiled to Shift-JIS.
#include "graphics/commands/draw_messages.h"

const char kMsgUnsupportedDepth[] = "対応していない深度です";
const char kMsgUnsupportedPngLevel[] = "対応していない圧縮値です";
const char kMsgUnsupportedPngOption[] = "対応していないPNG-OPです";
const char kMsgUnsupportedJpegQuality[] = "対応していない品質値です";
// Unlike the other messages, this one carries a format prefix before the text.
const char kMsgUnsupportedJpegOption[] = "-FMT: 対応していないJPEG-OPです";
// It starts with a space because it is appended after the sprite number.
const char kMsgSpriteHasNoPicture[] = " 画像が読み込まれていません";
