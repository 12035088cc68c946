// The draw commands' Japanese messages (Shift-JIS bytes, from draw_messages_cp932.cpp).
#pragma once

extern const char kMsgUnsupportedDepth[];
extern const char kMsgUnsupportedPngLevel[];
extern const char kMsgUnsupportedPngOption[];
extern const char kMsgUnsupportedJpegQuality[];
extern const char kMsgUnsupportedJpegOption[];
extern const char kMsgSpriteHasNoPicture[];
