// TLG container and entry points (stub until the codec lands).
#include "images/tlg.h"

Image* loadTlgImage(const void*, int) { return nullptr; }
int saveTlgImage(const char*, Image*, int, int, int) { return 0; }
