// docs/commands.md against the command table: every registered command has one line there,
// and nothing else does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/startup.h"
#include "script/commands/builtin_commands.h"
#include "script/host/command_table.h"

namespace {

// The command each reference line ("- `name arguments` → ...") documents, with its count.
std::map<std::string, int> documentedCommands(std::ifstream& in) {
  // A count per name, not a set, so a command documented twice shows up as 2 and fails the check
  // below just as a missing one does.
  std::map<std::string, int> names;
  for (std::string line; std::getline(in, line);) {
    // Only lines that begin with "- `" are reference lines; rfind from position 0 tests that
    // prefix without searching the rest of the line.
    if (line.rfind("- `", 0) != 0) continue;
    // The name runs from byte 3 up to the first space or backtick: "- `copyFile a, b` → ..." gives
    // "copyFile". A line with neither after the prefix adds no entry.
    const size_t end = line.find_first_of(" `", 3);
    if (end != std::string::npos) ++names[line.substr(3, end - 3)];
  }
  return names;
}

TEST(CommandReference, ListsEveryCommandOnce) {
  const char* source = std::getenv("ENGINE_SOURCE_DIR");
  // The docs are read from the source tree, so without its path the test is skipped rather than
  // failed.
  if (!source) GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
  std::ifstream in(std::string(source) + "/docs/commands.md");
  ASSERT_TRUE(in.good());
  const std::map<std::string, int> documented = documentedCommands(in);

  std::set<std::string> registered;
  for (auto list : {builtinCommands(), engineCommandList()})
    for (const CommandEntry& entry : list) registered.insert(entry.name);
  // A floor on the size makes the test fail when the lists come back nearly empty, where the
  // checks below would have little to compare.
  ASSERT_GT(registered.size(), 300u);

  // A registered name absent from the docs reads as count 0, so a missing line and a repeated line
  // both fail with the name.
  for (const std::string& name : registered)
    EXPECT_EQ(documented.count(name) ? documented.at(name) : 0, 1) << name << " in docs/commands.md";
  for (const auto& [name, count] : documented)
    EXPECT_TRUE(registered.count(name)) << name << " is documented but is no command";
}

}  // namespace
