// Archives and whole-file reads (stub bodies until the real ones land).
#include "script/archive.h"

#include <cstdlib>

ArchiveIndex g_dataFileIndex;
ArchiveIndex g_scriptFileIndex;
bool g_archivesPresent;
char* g_workBuffer;
uint32_t g_workBufferCapacity;

// Rounds the size up to a multiple of 16, as std::aligned_alloc requires of the alignment: 20
// bytes becomes 32, and 32 stays 32.
char* allocAligned(size_t size) { return static_cast<char*>(std::aligned_alloc(16, (size + 15) & ~size_t(15))); }
void freeAligned(void* block) { std::free(block); }
int readArchiveIndexFile(const char*, ArchiveIndex&) { return 0; }
void readArchiveIndex() {}
// Sets key to 0, the key of a loose file, and gives no stream.
FILE* openFile(const char*, uint32_t&, uint64_t& key) { key = 0; return nullptr; }
int loadFile(const char*, char*&, uint32_t&, uint32_t&) { return 0; }
void unscrambleFileData(const char*, uint32_t, uint64_t, char*, uint32_t) {}
int loadFileToString(const char*, std::string&) { return 0; }
char* getWorkBuffer(uint32_t) { return nullptr; }
