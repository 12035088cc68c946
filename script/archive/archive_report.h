// Reports of the archive readers. A report that names the running script's place (errorc)
// belongs to the interpreter above this room, so the readers reach it through one record
// that the script subsystem fills at start-up (installScriptHooks); until then such a
// report goes out without the place, as errord gives it, so that nothing is lost.
#pragma once
#include <string>

// With fatal set: reportError(message); else the message and a line feed on standard
// output. Off the main thread the message goes to the log only.
void errord(std::string message, int fatal);

struct ArchiveHooks {
  void (*errorc)(std::string message, int fatal);  // the report headed by the script location
};

extern const ArchiveHooks kDefaultArchiveHooks;  // errorc: errord
extern ArchiveHooks g_archiveHooks;
