// The device's Japanese messages (Shift-JIS bytes, from device_messages_cp932.cpp).
#pragma once

extern const char kMsg16BitUnavailable[];  // 16-bit colour refused: starting in 32-bit
extern const char kMsg32BitUnavailable[];  // 32-bit colour refused: starting in 16-bit
extern const char kMsgSoftwareLimiter[];   // no scan-line query: hardware vertical sync
extern const char kMsgFilterPrefix[];      // "画面拡大縮小補間の "
extern const char kMsgFilterSuffix[];      // " は未対応の環境です、..."
