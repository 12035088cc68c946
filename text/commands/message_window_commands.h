// Message window geometry and line rules: setMessLine, setMessIndent, setMessXY, setMessWH.
#pragma once

void cmd_setMessLine(void* vm);    // join, flags
void cmd_setMessIndent(void* vm);  // bracket indent, indent mode
void cmd_setMessXY(void* vm);      // x, y
void cmd_setMessWH(void* vm);      // columns, rows, font size, glyph height, letter spacing, line spacing
