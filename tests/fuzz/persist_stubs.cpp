// The settings, already-read and sound targets link their readers without the sound
// device, the line loop and the script's variable commands: the globals those define live
// here with their start values, the script variables stay empty, and declaring one is dropped.
#include <cstdint>

#include <boost/unordered/unordered_flat_map.hpp>

#include "script/core/script_loader.h"
#include "script/core/variables.h"
#include "sound/sound_device.h"

VolumeMute g_volumeMute[kChannelCount] = {
    {64, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1}, {80, 1},
};
int32_t g_hardwareSound = 0;
int32_t g_bgmVolDown = 1, g_bgmMax = 30, g_bgmMin = 15;
int32_t g_seVolDown = 1, g_seMax = 100, g_seMin = 50;
int32_t g_fadeVolDown = 250;
int g_systemActive = 0;
uint32_t g_framePeriodNum = 50, g_framePeriodDen = 3;
uint32_t g_sessionStart;
boost::unordered_flat_map<uint64_t, ReadBlockMap> g_loadedScripts;
IntVariableMap g_intVariables;
StringVariableMap g_stringVariables;

void handleInt(const char*, int) {}
void handleString(const char*, int) {}
