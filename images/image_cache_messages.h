// The image cache's Japanese messages (Shift-JIS bytes, from image_cache_cp932.cpp).
#pragma once

extern const char kMsgImageNotLoaded[];     // " を読み込めませんでした"
extern const char kMsgImageNotFromCache[];  // " をキャッシュから読み込めませんでした"
