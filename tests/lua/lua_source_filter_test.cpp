// Double-byte characters in Lua string literals: compiled through the source filter,
// a literal holds exactly the bytes a double-byte-aware lexer would give it, and line
// numbers stay those of the source.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "lua/lua_test_state.h"
#include "script/lua/lua_source_filter.h"

namespace {

// Cases run as Lua chunks through LuaTestState, whose results come back joined by "|".
struct FilterCase {
  const char* what;
  std::string source;
  std::string expected;  // results joined with "|"; for an error or a nil result, its start
};

// A Lua expression giving the line it sits on, used to check that filtering keeps line numbers
// those of the source.
const std::string kLine = "debug.getinfo(1, 'l').currentline";

// Each case puts a double-byte character whose second byte is a lexer-significant ASCII byte
// (backslash, quote, line feed, carriage return, ]) into a literal, or checks that comments, ASCII
// escapes and load, loadstring or a reader also pass through the filter.
const FilterCase kFilterCases[] = {
    {"second byte backslash is text, the next letter not escaped", "return \"\x83\x5C" "n\"",
     "\x83\x5C" "n"},
    {"second byte backslash before an escaped backslash", "return \"\x83\x5C\\\\\"", "\x83\x5C\\"},
    {"second byte equal to the delimiter", "return \"a\x83\"b\"", "a\x83\"b"},
    {"second byte equal to the single-quote delimiter", "return 'a\x83'b'", "a\x83'b"},
    {"second byte line feed, not counted as a line",
     "local s = \"\x83\n\"\nreturn s, " + kLine, "\x83\n|2"},
    {"second byte carriage return", "return \"\x83\r\"", "\x83\r"},
    {"long string: second byte ] before ]]", "return [[\x81\x5D]]", "\x81\x5D"},
    {"long string level 1: ] after a lead byte is text", "return [=[\x81]=]]=]", "\x81]=]"},
    {"long string over lines keeps line numbers",
     "return [[\nA\x81]]\nB]], " + kLine, "A\x81]]\nB|3"},
    {"long string without such a ] is left as it is", "return [[\n\x83\x41]], " + kLine, "\x83\x41|2"},
    {"long comment closes at ]] whatever precedes it", "--[[\x81]] return 1", "1"},
    {"quote in a line comment starts no string", "-- \"\x83\nreturn 2", "2"},
    {"escapes of ASCII text unchanged", "return \"a\\\\b\\n\\65\"", "a\\b\nA"},
    {"lead byte before the end of the text", "return \"\x83", "error: test:1: unfinished string"},
    {"load of a string goes through the filter", "return load(\"return '\\131\" .. \"\\92'\")()",
     "\x83\x5C"},
    {"loadstring too", "return loadstring(\"return '\\131\\92'\")()", "\x83\x5C"},
    {"load with a reader splitting a character",
     "local p = {\"return '\\131\", \"\\92'\"} local i = 0 "
     "return load(function() i = i + 1 return p[i] end)()",
     "\x83\x5C"},
    // Precompiled chunks are not verified by Lua (a damaged one crashes it): text only.
    {"load of a precompiled chunk", "return load(string.dump(function() return 7 end))",
     "nil|attempt to load a binary chunk (mode is 't')"},
    {"load error is returned", "return load(\"return '\\131\")", "nil|[string \"return '\x83\"]:1: unfinished string"},
};

TEST(LuaSourceFilter, LiteralsReadAsDoubleByteText) {
  LuaTestState state(true);
  for (const FilterCase& c : kFilterCases) {
    std::string result = state.run(c.source);
    // rfind with position 0 tests for a prefix; errors and nil results carry text after the part
    // compared, so only the first c.expected.size() bytes of the result count, e.g. 22 for the
    // unfinished-string case.
    bool prefixOnly = c.expected.rfind("error: ", 0) == 0 || c.expected.rfind("nil|", 0) == 0;
    EXPECT_EQ(prefixOnly ? result.substr(0, c.expected.size()) : result, c.expected) << c.what;
  }
}

// No literal here needs rewriting: the quoted text's second byte is plain, the backslash second
// byte sits in a comment and the long string has no ], so filterLuaSource returns false and leaves
// its output string as it was.
TEST(LuaSourceFilter, TextWithoutSuchLiteralsIsNotCopied) {
  std::string out = "untouched";
  std::string source = "local s = '\x83\x41' -- \"\x83\x5C\nreturn [[\x83\x41]]";
  EXPECT_FALSE(filterLuaSource(source.data(), source.size(), out));
  EXPECT_EQ(out, "untouched");
}

class LuaFileLoading : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / ("lua_files_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "m.lua", std::ios::binary)
        << "#!/usr/bin/lua\nreturn '\x83\x5C', " << kLine << "\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(LuaFileLoading, LoadfileDofileAndRequireFilterTheirText) {
  LuaTestState state(true);
  std::string file = (dir_ / "m.lua").string();
  EXPECT_EQ(state.run("return dofile('" + file + "')"), "\x83\x5C|2");
  EXPECT_EQ(state.run("return loadfile('" + file + "')()"), "\x83\x5C|2");
  EXPECT_EQ(state.run("package.path = '" + dir_.string() + "/?.lua' return require('m')"), "\x83\x5C");
  // Only the first 19 characters are compared: "nil|cannot open " and the first three characters
  // of the path, since the rest of the message follows the path.
  EXPECT_EQ(state.run("return loadfile('" + file + ".none')").substr(0, 19), "nil|cannot open " + file.substr(0, 3));
}

}  // namespace
