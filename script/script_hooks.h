// The hook records inside the script subsystem, filled at start-up.
#pragma once

// Archive reports get the script location (errorc); the built-in and helper lists reach
// the Lua and Squirrel hosts (funcLua, funcSqu, execLua, execSqu).
void installScriptHooks();
