// Script archives: the script index, reading and scanning scripts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "script/archive/archive.h"
#include "script/core/labels.h"
#include "script/core/tokenizer.h"

extern int g_scriptIndexPresent;
extern uint64_t g_titleHash;  // crc64_hash of the game title; its low half keys the script masks
extern boost::unordered_flat_map<uint64_t, ReadBlockMap> g_loadedScripts;

// Reads "scripC.dat"/"scriptE.dat" and the numbered archives of the language, then loads
// and scans every script they list. 1 also when none exists; 0 when a script fails.
int loadScriptArchives(int useLocalLanguage);
// True when the game folder holds a script archive of the language (number 0 or 1..8).
bool hasScriptArchive(int useLocalLanguage);
// Adds the entries of one script archive to index; 1 when the file opened.
int readScriptIndex(const char* path, ArchiveIndex& index);
// Appends the tokenized lines of the script with this key. Reports failures (fatal), 0.
// `text`, when given, receives the inflated text (valid until the work buffer is reused).
int readScript(uint64_t key, std::vector<ScriptLine>& lines, std::string_view* text = nullptr);
// Run-time mask of a script's data: low half of its key XOR the low half of g_titleHash.
uint32_t scriptMaskKey(uint64_t key);
