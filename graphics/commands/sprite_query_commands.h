// Sprite query commands: a sprite's state read back into the script. Animated values
// answer where the property is going (the end of its last queued motion), not where a
// tween has got to. The pair queries give two results (two values in Lua, one list in
// Squirrel).
#pragma once

void cmd_sp_ga(void* vm);    // n, %alpha
void cmd_sp_gl(void* vm);    // n, %cell
void cmd_sp_gcl(void* vm);   // n, %layout (low 4 bits rows - 1, higher bits columns - 1)
void cmd_sp_gwh(void* vm);   // n, %width percent, %height percent
void cmd_sp_gxy(void* vm);   // n, px, py (0 left/top, 1 centre, 2 right/bottom), %x, %y
void cmd_sp_gsz(void* vm);   // n, %width, %height of one cell in game pixels
void cmd_sp_giwh(void* vm);  // n, %width, %height of the image
void cmd_sp_gixy(void* vm);  // n, %left, %top tags of the image
void cmd_sp_gm(void* vm);    // n, $mask name
void cmd_sp_gn(void* vm);    // n, $source name
void cmd_sp_go(void* vm);    // n, %order
