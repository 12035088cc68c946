// Path texts: splitting, separators and double-byte second bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/paths.h"

namespace {

// "表" in Shift-JIS: its second byte is a backslash.
const std::string kHyou = "\x95\x5C";

struct PathSplitCase {
  std::string path, sep, folder, base, ext;
};

TEST(SplitPath, Parts) {
  const PathSplitCase cases[] = {
      {"a/b\\c.txt", "/", "a/b/", "c", ".txt"},
      {"c.txt", "/", "", "c", ".txt"},
      {"dir/", "/", "", "dir", ""},
      {"dir/", "\\", "", "dir/", ""},  // the final byte is dropped only when it is the separator
      {".profile", "/", "", ".profile", ""},
      {"x/.profile", "/", "x/", "", ".profile"},
      {"a.b/c", "/", "a.b/", "c", ""},  // a dot in a folder is not the extension
      {"a//b.png", "/", "a/", "b", ".png"},  // separator runs collapse
      {"//b.png", "/", "//", "b", ".png"},    // ... except after a leading separator
      {"x.", "/", "", "x.", ""},              // the final byte is not scanned
      {kHyou + "/a" + kHyou + ".txt", "\\", kHyou + "\\", "a" + kHyou, ".txt"},
      {"d" + kHyou, "/", "", "d" + kHyou, ""},  // a second byte 0x5C is no separator
  };
  for (const PathSplitCase& c : cases) {
    PathParts parts;
    parts.baseName = "stale";
    ASSERT_EQ(splitPath(parts, c.path, 0, c.sep), 1) << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.baseName, c.base) << c.path;
    EXPECT_EQ(parts.extension, c.ext) << c.path;
    EXPECT_EQ(parts.fileName, c.base + c.ext) << c.path;
  }
}

TEST(SplitPath, EmptyAndMissing) {
  PathParts parts;
  EXPECT_EQ(splitPath(parts, "", 0, "/"), 0);
  EXPECT_EQ(splitPath(parts, "no/such/file/anywhere.txt", 1, "/"), 0);
}

TEST(Separators, ConvertAndFind) {
  std::string p = "a\\b/" + kHyou + "\\c";
  std::string expected = "a/b/" + kHyou + "/c";
  EXPECT_STREQ(toForwardSlashes(p.data()), expected.c_str());
  std::string back = "a\\b\\" + kHyou + "\\c";
  EXPECT_STREQ(toBackslashes(p.data()), back.c_str());

  EXPECT_EQ(hasWildcard("a*.png"), 1);
  EXPECT_EQ(hasWildcard("a?.png"), 1);
  EXPECT_EQ(hasWildcard("a.png"), 0);
  EXPECT_EQ(prefersSlash("abc"), 1);
  EXPECT_EQ(prefersSlash("a/b\\c"), 1);
  EXPECT_EQ(prefersSlash("a\\b\\c/d"), 0);
  EXPECT_EQ(prefersSlash(("a/" + kHyou + kHyou).c_str()), 1);  // second bytes are not counted

  EXPECT_EQ(findLastSeparator("a/b/c"), 3);
  EXPECT_EQ(findLastSeparator("a/b/"), 1);  // the final byte does not count
  EXPECT_EQ(findLastSeparator("abc"), 0);
  EXPECT_EQ(findLastSeparator(("a" + kHyou).c_str()), 0);
  EXPECT_EQ(findFinalSeparator("a/b/"), 3);
  EXPECT_EQ(findFinalSeparator("a/b"), 0);
  EXPECT_EQ(findFinalSeparator(("a" + kHyou).c_str()), 0);
}

TEST(Separators, StripFileName) {
  char path[64] = "C:\\Games\\X\\game.exe";
  EXPECT_EQ(stripFileName(path), 1);
  EXPECT_STREQ(path, "C:\\Games\\X\\");
  char none[16] = "game.exe";
  EXPECT_EQ(stripFileName(none), 0);
  EXPECT_STREQ(none, "game.exe");
  std::string dbcs = "a" + kHyou;
  std::vector<char> buf(dbcs.begin(), dbcs.end());
  buf.push_back(0);
  EXPECT_EQ(stripFileName(buf.data()), 0);
}

TEST(MakeFullPath, DriveAndRoot) {
  std::string out;
  makeFullPath(out, "C:/x.png", "D:/game/");
  EXPECT_EQ(out, "C:/x.png");
  makeFullPath(out, "x.png", "D:/game/");
  EXPECT_EQ(out, "D:/game/x.png");
  makeFullPath(out, "/tmp/x.png", "D:/game/");  // a leading separator is absolute here
  EXPECT_EQ(out, "/tmp/x.png");
  char buffer[256];
  makeFullPath(buffer, "x.png", "");
  EXPECT_STREQ(buffer, "x.png");
}

// A command finds the spelling of the names it converted itself, not of another command's:
// a command run inside it (a Lua call inside loadLua) has names of its own, and when it is
// done the outer command's are its own again. A held name comes first.
TEST(WrittenNames, EachCommandFindsItsOwnSpellings) {
  const unsigned outside = startCommandNames();
  char outer[] = "img\\a.png";
  scriptPathToSlashes(outer);
  EXPECT_EQ(nameAsWritten("img/a.png"), "img\\a.png");
  const unsigned firstCommand = startCommandNames();
  EXPECT_EQ(nameAsWritten("img/a.png"), "img/a.png");
  char inner[] = "img\\b.png";
  scriptPathToSlashes(inner);
  EXPECT_EQ(nameAsWritten("img/b.png"), "img\\b.png");
  endCommandNames(firstCommand);
  EXPECT_EQ(nameAsWritten("img/a.png"), "img\\a.png");
  EXPECT_EQ(nameAsWritten("img/b.png"), "img/b.png");
  const std::string none = holdNameAsWritten("img/a.png");
  EXPECT_EQ(nameAsWritten("img/a.png"), "img/a.png");
  holdNameAsWritten(none);
  EXPECT_EQ(nameAsWritten("img/a.png"), "img\\a.png");
  endCommandNames(outside);
}

}  // namespace
