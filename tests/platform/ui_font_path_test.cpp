// The menu font's file remembered between runs: stored at the first lookup, read back
// while its stamp holds, asked of fontconfig again once it is stale or the file is gone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/font_lookup.h"
#include "platform/ui_font_path.h"

namespace {

class UiFontPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id so concurrent test processes never share one, and
    // remove_all first clears anything a killed earlier run with the same id left behind.
    root = std::filesystem::temp_directory_path() / ("engine_ui_font_path_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data");
    // Both XDG variables are pointed inside root before any lookup, so the cache entry that
    // entry() names and the user font folder that the stamp test creates are private to this test.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    // systemFont is fontconfig's own answer; every case below that must consult fontconfig expects
    // exactly this value back.
    systemFont = fontUiFile();
    if (systemFont.empty()) GTEST_SKIP() << "no Japanese sans-serif font installed";
  }
  void TearDown() override {
    fontLookupShutdown();  // the lookups leave fontconfig's caches behind
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root);
  }
  // The entry path the code under test is expected to use; the tests read it back and also forge
  // it.
  std::filesystem::path entry() const { return root / "cache" / "amberlight-engine" / "fonts" / "ui-font"; }
  // Returns the entry's whole text, or an empty string when the file does not exist.
  std::string stored() const {
    std::ifstream in(entry());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Forges an entry in the stored layout: the header line, then the stamp, then the path, each
  // ending in a line feed; trunc replaces whatever the previous case wrote.
  void store(const std::string& stamp, const std::string& path) const {
    std::filesystem::create_directories(entry().parent_path());
    std::ofstream(entry(), std::ios::trunc) << "engine-ui-font 1\n" << stamp << '\n' << path << '\n';
  }
  std::filesystem::path root;
  std::string systemFont;
};

TEST_F(UiFontPath, FirstLookupStoresFontconfigsAnswerWithItsStamp) {
  EXPECT_EQ(uiFontPath(), systemFont);
  EXPECT_EQ(stored(), "engine-ui-font 1\n" + fontSetupStamp(systemFont) + '\n' + systemFont + '\n');
}

TEST_F(UiFontPath, CurrentEntryIsUsedAsItIsAndStaleOrMissingOnesAreReplaced) {
  // A real file that fontconfig never returned, so getting this path back proves the stored entry
  // was used as it is.
  const std::string other = (root / "other.ttf").string();
  std::ofstream(other) << "not asked of fontconfig";
  struct Case {
    const char* what;
    std::string stamp, path, expected;
  } cases[] = {
      {"current stamp: no fontconfig", fontSetupStamp(other), other, other},
      {"stale stamp", fontSetupStamp(other) + "x", other, systemFont},
      {"the file is gone", fontSetupStamp(other + ".gone"), other + ".gone", systemFont},
      {"no path", fontSetupStamp(""), "", systemFont},
  };
  for (const Case& c : cases) {
    store(c.stamp, c.path);
    EXPECT_EQ(uiFontPath(), c.expected) << c.what;
    // Only the cases that fell back to fontconfig are checked for a rewritten entry holding
    // systemFont with that font's own stamp.
    if (c.expected == systemFont) {
      EXPECT_EQ(stored(), "engine-ui-font 1\n" + fontSetupStamp(systemFont) + '\n' + systemFont + '\n') << c.what;
    }
  }
}

// A font folder that appears (fonts installed for the user), or a font file replaced,
// changes the stamp.
TEST_F(UiFontPath, StampFollowsFontFoldersAndTheFile) {
  const std::string file = (root / "font.ttf").string();
  std::ofstream(file) << "one";
  // Two stamps of an unchanged setup must agree, or every later run would count as stale.
  const std::string before = fontSetupStamp(file);
  EXPECT_EQ(fontSetupStamp(file), before);
  // A fonts folder appearing under XDG_DATA_HOME must change the stamp even though the font file
  // itself is untouched.
  std::filesystem::create_directories(root / "data" / "fonts");
  const std::string withFolder = fontSetupStamp(file);
  EXPECT_NE(withFolder, before);
  // The file is recreated with different content and a different length, so the stamp must notice
  // the file, not only its name.
  std::filesystem::remove(file);
  std::ofstream(file) << "two, longer";
  EXPECT_NE(fontSetupStamp(file), withFolder);
}

}  // namespace
