// Squirrel 3.0 hosting: the one Squirrel VM, loadSqu / funcSqu / execSqu, the Squirrel
// side of the accessor table and the functions plug-ins use to extend the VM.
#pragma once
#include <cstddef>

#include "script/core/function_binding.h"

struct SQVM;
typedef SQVM* HSQUIRRELVM;

// The one Squirrel VM of the process, null until the first loadSqu (and again after a
// failure closed it: the next use creates a fresh one).
extern HSQUIRRELVM g_pSquirrelVM;
// Everything the VM printed since the last compilation, file run or bound call began
// (its error reports included); cut to 1023 bytes on a character boundary.
extern char g_squirrelErrorText[1024];

// New VM: print function, standard libraries, error handlers and the helper functions
// in the root table. The engine commands are added by ensureSquirrelVm.
HSQUIRRELVM createSquirrelVm();
// g_pSquirrelVM, created with every engine command in its root table when there is none.
HSQUIRRELVM ensureSquirrelVm();
// Reads a file (archive entry or loose file) and runs it in the VM. fromOwnScript:
// install the Squirrel accessors for the run and put the caller's back afterwards.
void runSquirrelFile(HSQUIRRELVM vm, const char* fileName, int fromOwnScript);
// Installs the Squirrel accessors in g_scriptHost for the VM.
void switchHostToSquirrel(HSQUIRRELVM vm);
// The VM's print and error function: standard output and g_squirrelErrorText.
void squirrelPrintFunc(HSQUIRRELVM vm, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The invoke function of funcSqu bindings; also used by execSqu.
int invokeSquirrelFunction(ScriptFunctionBinding& binding, const char* text, int length);

// Commands: loadSqu (engine command), funcSqu (built-in of the own script), execSqu
// (helper function of Lua and Squirrel).
void cmd_loadSqu(void* vm);
void handleFuncSqu(const char* text, int length);
void cmd_execSqu(void* vm);
