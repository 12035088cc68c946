// The record pack game keeps in the game folder of every file it wrote there, with the size
// and the CRC-64 of the bytes it wrote, so that a later pack game removes only a file it
// wrote and that still holds those bytes: never an author's own archive (made with pack data
// or pack scripts) or a plug-in replaced by hand.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/game_info.h"
#include "tools/pack/pack_output.h"

// The record in the game folder: a line for each file, "SIZE CRC NAME".
inline constexpr char kGameRecord[] = ".pack-record";
// The record earlier versions kept: the name of each plug-in copied into plugin/, a line
// each, without its bytes. Still read; replaced by the record above.
inline constexpr char kPluginRecord[] = ".plugin-copies";

// The files of the game folder pack game writes, by name: the scripts, the English scripts,
// the data archive and save.dat (its plug-ins lie in plugin/).
inline constexpr const char* kGameFileNames[] = {kScriptArchiveLocal, kScriptArchiveEnglish, "arc0.dat", "save.dat"};

struct RecordedFile {
  std::string name;      // below the game folder, "/" between folders: "arc0.dat", "plugin/bregexp.so"
  bool bytes = false;    // size and crc known; false for a plug-in named by the earlier record alone
  uint64_t size = 0, crc = 0;
};

// The files an earlier pack game recorded in gameDir, into files: only names pack game writes
// (kGameFileNames, and a plug-in's name in plugin/), so a changed record reaches nothing else.
// False, reported, when a record is there but cannot be read.
bool readGameRecord(const std::filesystem::path& gameDir, std::vector<RecordedFile>& files);

// The record of the files that outputs write into gameDir (the data, or the bytes of the file
// copied), into record; false, reported, when a copy's source cannot be read.
bool gameRecord(const std::filesystem::path& gameDir, const std::vector<PackOutput>& outputs, std::string& record);

// Whether the file at path holds the bytes recorded of file (never for one recorded without).
bool holdsRecordedBytes(const std::filesystem::path& path, const RecordedFile& file);
