/*
 * Tests the key-value parser, its view form, the quote-aware splitters and the trimming helpers
 * over Shift-JIS text. Each input is copied into a buffer with no terminator, so the code under
 * test has to keep to the length it is given. The double-byte cases check that a second byte which
 * looks like "=", ",", a quote or a line feed never acts as one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

using Pieces = std::vector<std::string>;

// The map starts with an entry "stale" that no case expects, so parseKeyValues has to clear the
// map before filling it.
KeyValueMap parse(const std::string& text) {
  std::vector<char> exact(text.begin(), text.end());  // no terminator to lean on
  KeyValueMap map;
  map["stale"] = {"x"};
  parseKeyValues(map, exact.data(), exact.size());
  return map;
}

// expected lists every key the map should hold together with its pieces; the size check makes
// extra keys fail as well.
struct KeyValueCase {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, Pieces>> expected;
};

TEST(KeyValue, Parse) {
  // A line is read only up to its "\n", so text that ends without one yields no entry. Quotes are
  // stripped only when they wrap the whole value; a quoted piece among others keeps them.
  const KeyValueCase cases[] = {
      {"plain list", "A = 1, 2 ,3\n", {{"A", {"1", "2", "3"}}}},
      {"quoted whole value", "Title = \"x, y\"\n", {{"Title", {"x, y"}}}},
      {"quoted first piece", "Name = \"a,b\",c\n", {{"Name", {"\"a,b\"", "c"}}}},
      {"last line without line feed", "K = v", {}},
      {"crlf", "K = v\r\n", {{"K", {"v"}}}},
      {"empty value", "K =\n", {{"K", {""}}}},
      {"empty key", "=5\n", {{"", {"5"}}}},
      {"later line replaces", "K=1,2\nK=3\n", {{"K", {"3"}}}},
      {"line without equals skipped", "junk\nK=1\n", {{"K", {"1"}}}},
      {"first equals ends the key", "K=a=b\n", {{"K", {"a=b"}}}},
      {"lone quote value", "K=\"\n", {{"K", {"\""}}}},
      {"empty quotes", "K=\"\"\n", {{"K", {""}}}},
      {"empty text", "", {}},
      {"blank lines", "\n\n \t\nK\t=\tv \n", {{"K", {"v"}}}},
      // 表 ends in 0x5C and ソ in 0x5C; "＝" (0x81 0x81) and a lead byte before "\n" are one character.
      {"double-byte key and value", "\x95\x5C=\x83\x5C,\x95\x5C\n", {{"\x95\x5C", {"\x83\x5C", "\x95\x5C"}}}},
      {"second byte is no equals", "\x81\x3D" "K=v\n", {{"\x81\x3DK", {"v"}}}},
      {"second byte is no line feed", "K=\x81\nL=1\n", {{"K", {"\x81\nL=1"}}}},
      {"second byte after a run is no equals", "Key\x81=x=1\n", {{"Key\x81=x", {"1"}}}},
      {"0x80 and 0xFF are one byte", "K\x80=\xFF\nL=\x80,\xFF\n", {{"K\x80", {"\xFF"}}, {"L", {"\x80", "\xFF"}}}},
  };
  // SCOPED_TRACE attaches the case name to any failure inside the loop body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyValueMap map = parse(c.text);
    EXPECT_EQ(map.size(), c.expected.size());
    for (const auto& [key, values] : c.expected) {
      auto it = map.find(key);
      ASSERT_NE(it, map.end()) << key;
      EXPECT_EQ(it->second, values);
    }
  }
}

// A 300-byte key and a 70000-byte value must not be cut, and the line after them must still parse.
TEST(KeyValue, LongKeysAndValuesAreReadWhole) {
  std::string key(300, 'k'), value(70000, 'v');
  KeyValueMap map = parse(key + "=" + value + "\nB=1\n");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[key], Pieces{value});
  EXPECT_EQ(map["B"], Pieces{"1"});
}

// The views point into the text they were read from; a second read empties the first.
TEST(KeyValue, ViewsPointIntoTheText) {
  const std::string text = "A = 1, \"x,y\"\nB=\"q\"\n";
  KeyValueViews lines;
  // The views from the first call point at a string literal. The second call must drop them, so
  // "Old" is gone.
  parseKeyValueViews(lines, "Old=1\n", 6);
  parseKeyValueViews(lines, text.data(), text.size());
  EXPECT_TRUE(valuesOf(lines, "Old").empty());
  const auto a = valuesOf(lines, "A");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1], "\"x,y\"");
  // Pieces are views, so they are compared by address. The quoted piece starts at the first quote
  // in text, and B's value, with its quotes stripped, starts at "q".
  EXPECT_EQ(a[1].data(), text.data() + text.find('"'));
  ASSERT_EQ(valuesOf(lines, "B").size(), 1u);
  EXPECT_EQ(valuesOf(lines, "B")[0].data(), text.data() + text.find('q'));
}

// Plain runs are passed over many bytes at a time: a character that stops the scan is
// found wherever it falls in the run.
TEST(KeyValue, StopsAnywhereInALongRun) {
  // k runs from 0 to 40, so the byte that stops the scan falls at every offset inside and past a
  // multi-byte stride.
  for (size_t k = 0; k <= 40; ++k) {
    SCOPED_TRACE(k);
    const std::string run(k, 'a');
    // 0x95 0x2C is one character whose second byte is a comma.
    EXPECT_EQ(splitQuoted((run + "\x95,b,c").data(), k + 5, ','), (Pieces{run + "\x95,b", "c"}));
    const std::string quoted = run + "'x,y'" + run + ",z";
    // Inside single quotes the comma is no delimiter, so only the final comma splits.
    EXPECT_EQ(splitQuoted(quoted.data(), quoted.size(), ','), (Pieces{quoted.substr(0, quoted.size() - 2), "z"}));
    const std::string comment = run + "/x;y:z";
    // splitQuotedToComment stops at ";" outside quotes and drops everything after it.
    EXPECT_EQ(splitQuotedToComment(comment.data(), comment.size(), ':'), (Pieces{run + "/x"}));
    // Each "\x81" lead byte swallows the next byte, an "=" or "\n". The first "=" after "K"
    // therefore belongs to the key, and the line feed after "v" belongs to the value. The trailing
    // comma gives an empty last piece.
    const std::string lines = "K" + run + "\x81==v" + run + "\x81\nL=1\n" + run + "M=" + run + ",\n";
    KeyValueMap map = parse(lines);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["K" + run + "\x81="], (Pieces{"v" + run + "\x81\nL=1"}));
    EXPECT_EQ(map[run + "M"], (Pieces{run, ""}));
  }
}

// quoted and toComment are the expected results of splitQuoted and splitQuotedToComment for the
// same text and delimiter.
struct SplitCase {
  std::string text;
  char delimiter;
  Pieces quoted, toComment;
};

TEST(KeyValue, SplitQuoted) {
  // Pieces are trimmed of spaces, and a trailing delimiter yields an empty piece. In the comment
  // form ";" and "//" end the text outside quotes, but a single "/" does not.
  const SplitCase cases[] = {
      {"", ',', {}, {}},
      {"a, \"b,c\", d", ',', {"a", "\"b,c\"", "d"}, {"a", "\"b,c\"", "d"}},
      {"a\"b, c", ',', {"a\"b", "c"}, {"a\"b", "c"}},  // a lone quote is ordinary
      {"'x,y',z", ',', {"'x,y'", "z"}, {"'x,y'", "z"}},
      {"'a\"b',\"c'd\"", ',', {"'a\"b'", "\"c'd\""}, {"'a\"b'", "\"c'd\""}},
      {" a , , b ,", ',', {"a", "", "b", ""}, {"a", "", "b", ""}},
      {"print \"a;b\"; comment", ':', {"print \"a;b\"; comment"}, {"print \"a;b\""}},
      {"x:y // z:w", ':', {"x", "y // z", "w"}, {"x", "y"}},
      {"x/y:z", ':', {"x/y", "z"}, {"x/y", "z"}},
      {";all", ':', {";all"}, {""}},
      // 表 (0x95 0x5C) and 0x81 0x22 hold separator-like second bytes.
      {"\x95\x5C,\x81\x22,b", ',', {"\x95\x5C", "\x81\x22", "b"}, {"\x95\x5C", "\x81\x22", "b"}},
      {"\"\x95\x5C\",\x81,", ',', {"\"\x95\x5C\"", "\x81,"}, {"\"\x95\x5C\"", "\x81,"}},
      {"\"\x81\"\"", ',', {"\"\x81\"\""}, {"\"\x81\"\""}},  // the quote after a lead byte is no closer
      {"'abc\x81'def',g", ',', {"'abc\x81'def'", "g"}, {"'abc\x81'def'", "g"}},
      {"a\xFF,b\x80;c,\x9F", ',', {"a\xFF", "b\x80;c", "\x9F"}, {"a\xFF", "b\x80"}},
      {"long plain run,\x95\x5C\x95,x", ',', {"long plain run", "\x95\x5C\x95,x"},
       {"long plain run", "\x95\x5C\x95,x"}},
  };
  // PrintToString shows the raw bytes readably in failure messages.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::vector<char> exact(c.text.begin(), c.text.end());
    EXPECT_EQ(splitQuoted(exact.data(), exact.size(), c.delimiter), c.quoted);
    EXPECT_EQ(splitQuotedToComment(exact.data(), exact.size(), c.delimiter), c.toComment);
  }
}

TEST(KeyValue, Trimming) {
  const char* text = " \t ab c\r\n";
  size_t n = 0;
  // trimRange takes a start index and an inclusive last index, so 0..8 covers all nine bytes. The
  // returned pointer and n mark what remains after spaces, tabs, CR and LF are dropped at both
  // ends.
  const char* p = trimRange(text, 0, 8, &n);
  EXPECT_EQ(std::string(p, n), "ab c");
  p = trimRange(text, 0, 2, &n);
  EXPECT_EQ(n, 0u);
  p = trimRange(text, 4, 3, &n);  // empty range
  EXPECT_EQ(n, 0u);

  EXPECT_STREQ(trimCopy(text, 0, 8, &n), "ab c");
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(trimCopy(text, 3, 4, &n), "ab");

  // Longer kept parts are cut at 255 bytes, never inside a double-byte character.
  std::string longText = "x";
  for (int i = 0; i < 200; ++i) longText += "\x95\x5C";
  // "x" plus 200 pairs is 401 bytes. 255 bytes is "x" plus exactly 127 pairs, so the cut falls
  // between characters.
  const char* copy = trimCopy(longText.c_str(), 0, int(longText.size()) - 1, &n);
  EXPECT_EQ(n, 255u);
  EXPECT_EQ(std::strlen(copy), 255u);
  EXPECT_EQ(std::string(copy), longText.substr(0, 255));
  // With "xx" in front, byte 255 would be a lone lead byte, so the copy stops at 254: two bytes
  // plus 126 pairs.
  std::string evenText = "xx" + longText.substr(1);
  copy = trimCopy(evenText.c_str(), 0, int(evenText.size()) - 1, &n);
  EXPECT_EQ(n, 254u);

  // trimInPlace returns a pointer into the buffer it was given; an all-blank buffer gives an empty
  // string.
  char inPlace[] = "\n  key \t\r\n";
  EXPECT_STREQ(trimInPlace(inPlace), "key");
  char blanks[] = " \t";
  EXPECT_STREQ(trimInPlace(blanks), "");
}

}  // namespace
