// String, number and random commands run in-process through the command table, with the
// variables their result arguments name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/crc.h"
#include "runtime/dbcs.h"
#include "runtime/paths.h"
#include "runtime/regexp.h"
#include "script/command_fixture.h"
#include "script/host/command_table.h"
#include "script/commands/commands_cp932.h"
#include "script/commands/random.h"
#include "script/core/script_host.h"
#include "script/commands/string_commands.h"
#include "script/core/script_cp932.h"
#include "script/core/variables.h"

namespace {

namespace fs = std::filesystem;

std::string sj(const std::string& utf8) {
  unsigned int length = static_cast<unsigned int>(utf8.size());
  char* bytes = utf8_to_sjis(utf8.c_str(), &length);
  std::string out(bytes, length);
  freeMemory(bytes);
  return out;
}

class StringCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "string_commands_" + std::to_string(getpid()) + "/";
    fs::create_directories(folder_);
    snprintf(g_dataFolder, sizeof g_dataFolder, "%s", folder_.c_str());
    for (const char* n : {"n", "p", "a", "b"}) *declareIntVariable(n) = -99;
    for (const char* n : {"s", "x", "y", "z"}) *declareStringVariable(n) = "old";
  }
  void TearDown() override {
    clearScriptVariables();
    g_dataFolder[0] = 0;
    fs::remove_all(folder_);
  }
  std::string reports() {
    std::ifstream in(folder_ + "Information.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  static int32_t intVar(const char* name) { return *declareIntVariable(name); }
  static std::string strVar(const char* name) { return *declareStringVariable(name); }
  std::string folder_;
};

TEST_F(StringCommandTest, LengthAndMiddle) {
  runCommand("len", "%n, " + sj("'ab表'"));
  EXPECT_EQ(intVar("n"), 4);
  runCommand("len", "%n, 123");  // a number has no text
  EXPECT_EQ(intVar("n"), 0);

  const struct {
    const char* args;
    const char* expected;
  } cases[] = {
      {"$s, 'abcdef', 2, 3", "cde"}, {"$s, 'abc', 5, 1", ""},   {"$s, 'abcdef', 4, 10", "ef"},
      {"$s, 'abcdef', 4, -1", "ef"}, {"$s, 'abcdef', -2, 2", "ab"}, {"$s, 'abc', 3, 1", ""},
  };
  for (const auto& c : cases) {
    runCommand("mid", c.args);
    EXPECT_EQ(strVar("s"), c.expected) << c.args;
  }
  // A double-byte character may be cut in the middle.
  runCommand("mid", "$s, " + sj("'表x'") + ", 1, 2");
  EXPECT_EQ(strVar("s"), sj("表").substr(1) + "x");
}

TEST_F(StringCommandTest, CountAndMatchAtCharacterStarts) {
  // The second byte of ア is 0x41 ("A"): it is never taken for the letter.
  const std::string a = sj("ア");
  ASSERT_EQ(a[1], 'A');
  const struct {
    std::string text, ch;
    int count, position;
  } cases[] = {
      {"a,b,,c", ",", 3, 1},   {"abc", "c", 1, 2},          {"abc", "z", 0, -1},
      {a + "A" + a, "A", 1, 2}, {a + "A" + a, a, 2, 0},      {"", "a", 0, -1},
  };
  for (const auto& c : cases) {
    runCommand("count", "'" + c.text + "', '" + c.ch + "', %n");
    EXPECT_EQ(intVar("n"), c.count) << c.text;
    runCommand("match", "'" + c.text + "', '" + c.ch + "', %p");
    EXPECT_EQ(intVar("p"), c.position) << c.text;
  }
  EXPECT_EQ(reports(), "");
}

TEST_F(StringCommandTest, CharacterArgumentMustBeOneCharacter) {
  for (const std::string& ch : {std::string("xy"), std::string(""), std::string("abc")}) {
    for (const char* command : {"count", "match"}) {
      *declareIntVariable("n") = -99;
      fs::remove(folder_ + "Information.txt");
      runCommand(command, "'abc', '" + ch + "', %n");
      EXPECT_EQ(intVar("n"), -99) << command << " " << ch;
      EXPECT_NE(reports().find(kNotOneCharacter), std::string::npos) << command << " " << ch;
    }
  }
}

TEST_F(StringCommandTest, SplitTargetsAndDefaults) {
  runCommand("split", "'a,,b', ',', $x, $y=none, $z");
  EXPECT_EQ(strVar("x"), "a");
  EXPECT_EQ(strVar("y"), "none");
  EXPECT_EQ(strVar("z"), "b");
  runCommand("split", "'1,0x1F', ',', %a, %b");
  EXPECT_EQ(intVar("a"), 1);
  EXPECT_EQ(intVar("b"), 31);
  // Separators of any other length give no pieces and no report: only defaults.
  runCommand("split", "'a,b', ',,,', $x=d, $y, %n");
  EXPECT_EQ(strVar("x"), "d");
  EXPECT_EQ(strVar("y"), "");
  EXPECT_EQ(intVar("n"), 0);
  // A double-byte separator whose second byte is "\\" splits only at that character.
  const std::string hyo = sj("表");
  runCommand("split", "'a" + hyo + "b\\c', '" + hyo + "', $x, $y");
  EXPECT_EQ(strVar("x"), "a");
  EXPECT_EQ(strVar("y"), "b\\c");
  EXPECT_EQ(reports(), "");
}

TEST_F(StringCommandTest, SplitUTakesUtf16Pieces) {
  // "a,b" in UTF-16LE, built in a variable since literals cannot hold zero bytes.
  *declareStringVariable("s") = std::string("a\0,\0b\0", 6);
  runCommand("splitU", "$s, ',', $x, $y, $z=none");
  EXPECT_EQ(strVar("x"), std::string("a\0", 2));
  EXPECT_EQ(strVar("y"), std::string("b\0", 2));
  EXPECT_EQ(strVar("z"), "none");
  runCommand("countU", "$s, ',', %n");
  EXPECT_EQ(intVar("n"), 1);
}

TEST_F(StringCommandTest, HexadecimalAndCase) {
  runCommand("itos16", "255, $s");
  EXPECT_EQ(strVar("s"), "FF");
  runCommand("itos16", "-1, $s");
  EXPECT_EQ(strVar("s"), "FFFFFFFF");
  runCommand("stoi16", "'ff', %n");
  EXPECT_EQ(intVar("n"), 255);
  runCommand("stoi16", "'FFFFFFFF', %n");
  EXPECT_EQ(intVar("n"), -1);

  *declareStringVariable("s") = "Ab" + sj("ア") + "z";
  runCommand("upper", "$s");
  EXPECT_EQ(strVar("s"), "AB" + sj("ア") + "Z");
  runCommand("lower", "$s");
  EXPECT_EQ(strVar("s"), "ab" + sj("ア") + "z");
  runCommand("lower", "$undeclared");
  EXPECT_NE(reports(), "");
}

// A short call runs on what it was given: len and rand deliver into the variable they
// name, the others drop their result. Reports come only from the commands' own checks.
TEST_F(StringCommandTest, ShortCallsRunOnWhatTheyWereGiven) {
  const struct {
    const char* command;
    int32_t n;      // %n afterwards (it starts at -99)
    bool reported;
  } rows[] = {
      {"len", 0, false},    {"rand", 0, false},  {"itos16", -99, false}, {"stoi16", -99, false},
      {"split", -99, false}, {"splitU", -99, false}, {"count", -99, true},  {"match", -99, true},
      {"mid", -99, true},  // a string result into an integer variable
  };
  for (const auto& row : rows) {
    fs::remove(folder_ + "Information.txt");
    *declareIntVariable("n") = -99;
    runCommand(row.command, "%n");
    EXPECT_EQ(intVar("n"), row.n) << row.command;
    EXPECT_EQ(reports() != "", row.reported) << row.command << ": " << reports();
    EXPECT_EQ(reports().find(kErrorArgumentCount), std::string::npos) << row.command;
  }
}

TEST(Random, ReproducesTheRuntimeLibrarySequence) {
  seedRandom(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(nextRandom(), value);
  seedRandom(12345);
  const int afterSeed[] = {7584, 19164, 25795, 22125};
  for (int value : afterSeed) EXPECT_EQ(nextRandom(), value);
}

TEST(Random, RangesUseSigned32BitRemainders) {
  seedRandom(7);
  for (int k = 0; k < 200; ++k) {
    const int r = randomInRange(1, 6);
    EXPECT_TRUE(r >= 1 && r <= 6) << r;
    EXPECT_EQ(randomInRange(5, 5), 5);
    EXPECT_LT(randomInRange(0, 99999), 32768);  // r never exceeds 32767
    EXPECT_EQ(randomInRange(10, 9), 10);        // empty range: no division by zero
  }
  seedRandom(1);
  EXPECT_EQ(randomInRange(100, 199), 100 + 41 % 100);
  // The whole int range is a span of 2^32 (0 in 32 bits): not always the minimum.
  seedRandom(1);
  EXPECT_EQ(randomInRange(INT32_MIN, INT32_MAX), INT32_MIN + 41);
  EXPECT_EQ(randomInRange(-1000000000, 2000000000), -1000000000 + 18467);
}

// The kana table is the hiragana from small a to n in code order, then seven rows that
// have no hiragana of their own.
TEST(KanaTable, HiraganaRowsAreInCodeOrder) {
  int code = 0x829F;  // ぁ
  for (int row = 0; row < 83; ++row, ++code) {
    const std::string h = kKanaTable[row].hiragana;
    ASSERT_EQ(h.size(), 2u) << row;
    EXPECT_EQ((static_cast<unsigned char>(h[0]) << 8) | static_cast<unsigned char>(h[1]), code) << row;
    EXPECT_EQ(std::string(kKanaTable[row].katakana).size(), 2u) << row;
  }
  EXPECT_EQ(code - 1, 0x82F1);  // ん
  for (int row = 83; row < kKanaRowCount; ++row)
    EXPECT_STREQ(kKanaTable[row].hiragana, kKanaTable[row].katakana) << row;
}

// kana needs the regular-expression library: run in a folder whose plugin/ holds it.
TEST_F(StringCommandTest, KanaConversions) {
  const fs::path before = fs::current_path();
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  fs::create_directories(folder_ + "plugin");
  fs::create_symlink(fs::path(build ? build : ".") / "plugin" / "bregexp.so", folder_ + "plugin/bregexp.so");
  fs::current_path(folder_);
  const bool loaded = loadRegexpLibrary(false);
  fs::current_path(before);
  ASSERT_TRUE(loaded);

  const struct {
    const char *from, *mode, *to;
  } cases[] = {
      {"かが", "C", "カガ"},        {"ガ", "k", "ｶﾞ"},          {"ｶﾞ", "K", "カ゛"},
      {"ｶ", "K", "カ"},             {"ｳﾞ", "H", "う゛"},        {"かカｶ", "Cc", "かかｶ"},
      {"ぱっ", "h", "ﾊﾟｯ"},         {"ﾜ", "K", "ヮ"},           {"ヴ・ー", "k", "ｳﾞ･ｰ"},
      {"abcかな", "xyz", "abcかな"}, {"カきｸ", "hcK", "かキク"},
  };
  for (const auto& c : cases) {
    *declareStringVariable("s") = sj(c.from);
    runCommand("kana", std::string("$s, '") + c.mode + "'");
    EXPECT_EQ(strVar("s"), sj(c.to)) << c.from << " " << c.mode;
  }
}

}  // namespace
