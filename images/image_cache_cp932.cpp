// The image cache's Japanese messages, compiled to Shift-JIS.
#include "images/image_cache_messages.h"

const char kMsgImageNotLoaded[] = " を読み込めませんでした";
const char kMsgImageNotFromCache[] = " をキャッシュから読み込めませんでした";
