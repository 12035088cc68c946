// Reading the files pack takes in, with the system's error when a read fails.
#pragma once
#include <filesystem>
#include <string>

// The whole of the file at path, into out: 0, or the system's error number when it cannot be
// read whole (EISDIR for a folder, EIO).
int readWholeFile(const std::filesystem::path& path, std::string& out);

// readWholeFile, with a failure reported as "pack: cannot read PATH: ERROR".
bool readReported(const std::filesystem::path& path, std::string& out);
