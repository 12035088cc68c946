// Error reports (stub bodies until the real ones land).
#include "script/error_report.h"

#include "runtime/log.h"

#include <cstdio>

std::string formatScriptLocation(const std::string& message) { return message; }
// The message reaches errord after formatScriptLocation, which returns it unchanged.
void errorc(std::string message, int fatal) { errord(formatScriptLocation(message), fatal); }
void errord(std::string message, int fatal) {
  // Nonzero fatal goes to reportError; zero prints the message and a newline to standard output.
  if (fatal) reportError(message);
  else std::printf("%s\n", message.c_str());
}
void reportScriptError(const std::string& message) { reportError(message); }
