// Engine start-up and teardown around the line loop.
#pragma once
#include <span>

#include "script/script.h"
// Process entry (main calls it): options, language flag, the engine run. Returns the exit code.
int engineMain(int argc, char** argv);
// Calls run; an allocation that fails anywhere below it ends the run with a report
// instead of an abort. 1 when run returned, 0 after such a failure.
int runReportingOutOfMemory(int (*run)());
// One-time start-up: archives, commands, the script index and the two resident scripts.
// 0 when the engine cannot run (already reported).
int startScriptEngine();
// Saves what must survive and empties every container of the run.
void teardownScriptEngine();
// The teardown and the end of the process, from inside script code a quit could not stop.
[[noreturn]] void endEngineNow();
// The engine commands of every subsystem in registration order (app/command_registry.cpp).
std::span<const CommandEntry> engineCommandList();
// Fills every hook record of the lower layers (idempotent; start-up calls it first).
void installEngineHooks();
