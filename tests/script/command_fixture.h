// Helpers of the tests that run commands in-process through the command table.
//
//   runCommand("copyFile", "'a.txt', 'b.txt', %r");   // the own-script entry, as the line loop calls it
//   class MyTest : public WorkingFolderTest { ... };   // a scratch folder as the working directory
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/startup.h"
#include "runtime/crc.h"
#include "script/commands/builtin_commands.h"
#include "script/host/command_table.h"
#include "script/core/variables.h"
#include "file_size_limit.h"

// Fills the command map as start-up does: the built-in commands and the engine's own.
// Every test that needs the map fills it through here, so that whichever test runs
// first, the map holds the whole table.
inline void registerAllCommands() {
  installScriptHooks();  // the hand-over to the language hosts, as start-up fills it
  if (!g_commandMap.empty()) return;
  installEngineHooks();  // the engine command list, as start-up hands it over
  registerCommands(g_commandMap);
}

// Runs the own-script entry of command `name` with the argument text `args`.
inline void runCommand(const char* name, const std::string& args) {
  registerAllCommands();
  auto it = g_commandMap.find(crc32_hash(name));
  ASSERT_NE(it, g_commandMap.end()) << name;
  it->second(args.data(), static_cast<int>(args.size()));
}

inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes bytes to path, making its folders.
inline void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh folder under the test temp folder is the working directory while a test runs;
// afterwards the script variables are cleared, the old directory is back and the folder gone.
class WorkingFolderTest : public testing::Test {
 protected:
  explicit WorkingFolderTest(const std::string& name)
      : folder_(std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(getpid()))) {}
  void SetUp() override {
    before_ = std::filesystem::current_path();
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    clearScriptVariables();
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(folder_);
  }
  // Reports land in the folder's "Information.txt"; returns them and starts afresh.
  std::string takeReports() {
    std::string text = readAll("Information.txt");
    std::filesystem::remove("Information.txt");
    return text;
  }
  std::filesystem::path before_, folder_;
};
