// Archives and loadFile: packed files read back byte for byte, later archives win,
// loose files, the masks, and a table of broken archives that must only be reported.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "runtime/crc.h"
#include "runtime/game_info.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "script/archive/archive.h"
#include "script/archive/archive_writer.h"
#include "script/game_folder_fixture.h"

namespace {

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 4);  // compressible, not trivial
  return s;
}

class ArchiveTest : public GameFolderTest {
 protected:
  ArchiveTest() : GameFolderTest("archive") {}
  void writeArchive(int number, const std::vector<ArchiveItem>& items, bool signature = true) {
    spit(dir_ + "arc" + std::to_string(number) + ".dat", buildDataArchive(items, signature));
  }
  // loadFile into a buffer of the test's own; "<failed>" when it reports failure.
  std::string load(const char* name, uint32_t* capacityOut = nullptr) {
    char* buffer = nullptr;
    uint32_t size = 0, capacity = 0;
    int ok = loadFile(name, buffer, size, capacity);
    std::string result = ok ? std::string(buffer, size) : "<failed>";
    if (capacityOut) *capacityOut = capacity;
    freeAligned(buffer);
    return result;
  }
};

// "表" in Shift-JIS: a second byte "\\" inside a name.
const std::string kHyou = "\x95\x5C";

TEST_F(ArchiveTest, EveryFlagAndHeaderFormRoundTrips) {
  for (bool signature : {true, false}) {
    g_dataFileIndex.clear();
    std::vector<ArchiveItem> items;
    const size_t sizes[] = {0, 1, 3, 4, 5, 255, 256, 4099};
    unsigned seed = 1;
    for (uint8_t flags : {0, 1, 2}) {
      for (size_t n : sizes) {
        std::string name = "f" + std::to_string(flags) + "/" + kHyou + "_" + std::to_string(n) + ".bin";
        items.push_back({name, randomBytes(n, seed++), flags});
      }
    }
    writeArchive(0, items, signature);
    readArchiveIndex();
    ASSERT_TRUE(g_archivesPresent);
    for (const ArchiveItem& item : items) {
      EXPECT_EQ(load(item.name.c_str()), item.data) << item.name << " signature " << signature;
      std::string text;
      ASSERT_EQ(loadFileToString(item.name.c_str(), text), 1) << item.name;
      EXPECT_EQ(text, item.data) << item.name;
    }
  }
  EXPECT_EQ(log(), "");
}

TEST_F(ArchiveTest, HigherNumberedArchiveWins) {
  writeArchive(0, {{"a.txt", "from zero", 0}, {"b.txt", "only in zero", 2}});
  writeArchive(3, {{"a.txt", "from three", 1}});
  readArchiveIndex();
  EXPECT_EQ(load("a.txt"), "from three");
  EXPECT_EQ(load("b.txt"), "only in zero");
}

TEST_F(ArchiveTest, LooseFilesAndAbsolutePaths) {
  writeArchive(0, {{"packed.txt", "packed", 0}});
  readArchiveIndex();
  spit(dir_ + "Loose.TXT", "loose");
  EXPECT_EQ(load("loose.txt"), "loose");  // not in an archive: the game folder, any letter case
  std::string absolute = dir_ + "Loose.TXT";
  std::snprintf(g_gameFolder, sizeof g_gameFolder, "elsewhere/");
  EXPECT_EQ(load(absolute.c_str()), "loose");
  uint32_t size = 0;
  uint64_t key = 123;
  FILE* f = openFile(absolute.c_str(), size, key);
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(size, 5u);
}

TEST_F(ArchiveTest, CompressedEntryGetsItsOwnBufferSize) {
  std::string data = randomBytes(10000, 7);
  writeArchive(0, {{"c.bin", data, 2}});
  readArchiveIndex();
  uint32_t capacity = 0;
  EXPECT_EQ(load("c.bin", &capacity), data);
  EXPECT_EQ(capacity, 10000u / 8 + 10000u + 12);
}

TEST_F(ArchiveTest, CompressedStoredSizesOffAWordBoundary) {
  // Find contents whose compressed form is not a whole number of words.
  for (unsigned seed = 1; seed < 64; ++seed) {
    std::string data = randomBytes(300 + seed, seed);
    g_dataFileIndex.clear();
    writeArchive(0, {{"odd.bin", data, 2}});
    readArchiveIndex();
    const ArchiveEntry& entry = g_dataFileIndex.at(crc64_hash("odd.bin"));
    if (entry.storedSize % 4 == 0) continue;
    EXPECT_EQ(load("odd.bin"), data);
    return;
  }
  FAIL() << "no compressed size off a word boundary";
}

TEST_F(ArchiveTest, MasksLeaveTheirTails) {
  unsigned char words[7] = {1, 2, 3, 4, 5, 6, 7};
  xorArchiveWords(words, 7, 0x01010101u);
  const unsigned char masked[7] = {0, 3, 2, 5, 5, 6, 7};  // the last three bytes stay
  EXPECT_EQ(std::memcmp(words, masked, 7), 0);

  char data[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  scrambleWithName("abc", 7, data, 7);  // chunks of 7 / 3 = 2 bytes: "a", "b", then nothing
  EXPECT_EQ(std::string(data, 8), std::string("aabb\0\0\0\0", 8));
  char shorter[4] = {'w', 'x', 'y', 'z'};
  scrambleWithName("longer-than-data", 4, shorter, 4);
  EXPECT_EQ(std::string(shorter, 4), "wxyz");
}

TEST_F(ArchiveTest, ScrambledEntryShorterThanItsNameIsStoredAsIs) {
  std::string archive = buildDataArchive({{"a-rather-long-name.txt", "tiny", 1}});
  EXPECT_NE(archive.find("tiny"), std::string::npos);
  spit(dir_ + "arc0.dat", archive);
  readArchiveIndex();
  EXPECT_EQ(load("a-rather-long-name.txt"), "tiny");
}

TEST_F(ArchiveTest, WorkBufferAndPartialReads) {
  writeArchive(0, {{"w.bin", randomBytes(5000, 3), 2}, {"p.bin", "0123456789", 1}});
  readArchiveIndex();
  uint32_t size = 0;
  ASSERT_EQ(loadFile("w.bin", g_workBuffer, size, g_workBufferCapacity), 1);
  EXPECT_EQ(std::string(g_workBuffer, size), randomBytes(5000, 3));
  uint32_t grown = g_workBufferCapacity;
  EXPECT_GE(grown, 5000u);
  EXPECT_EQ(getWorkBuffer(16), g_workBuffer);
  EXPECT_EQ(g_workBufferCapacity, grown);  // never shrinks
  size = 100000;  // a compressed entry too gives no more than its data
  ASSERT_EQ(loadFile("w.bin", g_workBuffer, size, g_workBufferCapacity), 1);
  EXPECT_EQ(size, 5000u);

  char* buffer = nullptr;
  uint32_t capacity = 0;
  size = 4;  // a size passed in reads only that much
  ASSERT_EQ(loadFile("p.bin", buffer, size, capacity), 1);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  size = 100;  // ... but never past the data
  ASSERT_EQ(loadFile("p.bin", buffer, size, capacity), 1);
  EXPECT_EQ(std::string(buffer, size), "0123456789");
  freeAligned(buffer);
}

// One report for one missing file, naming it as the script did.
TEST_F(ArchiveTest, MissingFileIsReported) {
  EXPECT_EQ(load("nothing.png"), "<failed>");
  const std::string once = log();
  EXPECT_NE(once.find("nothing.png No such file or directory"), std::string::npos) << once;
  EXPECT_EQ(once.find("nothing.png", once.find("nothing.png") + 1), std::string::npos) << once;
  std::string text;
  EXPECT_EQ(loadFileToString("nothing.png", text), 0);
  EXPECT_NE(log().find("nothing.png", once.size()), std::string::npos);
}

// A script's text from a script archive, unmasked and inflated by hand.
std::string unpackScript(const std::string& archive, const char* name) {
  ArchiveIndex index;
  if (!readArchiveIndexFile(archive.c_str(), index)) return "<no archive>";
  uint64_t key = crc64_hash(name);
  if (!index.count(key)) return "<no entry>";
  const ArchiveEntry& entry = index.at(key);
  std::string stored = slurp(archive).substr(entry.offset, entry.storedSize);
  uint32_t mask = static_cast<uint32_t>(key) ^ static_cast<uint32_t>(crc64_hash(kGameTitle));
  EXPECT_EQ(scriptDataMask(key), mask);
  xorArchiveWords(stored.data(), entry.storedSize, mask);
  std::string out(entry.unpackedSize, '\0');
  uLongf length = entry.unpackedSize;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(stored.data()),
                 stored.size()) != Z_OK)
    return "<bad stream>";
  return out;
}

TEST_F(ArchiveTest, ScriptArchiveEntriesAreMaskedWithTheTitleKey) {
  std::string text = "print \"hello\"\r\nend\r\n";
  spit(dir_ + "scripC.dat", buildScriptArchive({{"script/0.txt", text, 0}}));
  ArchiveIndex index;
  EXPECT_EQ(readArchiveIndexFile((dir_ + "scriptE.dat").c_str(), index), 0);
  EXPECT_EQ(unpackScript(dir_ + "scripC.dat", "script/0.txt"), text);
}

// An index field holds 32 bits: an entry whose offset, stored size or unpacked size passes
// them is found before anything is cut to fit.
TEST_F(ArchiveTest, FirstEntryPastTheIndexFields) {
  constexpr uint64_t kMax = 0xFFFFFFFFu;
  const uint64_t headTwo = 8 + 2 * kArchiveEntrySize, plainHeadTwo = 4 + 2 * kArchiveEntrySize;
  const struct {
    std::vector<ArchiveEntrySizes> entries;
    bool signature;
    size_t first;
  } cases[] = {
      {{}, true, 0},
      {{{kMax, kMax}}, true, 1},
      {{{kMax + 1, 0}}, true, 0},
      {{{10, kMax + 1}}, true, 0},
      {{{kMax - headTwo, 1}, {5, 5}}, true, 2},       // the second starts at the last offset
      {{{kMax - headTwo + 1, 1}, {0, 0}}, true, 1},   // ... one byte later
      {{{kMax - plainHeadTwo, 1}, {5, 5}}, false, 2},  // the plain header is 4 bytes shorter
      {{{kMax - headTwo, 1}, {5, 5}}, false, 2},
      {{{kMax - plainHeadTwo + 1, 1}, {5, 5}}, false, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(firstEntryPastFields(c.entries, c.signature), c.first)
        << c.entries.size() << " entries, signature " << c.signature;
}

// The pack tool itself, run as players' build scripts run it.
TEST_F(ArchiveTest, PackToolRoundTrips) {
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  std::string tool = std::string(build ? build : ".") + "/tools/pack/pack";
  if (access(tool.c_str(), X_OK) != 0) GTEST_SKIP() << "pack not built at " << tool;
  std::string src = dir_ + "src/";
  std::string scriptSrc = dir_ + "scripts/";
  ASSERT_EQ(std::system(("mkdir -p '" + src + "image/bg' '" + src + ".git' '" + scriptSrc + "script'").c_str()), 0);
  const std::string big = randomBytes(70000, 5);
  spit(src + "image/bg/sky.png", big);
  spit(src + "image/\xE8\xA1\xA8.txt", "named in Japanese");  // "表" on disk in UTF-8
  spit(src + "empty.bin", "");
  spit(src + ".git/config", "hidden");
  spit(scriptSrc + "script/0.txt", "print \"\xE8\xA1\xA8\"\r\nend\r\n");
  int number = 0;
  for (const char* option : {"", "--compress", "--scramble", "--no-signature"}) {
    SCOPED_TRACE(option);
    std::string archive = dir_ + "arc" + std::to_string(number++) + ".dat";
    std::string command = "'" + tool + "' data '" + archive + "' '" + src + "' " + option + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    g_dataFileIndex.clear();
    ASSERT_EQ(readArchiveIndexFile(archive.c_str(), g_dataFileIndex), 1);
    g_archivesPresent = true;
    EXPECT_EQ(g_dataFileIndex.size(), 3u);  // the hidden folder stays out
    EXPECT_EQ(load("image/bg/sky.png"), big);
    EXPECT_EQ(load(("image/" + kHyou + ".txt").c_str()), "named in Japanese");
    EXPECT_EQ(load("empty.bin"), "");
    EXPECT_EQ(load("image\\bg\\sky.png"), "<failed>");  // keys are the path as written
  }
  ASSERT_EQ(std::system(("'" + tool + "' scripts '" + dir_ + "game' '" + scriptSrc + "' --lang E --utf8 > /dev/null").c_str()), 0);
  // Scripts are stored with the line ends the engine reads: LF, not CR LF.
  EXPECT_EQ(unpackScript(dir_ + "game/scriptE.dat", "script/0.txt"), "print \"" + kHyou + "\"\nend\n");
  ASSERT_EQ(std::system(("'" + tool + "' scripts '" + dir_ + "game' '" + scriptSrc + "' --number 3 > /dev/null").c_str()), 0);
  // Binary files are no UTF-8 text: the conversion refuses them.
  EXPECT_NE(std::system(("'" + tool + "' scripts '" + dir_ + "game' '" + src + "' --utf8 2> /dev/null").c_str()), 0);
  EXPECT_EQ(unpackScript(dir_ + "game/script3.dat", "script/0.txt"), "print \"\xE8\xA1\xA8\"\nend\n");
  EXPECT_NE(std::system(("'" + tool + "' data 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system(("'" + tool + "' data x.dat '" + dir_ + "missing' 2> /dev/null").c_str()), 0);
}

// --- Broken archives: each is reported; nothing crashes or reads out of bounds. ---

uint32_t get32(const std::string& s, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void set32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Field of entry i (signature form): 9 offset, 13 stored size, 17 unpacked size.
void setField(std::string& archive, int entry, int field, uint32_t value) {
  size_t at = 8 + static_cast<size_t>(entry) * kArchiveEntrySize;
  uint32_t mask = get32(archive, at);  // low half of the key
  if (field == 9) mask ^= kArchiveSignedMask;
  set32(archive, at + field, value ^ mask);
}

struct BrokenCase {
  const char* what;
  std::function<void(std::string&)> damage;
  bool goodStillLoads;
};

TEST_F(ArchiveTest, BrokenArchivesAreReported) {
  const std::string good = "the good file";
  const std::string victim = randomBytes(2000, 11);
  // Entry 0 "good.txt" plain, entry 1 "victim.bin" compressed, entry 2 "plain.bin" plain.
  const std::string pristine = buildDataArchive({{"good.txt", good, 0}, {"victim.bin", victim, 2},
                                                 {"plain.bin", victim, 0}});
  const size_t dataStart = 8 + 3 * kArchiveEntrySize;
  const BrokenCase cases[] = {
      {"empty file", [](std::string& a) { a.clear(); }, false},
      {"two bytes", [](std::string& a) { a.resize(2); }, false},
      {"signature only", [](std::string& a) { a.resize(4); }, false},
      {"index cut in its second entry", [](std::string& a) { a.resize(8 + kArchiveEntrySize + 10); }, false},
      {"data cut short", [&](std::string& a) { a.resize(dataStart + good.size() + 100); }, true},
      {"count far too large", [](std::string& a) { set32(a, 4, 100000 ^ kArchiveSignedMask); }, true},
      {"count of all ones", [](std::string& a) { set32(a, 4, 0xFFFFFFFFu ^ kArchiveSignedMask); }, true},
      {"offset past the end", [](std::string& a) { setField(a, 1, 9, 0x7FFFFFF0u); }, true},
      {"plain offset past the end", [](std::string& a) { setField(a, 2, 9, static_cast<uint32_t>(a.size()) - 10); }, true},
      {"stored size past the end", [](std::string& a) { setField(a, 1, 13, 0xFFFFFF00u); }, true},
      {"plain size past the end", [](std::string& a) { setField(a, 2, 13, 0xFFFFFF00u); }, true},
      {"unpacked size too small", [](std::string& a) { setField(a, 1, 17, 100); }, true},
      {"unpacked size absurd", [](std::string& a) { setField(a, 1, 17, 0xFFFFFFF0u); }, true},
      {"garbage zlib data",
       [&](std::string& a) {
         for (size_t i = dataStart + good.size(); i < dataStart + good.size() + 64; ++i) a[i] = static_cast<char>(i * 37);
       },
       true},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string archive = pristine;
    c.damage(archive);
    spit(dir_ + "arc0.dat", archive);
    std::remove((dir_ + "Information.txt").c_str());
    g_dataFileIndex.clear();
    g_archivesPresent = false;
    readArchiveIndex();
    std::string goodRead = load("good.txt");
    if (c.goodStillLoads) {
      EXPECT_EQ(goodRead, good);
    }
    std::string victimRead = load("victim.bin");
    std::string plainRead = load("plain.bin");
    // A damaged entry either fails or, when its damage hit nothing it reads, gives its data.
    EXPECT_TRUE(victimRead == "<failed>" || victimRead == victim);
    EXPECT_TRUE(plainRead == "<failed>" || plainRead == victim);
    EXPECT_NE(log(), "") << "no report";
  }
}

// Random damage anywhere in an archive: every read stays in bounds (the sanitizer build
// checks), both readers agree, plain data read is no larger than the archive, and compressed
// data (checked by its stream) comes back whole or not at all. Damaged plain data has no
// checksum, so its bytes are not compared.
TEST_F(ArchiveTest, RandomDamageNeverReadsOutOfBounds) {
  const std::vector<ArchiveItem> items = {
      {"a.txt", "plain contents", 0}, {"b.bin", randomBytes(600, 2), 2}, {"c.dat", randomBytes(90, 3), 1}};
  const std::string pristine = buildDataArchive(items);
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    std::string archive = pristine;
    int hits = 1 + static_cast<int>(rng() % 4);
    for (int h = 0; h < hits; ++h) archive[rng() % archive.size()] = static_cast<char>(rng());
    if (rng() % 5 == 0) archive.resize(rng() % archive.size());
    spit(dir_ + "arc0.dat", archive);
    g_dataFileIndex.clear();
    g_archivesPresent = false;
    readArchiveIndex();
    for (const ArchiveItem& item : items) {
      SCOPED_TRACE(item.name + " round " + std::to_string(round));
      const std::string read = load(item.name.c_str());
      std::string text;
      const int ok = loadFileToString(item.name.c_str(), text);
      EXPECT_EQ(ok != 0, read != "<failed>");
      if (read == "<failed>") continue;
      EXPECT_EQ(text, read);
      // Damage to the index can also turn the entry's flags to plain.
      auto entry = g_dataFileIndex.find(crc64_hash(item.name.c_str()));
      ASSERT_NE(entry, g_dataFileIndex.end());
      if (entry->second.flags & kArchiveFlagCompressed) {
        EXPECT_EQ(read, item.data);
      } else {
        EXPECT_LE(read.size(), archive.size());
      }
    }
  }
}

}  // namespace
