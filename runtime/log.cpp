// Message boxes, console and log (stub bodies until the real ones land).
#include "runtime/log.h"

#include <cstdio>
#include <string>

int confirmYesNo(std::string_view) { return 0; }
int confirmYesNoCancel(std::string_view, std::string_view, std::string_view) { return 0; }
void showInformation(std::string_view) {}
void reportError(std::string_view message) { std::fprintf(stderr, "%.*s\n", (int)message.size(), message.data()); }
void appendLogLine(std::string_view) {}
void openConsole() {}
void closeConsole() {}
