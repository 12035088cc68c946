// The files one pack command makes, written all or none.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct PackOutput {
  std::filesystem::path target;
  std::string data;              // the contents, or
  std::filesystem::path copyOf;  // the file whose copy it is, when given
  bool remove = false;           // an earlier file to take away instead, with the others written
};

// Writes each output to a hidden temporary file beside its target, and only when every one
// is whole moves them over their targets, all or none; the files to remove go with them (set
// aside with the targets there, put back should a move fail). A failure is reported, and
// leaves every file that was there as it was, no temporary file, and no folder that this
// call made; false then. A stop signal meanwhile removes the temporary files and the folders
// too.
bool writeOutputs(const std::vector<PackOutput>& outputs);

// Makes folder and the folders above it that are not there yet, each noted for a stop (see
// pack_signals.h) and added to made, deepest last; false, reported, when one cannot be made.
bool makeFolders(const std::filesystem::path& folder, std::vector<std::filesystem::path>& made);
// Removes the folders makeFolders made, deepest first, where they are still empty.
void removeFolders(const std::vector<std::filesystem::path>& made);
