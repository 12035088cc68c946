// File-system helpers over code-page paths. Every call converts the path to the host
// form at the system call (code page to UTF-8, "\\" to "/") and, for names that do not
// exist as written, falls back to a case-insensitive match per path component.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The host (UTF-8, "/") form of a code-page path, resolved case-insensitively per
// component when the exact path does not exist.
std::string toHostPath(const char* path);
// A host path (UTF-8) back in code-page bytes, for listings and the game folder.
std::string toCodePagePath(const std::string& hostPath);
// Opens a code-page path with a C library mode ("rb", "wb", "ab" ...), only when it is a
// regular file or one the mode creates: a folder, FIFO, device or socket gives null at once,
// with nothing waited on, truncated or made (errno EISDIR or EINVAL). Every file the engine
// opens by its path is opened this way (platform/files.h).
FILE* openHostFile(const char* path, const char* mode);
// The same for reading ("rb").
FILE* openRegularFile(const char* path);
// The error the checked open gives path when something other than a regular file is there
// (EISDIR for a folder, EINVAL for a FIFO, device or socket); 0 for a regular file or none.
int notRegularFileError(const char* path);

int getPathKind(const char* path);  // -1 missing, 1 folder, 0 file
int ensureFolder(const char* path);
int copyFileOverwrite(const char* source, const char* target);
int removeFile(const char* path);
// Renames without replacing an existing target.
int renameFile(const char* oldPath, const char* newPath);
uint64_t getLastWriteMs(const char* path);
uint64_t getLastWriteSec(const char* path);
// The bytes text modes write: every line feed preceded by a carriage return.
std::string textModeBytes(const std::string& data);
// Writes data with mode ("wb", "ab", "w", "a"); text modes end lines with "\r\n". A
// file whose loss would hurt is written through runtime/safe_write.h instead.
int writeStringFile(const char* path, const std::string& data, const char* mode);

// Little-endian readers for the archive indexes; at the end of the stream they give
// 0 and leave the stream's end-of-file flag set, which callers check with feof.
uint8_t readU8(FILE* f);
uint32_t readU32(FILE* f);
uint64_t readU64(FILE* f);

// Listing flags: bit 0 recurse (only with a wildcard), bit 1 descending, bit 2 ignore
// case; bits 8-11 set skip the choice of separator and the wildcard test.
std::vector<std::string> listFiles(const std::string& folder, const std::string& pattern, int flags, std::string sep);
std::vector<std::string> listFolders(const std::string& folder, const std::string& pattern, int flags, std::string sep);
