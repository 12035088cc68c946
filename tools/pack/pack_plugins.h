// The plug-ins pack game copies into the game's plugin/ folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/pack_output.h"

// The plug-ins the build made: the "plugin" folder of the build tree this tool lies in
// (BUILD/tools/pack/pack).
std::filesystem::path builtPluginFolder();

// The copies of every plug-in library (*.so) of from in gameDir/plugin/, added to copies; the
// line that tells of them in summary. A missing folder from is warned of (no plug-ins). False,
// reported, when from cannot be read or a plug-in's name holds a control character, which
// the game's record of its files (pack_record.h) could not hold as it is.
bool pluginCopies(const std::filesystem::path& from, const std::filesystem::path& gameDir,
                  std::vector<PackOutput>& copies, std::string& summary);

// Whether name is one a plug-in copy can have, as the record holds it: a plug-in's (*.so),
// no folder, no control character.
bool recordablePluginName(const std::string& name);
