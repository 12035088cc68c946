// What pack game meets in the game folder it writes: another pack game at work there, a
// plug-in folder that is a link, the files an earlier pack game wrote, and the files one
// that was stopped for good left behind.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/pack_output.h"
#include "tools/pack/pack_record.h"

// Holds the game folder, made when it is not there yet, for the rest of the run: a lock on
// it, which another pack game into the same folder finds taken, so that two never mix their
// files there. False, reported, when it is taken or the folder cannot be made or opened.
bool holdGameFolder(const std::filesystem::path& game);
// Lets the game folder go. Unless the run wrote its files, the folders holdGameFolder made
// are removed first (where still empty): a failed run leaves none.
void releaseGameFolder(bool written);

// Whether outputs, and the plug-in copies an earlier pack game recorded (recorded), reach
// game/plugin only when it is a folder of the game's own. Through a link (to the plug-ins'
// own folder, say) pack would write, and weigh for removal, files outside the game folder:
// false then, reported.
bool pluginFolderOwn(const std::filesystem::path& game, const std::vector<PackOutput>& outputs,
                     const std::vector<RecordedFile>& recorded);

// Adds to removals the files an earlier pack game wrote in game (recorded, see
// pack_record.h) that this one does not write (written) and that still hold the bytes it
// wrote: the files of its own names, which the engine finds without regard to case, in any
// case ("ARC0.DAT" as "arc0.dat"), and its plug-in copies; and the record of plug-in copies
// earlier versions kept. Each but that record with the line that tells of it in told. A file
// of those names that this one does not write and that is no such file (not recorded,
// changed since, or named by the earlier record without its bytes) is kept, with the line
// that tells why in told, and so is a link of those names (the engine reads through it).
// Only regular files are removed: nothing else of the folder is touched.
void addEarlierFiles(const std::filesystem::path& game, const std::vector<RecordedFile>& recorded,
                     const std::vector<std::filesystem::path>& written, std::vector<PackOutput>& removals,
                     std::vector<std::string>& told);

// Adds to removals the temporary and set-aside files (".pack-PID-N.tmp", ".pack-PID-N.old")
// that a pack stopped for good (SIGKILL, a power cut) left in game and its plugin/: those of
// a process that is no longer there, each with the line that tells of it in told.
void addLeftovers(const std::filesystem::path& game, std::vector<PackOutput>& removals,
                  std::vector<std::string>& told);
