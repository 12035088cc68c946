// Compressed data files (stub bodies until the real ones land).
#include "script/data_files.h"

int loadDataZlib(const char*, int, char*&, uint32_t&) { return 0; }
int saveDataZlib(const char*, int, const void*, uint32_t) { return 0; }
int writeFileBytes(const char*, const void*, uint32_t) { return 0; }
