// Host file system: UTF-8 paths with "/" separators. The runtime converts code-page
// paths to this form (runtime/files.h) and calls these.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The path as it exists on disk: when the exact path does not exist, each component is
// matched without regard to ASCII letter case against its folder's entries. Components
// with no match (a file about to be created) are kept as written.
std::string hostResolvePath(const std::string& path);

int hostPathKind(const std::string& path);  // -1 missing, 1 folder, 0 anything else
// Opens a regular file (links followed) for reading ("rb"). Anything else gives null
// without waiting (a FIFO with no writer included): errno EISDIR for a folder, EINVAL for
// a FIFO, device or socket, or the error of the open.
FILE* hostOpenRegularFile(const std::string& path);
int hostMakeFolder(const std::string& path);  // 1 created or already a folder
int hostRemoveFile(const std::string& path);  // 1 when a non-folder entry was removed
// Renames without replacing an existing target (RENAME_NOREPLACE); 1 on success.
int hostRenameNoReplace(const std::string& from, const std::string& to);
// Renames over an existing target in one step, then flushes the folder entry to disk;
// 1 on success.
int hostRenameReplacing(const std::string& from, const std::string& to);
// Flushes a stream's buffer and the file's data to the disk; 1 on success.
int hostSyncStream(FILE* stream);
// Copies contents and modification time, replacing the target; 1 on success.
int hostCopyFile(const std::string& from, const std::string& to);
// Last-write time of a regular file in ms since 1970-01-01 UTC; 0 when it is missing
// or not a file.
uint64_t hostLastWriteMs(const std::string& path);

struct HostFolderEntry {
  std::string name;  // UTF-8, no path
  bool isFolder;  // links to folders included
  bool isLink;    // a symbolic link (to whatever it points at)
};
// Entries of a folder ("." and ".." excluded); empty when it cannot be read.
std::vector<HostFolderEntry> hostListFolder(const std::string& path);
std::string hostCurrentFolder();  // UTF-8, no trailing "/"; empty on failure
