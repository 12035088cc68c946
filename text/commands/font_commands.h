// Font commands: the message font's colours, style and face (value in effect, user
// setting, factory default), private font files and the list of installed faces.
#pragma once

void cmd_setFontColor(void* vm);         // colour (-1: the setting's), setting (-1: keep)
void cmd_setFontColor2(void* vm);
void cmd_setFontColor3(void* vm);
void cmd_setFontStyle(void* vm);         // style (-1: the setting's), setting (-1: keep)
void cmd_setFontStyleDefault(void* vm);  // style: in effect, setting and default
void cmd_setFontFile(void* vm);          // face ("": the setting's), setting face ("": keep)
void cmd_setFontFileDefault(void* vm);   // face: in effect, setting and default
void cmd_getFontFile(void* vm);          // $result: the setting
void cmd_getFontFileDefault(void* vm);   // $result
void cmd_getFontStyle(void* vm);         // %result: the setting
void cmd_getFontStyleDefault(void* vm);  // %result
void cmd_addFontFile(void* vm);          // font file (archive entry or loose file)
void cmd_getFontListNum(void* vm);       // flags, %result
void cmd_getFontListStr(void* vm);       // index, $result ("" outside the list)
