// Reading the files pack takes in, with the system's error when a read fails.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

// The whole of the file at path, into out: 0, or the system's error number when it cannot be
// read whole (EISDIR for a folder, EIO). A file of more than limit bytes is not read: EFBIG,
// told by its size before a byte is read (or, for one that grows meanwhile, at the byte past
// the limit).
int readWholeFile(const std::filesystem::path& path, std::string& out, uint64_t limit = UINT64_MAX);

// readWholeFile, with a failure reported as "pack: cannot read PATH: ERROR".
bool readReported(const std::filesystem::path& path, std::string& out);

// Whether the folder entry at path is a regular file or a folder, reached (through a link)
// or not. A link whose target cannot be reached (gone, or a loop), and anything else (a FIFO,
// a device, a socket), is reported as "pack: cannot read PATH: WHY": leaving it out would
// pack a game without a file its author gave.
bool fileOrFolder(const std::filesystem::directory_entry& entry);
