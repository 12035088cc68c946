// The plug-ins pack game copies into the game's plugin/ folder, and the record it keeps of
// them there, so that a later pack game removes the copies it no longer makes and never an
// author's own plug-in.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/pack_output.h"

// The record in the game folder: the name of each plug-in copied into plugin/, a line each.
inline constexpr char kPluginRecord[] = ".plugin-copies";

// The plug-ins the build made: the "plugin" folder of the build tree this tool lies in
// (BUILD/tools/pack/pack).
std::filesystem::path builtPluginFolder();

// The copies of every plug-in library (*.so) of from in gameDir/plugin/, added to copies; the
// line that tells of them in summary. A missing folder from is warned of (no plug-ins). False,
// reported, when from cannot be read or a plug-in's name holds a control character, which
// the record could not hold as it is.
bool pluginCopies(const std::filesystem::path& from, const std::filesystem::path& gameDir,
                  std::vector<PackOutput>& copies, std::string& summary);

// The record of the plug-in copies among outputs, or "" for none.
std::string pluginRecord(const std::filesystem::path& gameDir, const std::vector<PackOutput>& outputs);

// The plug-ins an earlier pack game recorded in gameDir, into names: only names a copy can
// have (a plug-in's name, no folder), so a changed record reaches nothing outside plugin/.
// False, reported, when the record is there but cannot be read.
bool recordedPluginCopies(const std::filesystem::path& gameDir, std::vector<std::string>& names);
