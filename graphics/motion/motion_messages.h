// The motion code's Japanese messages (Shift-JIS bytes, from motion_messages_cp932.cpp).
#pragma once

extern const char kMsgSpriteNotLoaded[];       // " 画像が読み込まれていません"
extern const char kMsgSpriteNotLoadedList1[];  // " 画像が読み込まれていません(imList1)"
extern const char kMsgSpriteNotLoadedList2[];  // " 画像が読み込まれていません(imList2)"
extern const char kMsgBadAddFlags[];          // " 追加フラグが不正です"
