// The command map, its registration lists and a command run from an argument text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fstream>
#include <string>

#include <boost/unordered/unordered_flat_set.hpp>

#include "runtime/crc.h"
#include "script/commands/builtin_commands.h"
#include "script/host/command_table.h"
#include "script/core/variables.h"

namespace {

// A body written once against the accessor table: two inputs, a sum and a text.
void cmd_testSum(void* vm) {
  setCommandName("testSum");
  // The body goes on only when countArgsWith2 reports four arguments. Any other count returns
  // before a result is written, which the second call in CommandRunsFromArgumentText checks.
  if (g_scriptHost.countArgsWith2(vm) != 4) return;
  // Arguments are read by 1-based position. For "1 + 2, 3.7" the test expects 6, so getArgInt
  // yields 3 for each input.
  int32_t sum = g_scriptHost.getArgInt(vm, 1) + g_scriptHost.getArgInt(vm, 2);
  // Results are written to positions 3 and 4, the output variables, each followed by appendResult.
  g_scriptHost.returnInt(vm, 3, sum);
  g_scriptHost.appendResult(vm);
  // Number arguments give empty text here, so joining the two inputs yields just "/".
  std::string text = std::string(g_scriptHost.getArgString(vm, 1)) + "/" + g_scriptHost.getArgString(vm, 2);
  g_scriptHost.returnString(vm, 4, text.c_str());
  g_scriptHost.appendResult(vm);
}

void cmd_testOther(void*) { setCommandName("testOther"); }

// The second count shows up as luaResults (2) in EntryShapes.
constexpr CommandEntry kSum = command<cmd_testSum>("testSum", 2, 1);

TEST(CommandTableTest, CommandRunsFromArgumentText) {
  *declareIntVariable("sum") = 0;
  *declareStringVariable("text") = "";
  CommandMap map;
  registerCommand(map, kSum.name, kSum.handler);
  // Map keys are the CRC-32 of the name, so a lookup hashes the name first.
  auto it = map.find(crc32_hash("testSum"));
  ASSERT_NE(it, map.end());
  const char text[] = "1 + 2, 3.7, %sum, $text";
  it->second(text, static_cast<int>(strlen(text)));
  EXPECT_STREQ(currentCommandName, "testSum");
  EXPECT_EQ(g_intVariables.find("sum")->second, 6);
  EXPECT_EQ(g_stringVariables.find("text")->second, "/");  // numbers have no text
  // A wrong count delivers nothing.
  it->second("1, %sum", 7);
  EXPECT_EQ(g_intVariables.find("sum")->second, 6);
  // The variables are global, so clearing them keeps sum and text out of later tests.
  clearScriptVariables();
}

TEST(CommandTableTest, LaterRegistrationWins) {
  CommandMap map;
  registerCommand(map, "same", &ownScriptEntry<cmd_testSum>);
  // Both names hash to one key, and the second handler replaces the first. The size of 1 and the
  // name testOther below show this.
  registerCommand(map, "same", &ownScriptEntry<cmd_testOther>);
  ASSERT_EQ(map.size(), 1u);
  // operator[] finds the existing key and calls the handler with empty argument text, which
  // cmd_testOther ignores.
  map[crc32_hash("same")]("", 0);
  EXPECT_STREQ(currentCommandName, "testOther");
}

TEST(CommandTableTest, EntryShapes) {
  EXPECT_EQ(kSum.body, &cmd_testSum);
  EXPECT_EQ(kSum.luaResults, 2);
  EXPECT_FALSE(kSum.ownScriptOnly);
  constexpr CommandEntry own = ownScriptCommand<cmd_testOther>("testOther");
  EXPECT_TRUE(own.ownScriptOnly);
  EXPECT_EQ(own.body, &cmd_testOther);
}

TEST(CommandTableTest, RegisteredListsAreInTheMap) {
  CommandMap map;
  registerCommands(map);
  boost::unordered_flat_set<uint32_t> keys;
  for (auto list : {builtinCommands(), engineCommands()}) {
    for (const CommandEntry& entry : list) {
      ASSERT_NE(entry.name, nullptr);
      ASSERT_NE(entry.handler, nullptr) << entry.name;
      // insert returns false for a key already seen. Two names sharing a CRC-32, or one name in
      // both lists, are reported by name.
      EXPECT_TRUE(keys.insert(crc32_hash(entry.name)).second) << entry.name << " collides";
      EXPECT_EQ(map[crc32_hash(entry.name)], entry.handler) << entry.name;
    }
  }
  // An engine command needs a body for Lua unless it is marked own-script only.
  for (const CommandEntry& entry : engineCommands())
    EXPECT_TRUE(entry.body || entry.ownScriptOnly) << entry.name << " has no body for Lua";
  // Equal sizes mean each listed name landed under its own key and the map holds nothing else.
  EXPECT_EQ(map.size(), keys.size());
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The command name of one registry line: "    // name (N)" for a command not built yet, or
// "    helper<body>(\"name\", ...)" / "    Entry{\"name\", ...}" for a registered one.
std::string registryLineName(const std::string& line) {
  // Registry lines are indented exactly four spaces. A fifth space marks deeper text and is
  // skipped, and size 5 or more makes line[4] readable.
  if (line.rfind("    ", 0) != 0 || line.size() < 5 || line[4] == ' ') return {};
  size_t i = 4;
  // A commented-out command: "    // fadeIn (2)" gives "fadeIn", the word bytes right after "// ".
  if (line.compare(i, 3, "// ") == 0) {
    size_t end = i + 3;
    while (end < line.size() && isWordChar(line[end])) ++end;
    return line.substr(i + 3, end - i - 3);
  }
  size_t start = i;
  while (i < line.size() && isWordChar(line[i])) ++i;
  if (i == start) return {};
  // A template argument list such as "<cmd_a>" is passed over up to its '>'.
  if (i < line.size() && line[i] == '<') {
    size_t close = line.find('>', i);
    if (close == std::string::npos) return {};
    i = close + 1;
  }
  // The call must open with '(' or '{' directly followed by the quoted name. "
  // command<cmd_a>(\"a\", 2, 1)" gives "a", while "    x = 1" gives nothing.
  if (i + 1 >= line.size() || (line[i] != '(' && line[i] != '{') || line[i + 1] != '"') return {};
  size_t end = i + 2;
  while (end < line.size() && isWordChar(line[end])) ++end;
  // A name must end at its closing quote. A non-word byte before it rejects the line.
  if (end >= line.size() || line[end] != '"') return {};
  return line.substr(i + 2, end - i - 2);
}

// Every name of the registration lists, built or still commented out, has its own
// CRC-32 key (two names sharing one would share a map entry).
TEST(CommandTableTest, AllCommandNamesHaveDistinctKeys) {
  const char* source = getenv("ENGINE_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
  boost::unordered_flat_set<uint32_t> keys;
  int names = 0;
  for (const char* list : {"/script/commands/builtin_commands.cpp", "/app/command_registry.cpp"}) {
    std::ifstream in(std::string(source) + list);
    ASSERT_TRUE(in.good()) << list;
    for (std::string line; std::getline(in, line);) {
      std::string name = registryLineName(line);
      if (name.empty()) continue;
      ++names;
      EXPECT_TRUE(keys.insert(crc32_hash(name.c_str())).second) << name;
    }
  }
  // The expected total of 382 names across both lists fails the test when a registry line is added
  // or dropped. It also fails when a line shape is no longer recognised by registryLineName.
  EXPECT_EQ(names, 71 + 311);
}

TEST(CommandTableTest, CommandNameIsCut) {
  std::string longName(300, 'n');
  setCommandName(longName.c_str());
  // Of a 300-byte name, only the first 127 bytes are kept.
  EXPECT_EQ(strlen(currentCommandName), 127u);
  setCommandName("");
  EXPECT_STREQ(currentCommandName, "");
}

}  // namespace
