// The save commands (bodies for all three script languages).
#pragma once

// Each command takes the interpreter as an untyped pointer, reads any inputs from argument 1 on
// and writes any result into a later argument.
void cmd_makeSave(void* vm);
void cmd_clearSave(void* vm);
void cmd_saveSave(void* vm);
void cmd_loadSave(void* vm);
void cmd_loadSaveText(void* vm);
void cmd_deleteSave(void* vm);
void cmd_existSave(void* vm);
void cmd_getSaveNew(void* vm);
void cmd_getSaveTime(void* vm);
void cmd_getSaveProtect(void* vm);
void cmd_setSaveProtect(void* vm);
void cmd_getSaveText(void* vm);
void cmd_setSaveText(void* vm);
void cmd_setSaveFlag(void* vm);
void cmd_pushSave(void* vm);
void cmd_popSave(void* vm);
