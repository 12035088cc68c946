// Script archives and reading one script.
#include "script/script_loader.h"

int g_scriptIndexPresent;
uint64_t g_titleHash;
boost::unordered_flat_map<uint64_t, ReadBlockMap> g_loadedScripts;

int loadScriptArchives(int) { return 1; }
int readScript(uint64_t, std::vector<ScriptLine>&) { return 0; }
// Only the low 32 bits of the key and of the title hash count, so key 0x1000000FF with hash 0x0F
// gives 0xF0.
uint32_t scriptMaskKey(uint64_t key) { return static_cast<uint32_t>(key) ^ static_cast<uint32_t>(g_titleHash); }
