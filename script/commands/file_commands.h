// File and folder commands: copyFile, moveFile, deleteFile, existFile, the path-part
// commands and getFileList / getFolderList.
#pragma once
#include <string>

// Bodies shared by the three languages.
void cmd_copyFile(void* vm);             // source, target, %done
void cmd_moveFile(void* vm);             // source, target, %done (never replaces)
void cmd_deleteFile(void* vm);           // path, %done
void cmd_existFile(void* vm);            // name, %exists
void cmd_getBaseName(void* vm);          // path, $result
void cmd_getExtensionName(void* vm);     // path, $result
void cmd_getFileName(void* vm);          // path, $result
void cmd_getParentFolderName(void* vm);  // path, $result
// getFileList: the own script reads an entry of the file list ($var, index); Lua and
// Squirrel list a folder (folder, pattern, flags) and get a list back.
void handleGetFileList(const char* text, int length);
void cmd_getFileList(void* vm);
// Lua and Squirrel helper only: folder, pattern, flags -> a list of folder paths.
void cmd_getFolderList(void* vm);

// 1 when name is a key of the data-file index (an archive being open) or an existing
// file (folders do not count); shared with existFile2.
int existArchiveFile(const std::string& name);
