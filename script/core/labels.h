// Labels and message blocks found in a loaded script.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "script/core/tokenizer.h"

struct LabelEntry {
  std::string name;      // without the "*"
  uint64_t scriptKey;    // crc64_hash of the script path
  int32_t line;          // index of the label's line
};

// First line of a message block -> already-read flag (0 unread, 1 read).
using ReadBlockMap = std::map<int32_t, uint32_t>;

using LabelMap = boost::unordered_flat_map<uint32_t, LabelEntry>;       // crc32_hash of the name
using ScriptNameMap = boost::unordered_flat_map<uint64_t, std::string>;  // key -> base-32 display name

extern LabelMap g_labelMap;
extern ScriptNameMap g_scriptNames;

// Registers the labels of one script, opens a read-state entry per message block and
// records the script's display name. Reports a bad label name (fatal) and returns 0.
int scanLabels(uint64_t key, const std::vector<ScriptLine>& lines, LabelMap& labels,
               ScriptNameMap& names, ReadBlockMap& readState);
