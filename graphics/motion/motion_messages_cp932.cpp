// The motion code's Japanese messages, compiled to Shift-JIS.
#include "graphics/motion/motion_messages.h"

const char kMsgSpriteNotLoaded[] = " 画像が読み込まれていません";
const char kMsgSpriteNotLoadedList1[] = " 画像が読み込まれていません(imList1)";
const char kMsgSpriteNotLoadedList2[] = " 画像が読み込まれていません(imList2)";
const char kMsgBadAddFlags[] = " 追加フラグが不正です";
