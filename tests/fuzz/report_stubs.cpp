// Reports, dropped: the fuzz targets link only the readers under test, not the interpreter
// and the message boxes behind the real report functions. The display scale the image
// cache reads stays at 1 (the shell owns it).
#include <string>
#include <string_view>

#include "script/archive/archive_report.h"

void errorc(std::string, int) {}
void errord(std::string, int) {}
const ArchiveHooks kDefaultArchiveHooks = {errorc};
ArchiveHooks g_archiveHooks = kDefaultArchiveHooks;
void reportError(std::string_view) {}
void appendLogLine(std::string_view) {}

float g_screenScale = 1.0f;
