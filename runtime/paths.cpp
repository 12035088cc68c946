// Path texts (stub bodies until the real ones land).
#include "runtime/paths.h"

PathParts g_pathParts;
char g_gameFolder[256];
char g_dataFolder[256];

char* toBackslashes(char* path) { return path; }
char* toForwardSlashes(char* path) { return path; }
int hasWildcard(const char*) { return 0; }
int prefersSlash(const char*) { return 1; }
int findLastSeparator(const char*) { return 0; }
int findFinalSeparator(const char*) { return 0; }
int stripFileName(char*) { return 0; }
int splitPath(PathParts&, const std::string&, int, const std::string&) { return 0; }
void makeFullPath(char* out, const char* path, const char*) { out[0] = 0; (void)path; }
void makeFullPath(std::string& out, const char* path, const char*) { out = path; }
char* getProgramFolder(char*) { return nullptr; }
