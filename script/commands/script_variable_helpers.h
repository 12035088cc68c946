// The script-variable functions of Lua and Squirrel: the own script's variables and
// registers read, written, declared, tested and erased from the other languages.
// Bodies written against the accessor table (argument 1 is the first argument).
#pragma once

void cmd_newScriptInteger(void* vm);     // declaration text: runs an int declaration
void cmd_newScriptString(void* vm);      // declaration text: runs a string declaration
void cmd_getScriptInteger(void* vm);     // register number or name -> value, nil when undeclared
void cmd_getScriptString(void* vm);
void cmd_setScriptInteger(void* vm);     // register number or name, value -> the stored value or nil
void cmd_setScriptString(void* vm);
void cmd_variableExistHelper(void* vm);  // reference with its sigil -> 1 or 0
void cmd_variableEraseHelper(void* vm);  // reference with its sigil: erases a named variable
