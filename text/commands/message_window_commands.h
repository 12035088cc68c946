// Message window geometry and line rules: setMessLine, setMessIndent, setMessXY, setMessWH.
#pragma once

void cmd_setMessLine(void* vm);    // join, flags
void cmd_setMessIndent(void* vm);  // bracket indent, indent mode
void cmd_setMessXY(void* vm);      // x, y
void cmd_setMessWH(void* vm);      // columns, rows, font size, glyph height, letter spacing, line spacing
void cmd_setMessSXY(void* vm);     // (not read), dy: shifts the message text down
void cmd_setMessLog(void* vm);     // backlog columns, rows, font size, character width, letter spacing, line spacing
void cmd_i(void* vm);              // column: moves the pen on the current window line
void cmd_n(void* vm);              // line break
void cmd_getMessLast(void* vm);    // -> x, y after the last glyph
void cmd_getPage(void* vm);        // -> 1 when the last message line ended in a page wait
void cmd_getWindowVisible(void* vm);
void cmd_setMessStr(void* vm);     // text: laid out as a message line
void cmd_resetMess(void* vm);      // lays the current message out again from its backlog text
