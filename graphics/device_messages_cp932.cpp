// The device's Japanese messages, compiled to Shift-JIS.
#include "graphics/device_messages.h"

// These const arrays have external linkage only because the included header declares them extern;
// without that include each would be internal and other files could not link to it.
const char kMsg16BitUnavailable[] =
    "16bit カラーが使用出来ないので 32bit カラーで起動します。\n(このエラーはゲームの動作には影響ありません)";
const char kMsg32BitUnavailable[] =
    "32bit カラーが使用出来ないので 16bit カラーで起動します。\n(このエラーはゲームの動作には影響ありません)";
const char kMsgSoftwareLimiter[] =
    "Software が使えないので Hardware で起動します。\n(このエラーはゲームの動作には影響ありません)";
const char kMsgFilterPrefix[] = "画面拡大縮小補間の ";
const char kMsgFilterSuffix[] = " は未対応の環境です、他の設定で起動します。\n(このエラーはゲームの動作には影響ありません)";
