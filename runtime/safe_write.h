// Crash-safe file writes: the one way the engine replaces a file whose loss would hurt
// (saves, settings, data files, texts a script writes).
//
// The new contents go to a temporary file in the target's own folder (a hidden
// ".save-*.tmp" name that listings skip), are flushed to the disk, and only then is the
// temporary file renamed over the target in one step. A failure at any point (disk full,
// file-size limit, no permission, a crash or power loss) leaves the previous file whole,
// and the temporary file is removed. Paths are code-page paths as everywhere in runtime/.
//
// A write replaces only what a plain write would be allowed to write: a target that is no
// regular file (a folder: EISDIR; a FIFO, device or socket, also behind a link: EINVAL) or
// one whose permissions refuse this process (EACCES, EROFS) is refused before anything is
// made. The new file keeps the mode of the file it replaces, and its owner and group where
// the process may set them; a file made where none was gets 0666 less the umask.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Replaces path with size bytes of data. Returns 1, or 0 with errno set.
int writeFileSafely(const char* path, const void* data, size_t size);
// The same for a file that must not replace another: path is made only while nothing is
// there as the whole file moves in; otherwise 0 with errno EEXIST and path untouched.
int writeNewFileSafely(const char* path, const void* data, size_t size);
// Replaces path with data written in mode ("wb", "w", "ab", "a", "r+b" ...; text modes
// end lines with "\r\n" as writeStringFile does). Append and update modes start from a
// copy of the current file; update on a missing file fails with ENOENT. 1, or 0 + errno.
int writeStringFileSafely(const char* path, const std::string& data, const char* mode);
// Copies source over target the same way: the target is replaced only by a whole copy. A
// source that is no regular file fails at once (EISDIR, EINVAL), never read.
int copyFileSafely(const char* source, const char* target);
// The same for a writer that produces its file as a stream: beginSafeWrite gives the
// stream of a new temporary file for path (null with errno set when none can be made or
// path may not be replaced);
// endSafeWrite closes it and, when the writer says it is complete and every byte reached the
// disk, moves it over path (1). Otherwise the temporary file is removed and path left as it
// was (0, errno set: the failed write's error, else EIO).
FILE* beginSafeWrite(const char* path, std::string& temporary);
int endSafeWrite(FILE* stream, const std::string& temporary, const char* path, bool complete);
