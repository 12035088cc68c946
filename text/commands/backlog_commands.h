// The backlog commands that read entries back or write the current one: getLog,
// getLogCount, getLogLine, getSaveLog, getTag, getTagLog, setTagLog, setLog, getMessStr.
#pragma once

void cmd_getLog(void* vm);       // age -> text ("" for an age outside 0..199)
void cmd_getLogCount(void* vm);  // -> valid entries
void cmd_getLogLine(void* vm);   // age -> line count
void cmd_getSaveLog(void* vm);   // age -> save flag
void cmd_setTagLog(void* vm);    // name of the current entry (cut at 255 bytes)
void cmd_setLog(void* vm);       // text, line count, flags: writes the current entry
void cmd_getTagLog(void* vm);    // age -> the whole speaker name (Lua, Squirrel)
// file, id: the text table's name and text of that id (UTF-16, empty when the id is
// missing) into the current entry, cut on a character boundary at the entry's fields.
void cmd_getMessStr(void* vm);

// Own script: the parts of the speaker name, split at commas, into the listed variables
// (each "variable" or "variable=default").
void handleGetTag(const char* text, int length);
// Own script: age, then the variables as for getTag.
void handleGetTagLog(const char* text, int length);
