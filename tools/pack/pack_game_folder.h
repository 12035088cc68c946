// What pack game meets in the game folder it writes: another pack game at work there, a
// plug-in folder that is a link, the files an earlier pack game made, and the files one that
// was stopped for good left behind.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/pack_output.h"

// Holds the game folder, made when it is not there yet, for the rest of the run: a lock on
// it, which another pack game into the same folder finds taken, so that two never mix their
// files there. False, reported, when it is taken or the folder cannot be made or opened.
bool holdGameFolder(const std::filesystem::path& game);
// Lets the game folder go. Unless the run wrote its files, the folders holdGameFolder made
// are removed first (where still empty): a failed run leaves none.
void releaseGameFolder(bool written);

// Whether outputs reach game/plugin only when it is a folder of the game's own. Through a
// link (to the plug-ins' own folder, say) pack would write and remove files outside the game
// folder: false then, reported.
bool pluginFolderOwn(const std::filesystem::path& game, const std::vector<PackOutput>& outputs);

// Adds to removals the files an earlier pack game made in game that this one does not write
// (written): the files of its own names, which the engine finds without regard to case, in
// any case ("ARC0.DAT" as "arc0.dat"), its record of plug-in copies, and the copies recorded
// there (recordedCopies); each but the record with the line that tells of it in told. Only
// regular files: nothing else of the folder is touched.
void addEarlierFiles(const std::filesystem::path& game, const std::vector<std::string>& recordedCopies,
                     const std::vector<std::filesystem::path>& written, std::vector<PackOutput>& removals,
                     std::vector<std::string>& told);

// Adds to removals the temporary and set-aside files (".pack-PID-N.tmp", ".pack-PID-N.old")
// that a pack stopped for good (SIGKILL, a power cut) left in game and its plugin/: those of
// a process that is no longer there, each with the line that tells of it in told.
void addLeftovers(const std::filesystem::path& game, std::vector<PackOutput>& removals,
                  std::vector<std::string>& told);
