// Path texts: separators, splitting and the game and storage folders. Paths are
// code-page bytes; "/" and "\\" both separate, and the second byte of a double-byte
// character is never taken for a separator, dot or wildcard.
#pragma once
#include <string>

struct PathParts {
  std::string folder;     // every folder of the path, each followed by the separator
  std::string baseName;   // last component without its extension
  std::string extension;  // from the last dot, the dot included
  std::string fileName;   // baseName + extension
};

extern PathParts g_pathParts;  // filled and read by the file and path commands

// Folder of the game (ending in "/"); empty until loadSetting fills it, which means
// the current folder. The storage folder for user files (ending in a separator),
// empty for the current folder; the log "Information.txt" lies in it.
extern char g_gameFolder[256];
extern char g_dataFolder[256];

inline bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

char* toBackslashes(char* path);
char* toForwardSlashes(char* path);
// toForwardSlashes on a file name a script gave, which is remembered as written: the
// report of a file that cannot be opened names it as the script wrote it (nameAsWritten).
char* scriptPathToSlashes(char* path);
// `name`, a path handed to the file opener, as the script wrote it: the same bytes of the
// latest name with backslashes that scriptPathToSlashes converted for the running command
// on this thread and that holds it, else `name`. A held name (holdNameAsWritten) comes
// before those.
std::string nameAsWritten(const char* name);
// The names a command converts are its own: every entry that runs a command (the line
// loop's statements and message lines, an inline command, a Lua or Squirrel call of an
// engine function) starts the command's names on its thread, so that no report names a
// file under the spelling an earlier command gave the same name. Returns the command that
// ran before, given back to endCommandNames when the call is done: the names of a command
// that runs another inside it (loadLua and the Lua file's calls) are its own again.
unsigned startCommandNames();
void endCommandNames(unsigned outer);
// While a command opens a name it read itself, the spelling its script gave (with slashes
// or backslashes) is the one nameAsWritten answers for it, whatever other command converted
// the same name before. Holds `written` on this thread and returns the spelling held before
// ("" for none), which is given back to this function when the command is done.
std::string holdNameAsWritten(const std::string& written);
int hasWildcard(const char* text);
int prefersSlash(const char* path);
int findLastSeparator(const char* path);
int findFinalSeparator(const char* path);
int stripFileName(char* path);
int splitPath(PathParts& parts, const std::string& path, int checkExists, const std::string& sep);
// Writes path unchanged when it holds ":" (or starts with "/", absolute here), else base + path.
void makeFullPath(char* out, const char* path, const char* base);
void makeFullPath(std::string& out, const char* path, const char* base);
// The game folder: the current working directory, in code-page bytes, ending in "/".
char* getProgramFolder(char* buffer /* 256 bytes */);
