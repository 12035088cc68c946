// Reading the files pack takes in, with the system's error when a read fails.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

// Whether the folder at path, which a source may lack (data/, scripts-en/), is there, into
// there. Something else of its name (a file, a link whose target is gone, a FIFO) is reported
// as "pack: cannot read PATH: WHY" (false): passed over, the game would lack its files.
bool optionalFolder(const std::filesystem::path& path, bool& there);

// A folder a walk below a source folder is in, by its place on disk and by the path it was
// reached by.
struct EnteredFolder {
  uint64_t device, inode;
  std::filesystem::path path;
};

// Whether the walk may enter the folder at path, which lies in the first `depth` folders of
// chain (the source folder first; 0 for the source folder itself): when it is none of them,
// it is added after them. A link to a folder it lies in would hold itself without end (a link
// to a folder elsewhere is followed as the folder): reported as "pack: cannot read PATH: the
// folder F again, reached through a link: it would hold itself without end", as is a folder
// that cannot be read.
bool enterFolder(const std::filesystem::path& path, size_t depth, std::vector<EnteredFolder>& chain);
