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
// signature: write the "ACV1" form of the header. An archive whose index cannot hold an
// item's offset or sizes in its 32-bit fields is never cut: "" then (no archive is empty),
// and *tooLarge, when given, is the index of the first item that does not fit.
std::string buildDataArchive(const std::vector<ArchiveItem>& items, bool signature = true,
                             size_t* tooLarge = nullptr);
// Script archive: every item compressed and masked with the run-time script key.
std::string buildScriptArchive(const std::vector<ArchiveItem>& scripts, bool signature = true,
                               size_t* tooLarge = nullptr);

// The sizes of an entry's data as stored and as unpacked.
struct ArchiveEntrySizes {
  uint64_t stored, unpacked;
};
// The first entry whose offset, stored size or unpacked size passes the index's 32-bit
// fields when the data of every entry follows the header and the index in order;
// entries.size() when all of them fit.
size_t firstEntryPastFields(const std::vector<ArchiveEntrySizes>& entries, bool signature);
// Mask of a script's data words: low half of its key XOR the low half of the title key.
uint32_t scriptDataMask(uint64_t scriptKey);
