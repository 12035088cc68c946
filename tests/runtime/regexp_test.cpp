// The engine's regular-expression layer: loading the plug-in by the loader rules and
// the wrappers' handling of empty input, no match and padding.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "runtime/regexp.h"

namespace {

namespace fs = std::filesystem;

// The plug-in built with the engine, found under ENGINE_BUILD_DIR or else under the current
// folder.
fs::path builtPlugin() {
  const char* dir = std::getenv("ENGINE_BUILD_DIR");
  return fs::path(dir ? dir : ".") / "plugin" / "bregexp.so";
}

// Loads the plug-in into g_regexpDll from the build folder (the tests run there).
class RegexpWrapperTest : public testing::Test {
 protected:
  void SetUp() override {
    // The plug-in is loaded only once: later tests reuse the global g_regexpDll, which is never
    // released here.
    if (!isRegexpLoaded()) {
      std::string path = builtPlugin().string();
      ASSERT_EQ(loadRegexpDll(g_regexpDll, path.c_str()), 1);
    }
  }
};

TEST(PluginLoaderTest, FindsTheLibraryByTheLoaderRules) {
  // A per-process folder with a plugin/ link to the built library; the test changes into it
  // because the loader resolves relative paths from the current folder.
  fs::path game = fs::path(testing::TempDir()) / ("regexp_loader_" + std::to_string(getpid()));
  fs::create_directories(game / "plugin");
  fs::create_symlink(builtPlugin(), game / "plugin" / "bregexp.so");
  fs::path before = fs::current_path();
  fs::current_path(game);
  // ".dll" is also tried as ".so", and "plugin/" is searched after the path as given.
  for (const char* path : {"bregexp.dll", "plugin/bregexp.dll", "plugin\\bregexp.dll", "bregexp.so"}) {
    void* h = openPluginLibrary(path);
    EXPECT_NE(h, nullptr) << path;
    EXPECT_NE(findLibrarySymbol(h, "BSubst"), nullptr) << path;
    EXPECT_EQ(closeDynamicLibrary(h), 1);
  }
  // Only plugin/ is searched, so plugin64/ fails, as do an empty path and an absolute path that
  // does not exist.
  for (const char* path : {"plugin64/bregexp.dll", "missing.dll", "", "/nonexistent/bregexp.dll"})
    EXPECT_EQ(openPluginLibrary(path), nullptr) << path;
  // A bare name never reaches the system's library folders.
  EXPECT_EQ(openDynamicLibrary("libc.so.6"), nullptr);
  DllHolder holder = {nullptr};
  // A failed load returns 0 and leaves the holder's module null.
  EXPECT_EQ(loadRegexpDll(holder, "plugin64/bregexp.dll"), 0);
  EXPECT_EQ(holder.module, nullptr);
  EXPECT_EQ(loadRegexpDll(holder, "plugin/bregexp.dll"), 1);
  void* first = holder.module;
  EXPECT_EQ(loadRegexpDll(holder, "missing.dll"), 1);  // already loaded: nothing to do
  EXPECT_EQ(holder.module, first);
  // releaseDll closes the library and nulls the module.
  releaseDll(holder);
  EXPECT_EQ(holder.module, nullptr);
  // The current folder is restored before the game folder is removed.
  fs::current_path(before);
  fs::remove_all(game);
}

TEST_F(RegexpWrapperTest, MatchGivesPositionLengthAndText) {
  int position = -5;
  std::string match = "old";
  // Returns the match length, 2, and writes the position, 1 (counted from 0), and the matched
  // text; both outputs may be null.
  EXPECT_EQ(matchRegexp(g_regexpDll, "abcd", "/bc/", &position, &match), 2);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(match, "bc");
  EXPECT_EQ(matchRegexp(g_regexpDll, "abcd", "/bc/", nullptr, nullptr), 2);
}

TEST_F(RegexpWrapperTest, NoMatchEmptyInputAndBadExpressionLeaveOutputsAlone) {
  struct Case {
    const char* text;
    const char* expression;
  } cases[] = {{"", "/a/"}, {"abc", ""}, {"abc", "/x/"}, {"abc", "/(/"}, {"abc", "s/a/b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    int position = -5;
    std::string match = "old";
    EXPECT_EQ(matchRegexp(g_regexpDll, c.text, c.expression, &position, &match), 0);
    EXPECT_EQ(position, -5);
    EXPECT_EQ(match, "old");
    std::string text = c.text;
    EXPECT_EQ(replaceRegexp(g_regexpDll, text, c.expression), 0);
    EXPECT_EQ(text, c.text);
    // The copying form returns its input unchanged when nothing is replaced.
    EXPECT_EQ(replaceRegexpCopy(g_regexpDll, c.text, c.expression), c.text);
    EXPECT_EQ(transRegexp(g_regexpDll, text, c.expression), 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(countRegexp(g_regexpDll, c.text, c.expression), 0);
  }
}

TEST_F(RegexpWrapperTest, ReplaceCountAndTranslate) {
  std::string text = "a-b-c";
  // countRegexp reports how many substitutions would be made without changing the text.
  EXPECT_EQ(countRegexp(g_regexpDll, text, "s/-/+/g"), 2);
  EXPECT_EQ(text, "a-b-c");
  EXPECT_EQ(replaceRegexpCopy(g_regexpDll, text, "s/-/+/g"), "a+b+c");
  // $1 is the captured letter, so each letter before a dash is doubled and the dash dropped: a-b-c
  // becomes aabbc, with 2 replacements.
  EXPECT_EQ(replaceRegexp(g_regexpDll, text, "s/(\\w)-/$1$1/g"), 2);
  EXPECT_EQ(text, "aabbc");
  // tr returns the number of characters translated, here all 5.
  EXPECT_EQ(transRegexp(g_regexpDll, text, "tr/a-c/A-C/"), 5);
  EXPECT_EQ(text, "AABBC");
  // A substitution that empties the text.
  EXPECT_EQ(replaceRegexp(g_regexpDll, text, "s/.//g"), 5);
  EXPECT_EQ(text, "");
  // The text may hold zero bytes.
  std::string bytes("a\0b", 3);
  // The length comes from the string, not from a terminator, so the byte after the zero is still
  // searched.
  EXPECT_EQ(replaceRegexp(g_regexpDll, bytes, "s/b/c/"), 1);
  EXPECT_EQ(bytes, std::string("a\0c", 3));
}

TEST_F(RegexpWrapperTest, SplitPadsToTheMinimumCount) {
  // The vector is seeded with stale content to show that each call replaces it.
  std::vector<std::string> pieces = {"stale"};
  using V = std::vector<std::string>;
  // Pieces are padded with empty strings up to the minimum count, so one piece with a minimum of 3
  // gives two empty ones; more pieces than the minimum are kept as they are.
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, "abc", "/,/", 3), (V{"abc", "", ""}));
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, "a,b", "/,/", 1), (V{"a", "b"}));
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, "", "/,/", 1), (V{""}));
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, "abc", "", 2), (V{"abc", ""}));
  // An empty result is not padded: a text made only of separators and a bad expression both give
  // no pieces.
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, ",,", "/,/", 1), V{});  // splits into nothing
  EXPECT_EQ(splitRegexp(g_regexpDll, pieces, "abc", "/(/", 1), V{});
}

TEST_F(RegexpWrapperTest, EscapedLineFeedsOnlyOnceLoaded) {
  const std::string hyo = "\x95\x5C";  // a double-byte character whose second byte is "\\"
  std::string text = "a\\nb" + hyo + "n";
  DllHolder saved = g_regexpDll;
  // Nulling the module makes the plug-in count as not loaded, so the text is left alone and 0 is
  // returned.
  g_regexpDll.module = nullptr;
  EXPECT_EQ(replaceEscapedLineFeeds(text), 0);
  EXPECT_EQ(text, "a\\nb" + hyo + "n");
  g_regexpDll = saved;
  // Once the plug-in is loaded, the backslash-n pair becomes a line feed, while the backslash that
  // is the second byte of the double-byte character is not taken as an escape.
  EXPECT_EQ(replaceEscapedLineFeeds(text), 1);
  EXPECT_EQ(text, "a\nb" + hyo + "n");
  EXPECT_EQ(std::string(kPrintLineFeedExpression).size(), 12u);
}

}  // namespace
