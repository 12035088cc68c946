// File-system helpers (stub bodies until the real ones land).
#include "runtime/files.h"

std::string toHostPath(const char* path) { return path; }
FILE* openHostFile(const char* path, const char* mode) { return std::fopen(toHostPath(path).c_str(), mode); }
int getPathKind(const char*) { return -1; }
int ensureFolder(const char*) { return 0; }
int copyFileOverwrite(const char*, const char*) { return 0; }
int removeFile(const char*) { return 0; }
int renameFile(const char*, const char*) { return 0; }
uint64_t getLastWriteMs(const char*) { return 0; }
uint64_t getLastWriteSec(const char* path) { return getLastWriteMs(path) / 1000; }
int writeStringFile(const char*, const std::string&, const char*) { return 0; }
uint8_t readU8(FILE*) { return 0; }
uint32_t readU32(FILE*) { return 0; }
uint64_t readU64(FILE*) { return 0; }
std::vector<std::string> listFiles(const std::string&, const std::string&, int, std::string) { return {}; }
std::vector<std::string> listFolders(const std::string&, const std::string&, int, std::string) { return {}; }
