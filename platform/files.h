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
// The one way the engine opens a file by its path: a regular file (links followed) with a C
// library mode ("rb", "wb", "ab", "r+b", "wbx" ...; a missing file that the mode creates is
// made with 0666 less the umask). Anything else gives null at once, without waiting on it (a
// FIFO with no other end), opening a device or truncating anything: errno EISDIR for a
// folder, EINVAL for a FIFO, device or socket, or the error of the open.
FILE* hostOpenRegularFile(const std::string& path, const char* mode = "rb");
// 1 when path is a regular file (links followed); else 0 with errno ENOENT (missing),
// EISDIR or EINVAL as hostOpenRegularFile gives them. For files a library opens by itself.
int hostIsRegularFile(const std::string& path);
// Appends bytes to the regular file at path (made when missing) whole or not at all: a write
// cut short (a full disk, a file-size limit) is taken back off the file. 1 appended; 0 with
// errno set when it cannot be; -1, writing nothing, when the file would pass limit bytes.
int hostAppendWhole(const std::string& path, const std::string& bytes, uint64_t limit);

// What replacing a file keeps of it. A link at the path is replaced, the file it leads to
// gives the mode, owner and group (what a plain write through the link would keep).
struct HostReplacedFile {
  bool exists = false;
  unsigned mode = 0;  // permission bits
  unsigned owner = 0, group = 0;
};
// Whether path may be replaced: 1 when nothing is there (a dangling link counts as nothing)
// or a regular file that a plain write of this process would be allowed to open, filling
// in file; else 0 with errno (EISDIR, EINVAL as hostOpenRegularFile; EACCES, EROFS ... for a
// file the process may not write).
int hostReplaceableFile(const std::string& path, HostReplacedFile& file);
// Creates path, which must not exist, for writing ("wb"): with 0666 less the umask, or
// readable by the owner alone while it is filled when it is to take another file's place.
FILE* hostCreateNewFile(const std::string& path, bool ownerOnly);
// Gives the stream's file the mode of the file it replaces, and its owner and group where
// the process may set them. A group that cannot be kept loses the group's permissions, and
// a file system without modes leaves the owner-only mode: the new file is never open to
// more people than the old one.
void hostKeepFileAttributes(FILE* stream, const HostReplacedFile& file);
int hostMakeFolder(const std::string& path);  // 1 created or already a folder
int hostRemoveFile(const std::string& path);  // 1 when a non-folder entry was removed
// Renames without replacing an existing target (RENAME_NOREPLACE); 1 on success.
int hostRenameNoReplace(const std::string& from, const std::string& to);
// Renames over an existing target in one step, then flushes the folder entry to disk;
// 1 on success.
int hostRenameReplacing(const std::string& from, const std::string& to);
// Flushes a stream's buffer and the file's data to the disk; 1 on success.
int hostSyncStream(FILE* stream);
// Copies contents and modification time, replacing the target; 1 on success. The source
// is opened as hostOpenRegularFile opens it (a FIFO or device fails at once).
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
