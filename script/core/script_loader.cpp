// Script archives: the script index, reading one script and loading all of them.
#include "script/core/script_loader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/files.h"
#include "runtime/game_info.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/core/command_map.h"
#include "script/core/error_report.h"
#include "script/core/line_loop.h"
#include "script/core/script_cp932.h"

// Stays 0 until some archive index has been read; until then readScript reports every key as a bad
// hash.
int g_scriptIndexPresent;
// Its low 32 bits are the title's share of every script's mask, so it must be set before any
// readScript.
uint64_t g_titleHash;
// One read-state map per script key, filled by scanLabels at load; getAlreadyReadFlag sums its
// flags.
boost::unordered_flat_map<uint64_t, ReadBlockMap> g_loadedScripts;

// For example, a key with low bits 0x0000FFFF and a hash with low bits 0x00FF00FF give 0x00FFFF00.
uint32_t scriptMaskKey(uint64_t key) { return static_cast<uint32_t>(key) ^ static_cast<uint32_t>(g_titleHash); }

int readScriptIndex(const char* path, ArchiveIndex& index) { return readArchiveIndexFile(path, index); }

namespace {

// zlib cannot expand data by more than about 1032 to 1; a larger unpacked size is a corrupt entry.
constexpr uint64_t kMaxInflateRatio = 1032;

// Archive 0 has a fixed name after the game folder. The others are formatted from the folder, ""
// (local language) or "E" (English), and the number.
std::string scriptArchiveName(int number, int useLocalLanguage) {
  if (number == 0) return std::string(g_gameFolder) + (useLocalLanguage ? kScriptArchiveLocal : kScriptArchiveEnglish);
  char name[512];
  std::snprintf(name, sizeof name, kScriptArchiveFormat, g_gameFolder, useLocalLanguage ? "" : "E", number);
  return name;
}

// The first script found written in UTF-8 (the start script before any other), with the
// line of its first character past ASCII.
struct Utf8Script {
  uint64_t key = 0;
  size_t line = 0;
  std::vector<uint64_t> keys;  // every such script (one read again for a later archive counts once)
};

void noteUtf8Script(Utf8Script& found, uint64_t key, std::string_view text) {
  size_t first = 0;
  if (!savedAsUtf8(text, &first)) return;
  if (std::find(found.keys.begin(), found.keys.end(), key) == found.keys.end()) found.keys.push_back(key);
  // After the first script, a later one takes over the record only when it is the start script, so
  // the start script is named first.
  if (found.keys.size() > 1 && key != g_startScriptKey) return;
  found.key = key;
  found.line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(first), '\n'));
}

// One report for the run, however many scripts are alike: the first one found names them.
void reportUtf8Script(const Utf8Script& found) {
  if (found.keys.empty()) return;
  const std::string name = found.key == g_startScriptKey    ? "script/0.txt"
                           : found.key == g_secondScriptKey ? "script/1.txt"
                                                            : ulltos32(found.key);
  std::string text = std::string(kUtf8Script) + "\r\n" + name + "[" + std::to_string(found.line) + "]";
  if (found.keys.size() > 1) text += std::string("\r\n") + kUtf8ScriptsMore + std::to_string(found.keys.size() - 1);
  errord(text, 1);
}

}  // namespace

int readScript(uint64_t key, std::vector<ScriptLine>& lines, std::string_view* text) {
  // Without an index the lookup is skipped, so the key counts as not found.
  auto it = g_scriptIndexPresent ? g_scriptFileIndex.find(key) : g_scriptFileIndex.end();
  if (it == g_scriptFileIndex.end()) {
    errord(ulltos32(key) + kBadScriptHash, 1);
    return 0;
  }
  const ArchiveEntry& entry = it->second;
  // The size limit is checked before the file is even opened.
  if (entry.unpackedSize > kScriptMaxBytes) {
    errord(ulltos32(key) + kScriptTooLarge, 1);
    return 0;
  }
  FILE* f = openRegularFile(entry.archivePath);
  if (!f) {
    errord(std::string("readScript ") + entry.archivePath + " " + std::strerror(errno), 1);
    return 0;
  }
  // The index may be corrupt: the data must lie inside the file and be able to inflate to
  // the unpacked size before anything is allocated for it.
  long fileLength = (std::fseek(f, 0, SEEK_END) == 0) ? std::ftell(f) : -1;
  // Sums are done in 64 bits, so an offset near the 32-bit top cannot wrap past the file length.
  const uint64_t end = uint64_t{entry.offset} + entry.storedSize;
  if (fileLength < 0 || end > static_cast<uint64_t>(fileLength) ||
      uint64_t{entry.unpackedSize} > uint64_t{entry.storedSize} * kMaxInflateRatio + 64) {
    std::fclose(f);
    errord(ulltos32(key) + kScriptReadFailed, 1);
    return 0;
  }
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[entry.storedSize ? entry.storedSize : 1]);
  if (!block) {
    std::fclose(f);
    errord(kScriptMemoryFailed, 1);
    return 0;
  }
  const bool readOk = std::fseek(f, static_cast<long>(entry.offset), SEEK_SET) == 0 &&
                      std::fread(block.get(), 1, entry.storedSize, f) == entry.storedSize;
  std::fclose(f);
  if (!readOk) {
    errord(ulltos32(key) + kScriptReadFailed, 1);
    return 0;
  }
  // The data is unmasked in 32-bit little-endian words. The 1 to 3 bytes after the last whole word
  // keep their stored value.
  if (entry.storedSize > 3) {
    const uint32_t mask = scriptMaskKey(key);
    for (uint32_t i = 0; i + 4 <= entry.storedSize; i += 4) {
      unsigned char* w = block.get() + i;
      // w[3] is widened first so that shifting it by 24 cannot land in the sign bit of an int.
      uint32_t v = w[0] | (w[1] << 8) | (w[2] << 16) | (uint32_t{w[3]} << 24);
      v ^= mask;
      w[0] = static_cast<unsigned char>(v);
      w[1] = static_cast<unsigned char>(v >> 8);
      w[2] = static_cast<unsigned char>(v >> 16);
      w[3] = static_cast<unsigned char>(v >> 24);
    }
  }
  // The room is checked against 32 bits before the call, so a huge unpacked size fails as a memory
  // failure.
  const uint64_t room = uint64_t{entry.unpackedSize} * 2 + 1;
  char* buffer = room <= 0xFFFFFFFFu ? getWorkBuffer(static_cast<uint32_t>(room)) : nullptr;
  if (!buffer) {
    errord(kScriptMemoryFailed, 1);
    return 0;
  }
  uLongf length = entry.unpackedSize;
  // On success uncompress puts the real size into length, and that size is what gets tokenized.
  // Output longer than unpackedSize makes the call fail.
  if (uncompress(reinterpret_cast<Bytef*>(buffer), &length, block.get(), entry.storedSize) != Z_OK) {
    errord(ulltos32(key) + kScriptReadFailed, 1);
    return 0;
  }
  block.reset();
  std::snprintf(currentCommandName, sizeof currentCommandName, "%s", ulltos32(key).c_str());
  // Any tokenizer failure is reported as the size message, which lists the byte, line and element
  // limits.
  if (!tokenizeScriptText(buffer, static_cast<int>(length), lines)) {
    errord(ulltos32(key) + kScriptTooLarge, 1);
    return 0;
  }
  if (text) *text = std::string_view(buffer, length);
  return 1;
}

// True at the first archive number whose path gives kind 0; later numbers are not checked.
bool hasScriptArchive(int useLocalLanguage) {
  for (int number = 0; number < kArchiveFileCount; ++number)
    if (getPathKind(scriptArchiveName(number, useLocalLanguage).c_str()) == 0) return true;
  return false;
}

int loadScriptArchives(int useLocalLanguage) {
  Utf8Script utf8;
  // Indexes go into one shared map, so each archive read also reads again the scripts of the
  // archives before it. An unreadable index is skipped.
  for (int number = 0; number < kArchiveFileCount; ++number) {
    const std::string path = scriptArchiveName(number, useLocalLanguage);
    if (!readScriptIndex(path.c_str(), g_scriptFileIndex)) continue;
    g_scriptIndexPresent = 1;
    g_titleHash = crc64_hash(kGameTitle);
    std::vector<ScriptLine> lines;
    for (const auto& [key, entry] : g_scriptFileIndex) {
      std::string_view text;
      // The first script that fails stops the whole load after its own report; the UTF-8 report is
      // then never made.
      if (!readScript(key, lines, &text)) return 0;
      noteUtf8Script(utf8, key, text);
      // operator[] makes the script's map on first sight and reuses it when a later archive reads
      // the script again.
      ReadBlockMap& readState = g_loadedScripts[key];
      if (!scanLabels(key, lines, g_labelMap, g_scriptNames, readState)) return 0;
      lines.clear();
    }
  }
  // One report for the whole load. The load returns 1 even when no archive index could be read.
  reportUtf8Script(utf8);
  return 1;
}
