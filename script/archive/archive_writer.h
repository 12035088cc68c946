// Writing archives: the data archives and the script archives the engine reads. Used by
// the packing tool (tools/pack) and by tests that build their own fixtures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveItem {
  std::string name;   // the path the engine will ask for, in code-page bytes, e.g. "image/bg.png"
  std::string data;   // the file's bytes
  uint8_t flags = 0;  // data archives: 0 plain, 1 scrambled by the name, 2 compressed
};

// The whole archive file: header, index, then the data of every item in order.
// signature: write the "ACV1" form of the header.
std::string buildDataArchive(const std::vector<ArchiveItem>& items, bool signature = true);
// Script archive: every item compressed and masked with the run-time script key.
std::string buildScriptArchive(const std::vector<ArchiveItem>& scripts, bool signature = true);
// Mask of a script's data words: low half of its key XOR the low half of the title key.
uint32_t scriptDataMask(uint64_t scriptKey);
