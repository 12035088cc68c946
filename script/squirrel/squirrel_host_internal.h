// Shared by the units of the Squirrel host only.
#pragma once
#include "script/host/command_table.h"
#include "script/core/script_host.h"
#include "squirrel.h"

// Every entry into Squirrel from the engine is bracketed by these. A VM whose close was
// requested while Squirrel code runs (a failure, end) is closed when the outermost call
// returns; g_pSquirrelVM is null from then on.
void enterSquirrel();
void leaveSquirrel();
void requestSquirrelClose();
bool squirrelCloseRequested();

// Empties g_squirrelErrorText.
void clearSquirrelErrorText();

// Adds name to the root table as a function calling body with the VM as VM handle.
void registerSquirrelFunction(HSQUIRRELVM vm, const char* name, CommandBody body);
