// The files one pack command makes, written all or none.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct PackOutput {
  std::filesystem::path target;
  std::string data;              // the contents, or
  std::filesystem::path copyOf;  // the file whose copy it is, when given
};

// Writes each output to a hidden temporary file beside its target, and only when every one
// is whole moves them over their targets. A failure is reported, and leaves every file that
// was there as it was, no temporary file, and no folder that this call made; false then.
bool writeOutputs(const std::vector<PackOutput>& outputs);

// The folders a path's parent needs that are not there yet, made; the ones made, deepest
// last (for removeFolders). False, reported, when one cannot be made.
bool makeParentFolders(const std::filesystem::path& path, std::vector<std::filesystem::path>& made);
// Removes the folders makeParentFolders made, deepest first, where they are still empty.
void removeFolders(const std::vector<std::filesystem::path>& made);
