// Script archives: language choice, archive order, word masking, corrupt archives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/convert.h"
#include "runtime/crc.h"
#include "runtime/game_info.h"
#include "runtime/paths.h"
#include "script/script_internals.h"
#include "script/core/script_cp932.h"

namespace {

// One index entry as it will be written; data is what lies in the archive.
struct Entry {
  // The script's crc64 hash. Its low byte also masks the flag byte, and its low 32 bits mask the
  // offset, stored size and unpacked size in the index.
  uint64_t key;
  std::string data;
  // The text's size before compression, written into the index; the corrupt and bound cases set it
  // wrong on purpose to get it refused.
  uint32_t unpacked;
  uint32_t offset = 0;  // 0: placed after the index
  uint32_t stored = 0;  // 0: the data's length
};

// Appends v lowest byte first, whatever the host's byte order; for example 0x01020304 becomes the
// bytes 04 03 02 01.
void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// The key that the archive index and the loader's tables use for a script path.
uint64_t scriptKey(const char* path) { return crc64_hash(path); }

// zlib data of the text, its whole words masked with the script's run-time key.
std::string packScript(uint64_t key, const std::string& text) {
  // compressBound gives the worst case so compress2 at level 9 cannot run out of room; it writes
  // the real size back into length, which the resize then trims to.
  uLongf length = compressBound(text.size());
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
  out.resize(length);
  // The mask mixes the low 32 bits of this script's key with the low 32 bits of the title's hash,
  // so the same bytes mask differently in each script.
  const uint32_t mask = static_cast<uint32_t>(key) ^ static_cast<uint32_t>(crc64_hash(kGameTitle));
  // Only whole 4-byte words are masked, lowest mask byte first; the 0 to 3 bytes after the last
  // whole word stay as zlib wrote them, so a 37-byte stream has 9 words masked and its last byte
  // plain.
  for (size_t i = 0; i + 4 <= out.size(); i += 4)
    for (int b = 0; b < 4; ++b) out[i + b] = static_cast<char>(out[i + b] ^ (mask >> (8 * b)));
  return out;
}

// offset and stored are left at 0, so buildArchive places the data after the index and takes its
// length.
Entry scriptEntry(const char* path, const std::string& text) {
  return Entry{scriptKey(path), packScript(scriptKey(path), text), static_cast<uint32_t>(text.size())};
}

// Writes an optional 4-byte signature, then the masked entry count, then one index record per
// entry, then every entry's data in entry order; entries is a copy, so filling in offsets leaves
// the caller's list alone.
std::string buildArchive(std::vector<Entry> entries, bool signature) {
  std::string out;
  if (signature) out.append(kArchiveSignature, 4);
  put32(out, static_cast<uint32_t>(entries.size()) ^ (signature ? kArchiveSignedMask : kArchivePlainMask));
  // The first data byte follows the header and the whole index; an unsigned archive with two
  // entries starts its data at 4 + 2 * kArchiveEntrySize.
  uint32_t offset = static_cast<uint32_t>(out.size() + entries.size() * kArchiveEntrySize);
  std::string data;
  for (Entry& e : entries) {
    // Only a zero offset is computed, so a test can point an entry anywhere, even past the end of
    // the file.
    if (e.offset == 0) e.offset = offset + static_cast<uint32_t>(data.size());
    if (e.stored == 0) e.stored = static_cast<uint32_t>(e.data.size());
    data += e.data;
    // Each record holds the 8 key bytes, the masked flag byte, and then the masked offset, stored
    // size and unpacked size.
    const uint32_t low = static_cast<uint32_t>(e.key);
    for (int i = 0; i < 8; ++i) out += static_cast<char>(e.key >> (8 * i));
    out += static_cast<char>(kArchiveFlagCompressed ^ static_cast<uint8_t>(e.key));
    // Only the offset takes the signed mask, and only in a signed archive; the two sizes are
    // masked with the key alone.
    put32(out, e.offset ^ low ^ (signature ? kArchiveSignedMask : 0));
    put32(out, e.stored ^ low);
    put32(out, e.unpacked ^ low);
  }
  return out + data;
}

// Each test gets a fresh temporary folder that serves as both the game and the data folder, and
// the loader's global tables are cleared before and after it, so no test sees another's scripts.
class ScriptLoader : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/script_loader_test_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's name.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The globals get a trailing slash but folder_ does not, which is why write and log add their
    // own "/".
    std::snprintf(g_gameFolder, sizeof g_gameFolder, "%s/", pattern);
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
    reset();
  }
  void TearDown() override {
    reset();
    g_gameFolder[0] = g_dataFolder[0] = 0;
    std::filesystem::remove_all(folder_);
  }
  // Clears every global table the loader fills; the corrupt and bound tests also call it between
  // their cases.
  static void reset() {
    g_scriptFileIndex.clear();
    g_scriptIndexPresent = 0;
    g_labelMap.clear();
    g_scriptNames.clear();
    g_loadedScripts.clear();
  }
  void write(const char* name, const std::string& bytes) {
    std::ofstream(folder_ + "/" + name, std::ios::binary) << bytes;
  }
  // Reads the report file; it gives an empty string when nothing has been reported yet.
  std::string log() {
    std::ifstream in(folder_ + "/Information.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_;
};

TEST_F(ScriptLoader, LanguageFlagChoosesTheArchives) {
  write("scripC.dat", buildArchive({scriptEntry("script/0.txt", "*local\nprint 1\n")}, false));
  write("scriptE.dat", buildArchive({scriptEntry("script/0.txt", "*english\nprint 1\n")}, true));
  // Flag 0 loads the signed scriptE.dat and not scripC.dat, so only the english label is present.
  ASSERT_EQ(loadScriptArchives(0), 1);
  EXPECT_TRUE(g_labelMap.contains(crc32_hash("english")));
  EXPECT_FALSE(g_labelMap.contains(crc32_hash("local")));
  EXPECT_TRUE(g_loadedScripts.contains(scriptKey("script/0.txt")));
  // The archive holds no path, only the key, so the name recorded for the script is the key's text
  // from ulltos32.
  EXPECT_EQ(g_scriptNames.at(scriptKey("script/0.txt")), ulltos32(scriptKey("script/0.txt")));
}

TEST_F(ScriptLoader, LaterArchiveWins) {
  write("scripC.dat", buildArchive({scriptEntry("script/0.txt", "old 1\n")}, false));
  write("script1.dat", buildArchive({scriptEntry("script/0.txt", "new 2\n"), scriptEntry("a.txt", "*a\n")}, false));
  // Flag 1 reads scripC.dat and then script1.dat; the second archive's entry for the same key
  // replaces the first's, and its other script is loaded as well.
  ASSERT_EQ(loadScriptArchives(1), 1);
  std::vector<ScriptLine> lines;
  ASSERT_EQ(readScript(scriptKey("script/0.txt"), lines), 1);
  // The line "new 2" is read back as the command "new" and the rest " 2".
  EXPECT_EQ(lines, (std::vector<ScriptLine>{{"new", " 2"}}));
  EXPECT_TRUE(g_labelMap.contains(crc32_hash("a")));
}

TEST_F(ScriptLoader, StoredSizesOfEveryRemainderReadBack) {
  // Scripts whose packed sizes leave 0 to 3 bytes after the last whole word.
  std::vector<Entry> entries;
  std::vector<std::string> texts;
  bool seen[4] = {};
  std::string text;
  // The text grows by one line each round, so the packed sizes vary; the loop stops once all four
  // remainders are seen, or after 200 rounds, and then the assert below fails.
  for (int i = 0; i < 200 && !(seen[0] && seen[1] && seen[2] && seen[3]); ++i) {
    text += "print " + std::to_string(i * 7919 % 1000) + "\n";
    const std::string path = "s" + std::to_string(i) + ".txt";
    Entry e = scriptEntry(path.c_str(), text);
    // A script whose remainder is already covered is dropped, so exactly one entry is kept for
    // each remainder.
    if (seen[e.data.size() % 4]) continue;
    seen[e.data.size() % 4] = true;
    entries.push_back(e);
    texts.push_back(text);
  }
  ASSERT_EQ(entries.size(), 4u);
  write("scripC.dat", buildArchive(entries, false));
  ASSERT_EQ(loadScriptArchives(1), 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::vector<ScriptLine> lines;
    ASSERT_EQ(readScript(entries[i].key, lines), 1);
    // Each newline in the text must come back as one script line.
    EXPECT_EQ(lines.size(), static_cast<size_t>(std::count(texts[i].begin(), texts[i].end(), '\n')));
  }
}

TEST_F(ScriptLoader, UnknownScriptIsReported) {
  std::vector<ScriptLine> lines;
  // With nothing loaded, the read fails and reports the key's text followed by kBadScriptHash.
  EXPECT_EQ(readScript(scriptKey("script/9.txt"), lines), 0);  // no index at all
  EXPECT_NE(log().find(ulltos32(scriptKey("script/9.txt")) + kBadScriptHash), std::string::npos);
}

TEST_F(ScriptLoader, NoArchiveIsNotAFailure) {
  // A missing archive still loads successfully, but the index stays absent and empty.
  EXPECT_EQ(loadScriptArchives(1), 1);
  EXPECT_EQ(g_scriptIndexPresent, 0);
  EXPECT_TRUE(g_loadedScripts.empty());
}

// Every corrupt archive is reported and loading fails or skips the entry; nothing reads
// outside what was allocated (the sanitizer build checks that).
TEST_F(ScriptLoader, CorruptArchivesAreReported) {
  const uint64_t key = scriptKey("script/0.txt");
  const std::string good = "print 1\nprint 2\n";
  Entry base = scriptEntry("script/0.txt", good);
  // Forty copies of one byte are not a zlib stream.
  std::string garbage(40, '\x5a');
  // full is a well-formed archive, which the truncation cases cut short.
  std::string full = buildArchive({base}, false);
  const struct {
    const char* what;
    std::string archive;
  } cases[] = {
      {"garbage zlib data", buildArchive({Entry{key, garbage, 100}}, false)},
      {"unpacked size too small", buildArchive({Entry{key, base.data, 3}}, false)},
      {"unpacked size impossible", buildArchive({Entry{key, base.data, 0xFFFFFFF0u}}, false)},
      {"offset past the end", buildArchive({Entry{key, base.data, base.unpacked, 0x7FFFFF00u}}, false)},
      {"stored size past the end", buildArchive({Entry{key, base.data, base.unpacked, 0, 0xFFFFFFF0u}}, false)},
      {"data cut short", full.substr(0, full.size() - 3)},
      {"index cut short", full.substr(0, 4 + kArchiveEntrySize - 5)},
      {"count only", full.substr(0, 4)},
      {"two bytes", full.substr(0, 2)},
      {"empty file", std::string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from cleared tables and with no report file, so a non-empty log proves that
    // this case made the report.
    reset();
    std::filesystem::remove(folder_ + "/Information.txt");
    write("scripC.dat", c.archive);
    const int loaded = loadScriptArchives(1);
    std::vector<ScriptLine> lines;
    // The read is tried only if the index kept the key; an entry skipped at load counts as a
    // failed read.
    const int read = g_scriptFileIndex.contains(key) ? readScript(key, lines) : 0;
    EXPECT_TRUE(loaded == 0 || read == 0);
    EXPECT_FALSE(log().empty());
  }
}

// A small packed script that would unpack or cut into more than any game needs is refused
// with a report before it takes the memory (the tokenizer's tests cover the other bounds).
TEST_F(ScriptLoader, ScriptsBeyondTheBoundsAreRefused) {
  const uint64_t key = scriptKey("script/0.txt");
  const struct {
    const char* what;
    Entry entry;
  } cases[] = {
      // The data need not inflate: the size in the index is refused before it is read.
      {"unpacked size over the bound", Entry{key, std::string(70000, 'z'), kScriptMaxBytes + 1}},
      {"one line too many", scriptEntry("script/0.txt", std::string(kScriptMaxLines + 1, '\n'))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    std::filesystem::remove(folder_ + "/Information.txt");
    write("scripC.dat", buildArchive({c.entry}, false));
    // Both bounds are enforced while loading, not later when the script is read.
    EXPECT_EQ(loadScriptArchives(1), 0);
    // The report is the key's text followed by kScriptTooLarge; on failure the whole log is
    // printed.
    EXPECT_NE(log().find(ulltos32(key) + kScriptTooLarge), std::string::npos) << log();
  }
}

}  // namespace
