// Archives, the data-file index and whole-file reads. A path is looked up in the data
// archives (index read once at start-up) and otherwise read as a loose file.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>
#include <cstdio>
#include <string>

struct ArchiveEntry {
  char archivePath[256];  // archive file holding the data
  uint8_t flags;          // bit 1: compressed; other bits: scrambled by the name
  uint32_t offset;
  uint32_t storedSize;
  uint32_t unpackedSize;
};
using ArchiveIndex = boost::unordered_flat_map<uint64_t, ArchiveEntry>;

extern ArchiveIndex g_dataFileIndex;    // key: crc64_hash of the path as callers pass it
extern ArchiveIndex g_scriptFileIndex;  // key: crc64_hash of the script path
extern bool g_archivesPresent;          // an archive was opened; until then only loose files

// Shared work buffer, 16-byte aligned, grown on demand, never shrunk.
extern char* g_workBuffer;
extern uint32_t g_workBufferCapacity;

// 16-byte aligned blocks as loadFile and loadDataZlib hand out; release with freeAligned.
char* allocAligned(size_t size);
void freeAligned(void* block);

// Adds the entries of one archive file to index: 1 when the file opened, 0 when not.
// A cut-short or inconsistent index is reported and only its sound entries are kept.
int readArchiveIndexFile(const char* path, ArchiveIndex& index);
// Reads the indexes of "arc0.dat".."arc8.dat" in the game folder into g_dataFileIndex.
void readArchiveIndex();

// The one report of a file that cannot be opened, made or written whole: the name as the
// script gave it, a blank and the system's text for error (EIO for 0), at the script's line.
void reportFileFailure(const std::string& name, int error);
// Stream at the file's first data byte; size set when passed as 0; key 0 for loose files.
// A file that cannot be opened is reported (fatal), naming it as given, and gives null.
FILE* openFile(const char* name, uint32_t& size, uint64_t& key);
// Whole file into buffer (grown to capacity as needed); pass size 0 to read it all.
// Passing g_workBuffer / g_workBufferCapacity uses the shared work buffer.
int loadFile(const char* name, char*& buffer, uint32_t& size, uint32_t& capacity);
void unscrambleFileData(const char* name, uint32_t storedSize, uint64_t key, char* data, uint32_t dataSize);
int loadFileToString(const char* name, std::string& out);
char* getWorkBuffer(uint32_t size);

// The masks of the format, shared with the packing tool (both are their own inverse).
// XORs every whole little-endian 32-bit word with mask; 1-3 trailing bytes stay.
void xorArchiveWords(void* data, uint32_t size, uint32_t mask);
// The name-keyed scramble: with n the name's length, chunk j (storedSize / n bytes) is
// XORed with name byte j for j < n - 1; the rest stays.
void scrambleWithName(const char* name, uint32_t storedSize, char* data, uint32_t dataSize);
