// Commands that read and write whole data files: loadFile, saveFile.
#pragma once

void cmd_loadFile(void* vm);  // name, compressed, result text: the file's bytes ("" when it fails)
void cmd_saveFile(void* vm);  // path, compressed, data: writes the file, creating its folders
