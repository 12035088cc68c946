// The patterns' Japanese message (Shift-JIS bytes, from pattern_messages_cp932.cpp).
#pragma once

extern const char kMsgNoSuchEffect[];  // follows the unknown name
