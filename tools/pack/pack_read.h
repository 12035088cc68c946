// Reading the files pack takes in, with the system's error when a read fails.
#pragma once
#include <filesystem>
#include <string>

// The whole of the file at path, into out: 0, or the system's error number when it cannot be
// read whole (EISDIR for a folder, EIO).
int readWholeFile(const std::filesystem::path& path, std::string& out);

// readWholeFile, with a failure reported as "pack: cannot read PATH: ERROR".
bool readReported(const std::filesystem::path& path, std::string& out);

// Whether the folder entry at path is not a link whose target cannot be reached (gone, or a
// loop); such a link is reported as "pack: cannot read PATH: ERROR", since leaving it out would
// pack a game without a file its author gave.
bool linkReachable(const std::filesystem::directory_entry& entry);
