// The regular-expression plug-in through its five entry points, loaded as the engine
// loads it. Texts are written in UTF-8 here and handed to the plug-in as Shift-JIS.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "plugins/bregexp/bregexp.h"

namespace {

// Converts UTF-8 to CP932 with iconv; ASCII passes through unchanged, so only the Japanese
// characters in an expression or text change. The buffer of twice the input plus four is enough
// because a CP932 character is at most two bytes and its UTF-8 form is at least one; for example
// "表" takes three UTF-8 bytes and becomes two.
std::string sj(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // Shrinks the string to the bytes iconv actually wrote.
  out.resize(out.size() - outLeft);
  return out;
}

// The loaded module and its five entry points, looked up by their exported names.
struct Plugin {
  void* module = nullptr;
  BMatchFn match = nullptr;
  BSubstFn subst = nullptr;
  BTransFn trans = nullptr;
  BSplitFn split = nullptr;
  BRegfreeFn regfree = nullptr;
};

// Loads the library once per process through a function-local static, from ENGINE_BUILD_DIR or
// else the current folder; a failed load or lookup leaves nulls that SetUp reports in every test
// instead of crashing.
Plugin& plugin() {
  static Plugin p = [] {
    Plugin q;
    const char* dir = std::getenv("ENGINE_BUILD_DIR");
    std::string path = std::string(dir ? dir : ".") + "/plugin/bregexp.so";
    q.module = openDynamicLibrary(path.c_str());
    q.match = reinterpret_cast<BMatchFn>(findLibrarySymbol(q.module, "BMatch"));
    q.subst = reinterpret_cast<BSubstFn>(findLibrarySymbol(q.module, "BSubst"));
    q.trans = reinterpret_cast<BTransFn>(findLibrarySymbol(q.module, "BTrans"));
    q.split = reinterpret_cast<BSplitFn>(findLibrarySymbol(q.module, "BSplit"));
    q.regfree = reinterpret_cast<BRegfreeFn>(findLibrarySymbol(q.module, "BRegfree"));
    return q;
  }();
  return p;
}

class BregexpTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(plugin().module, nullptr);
    ASSERT_TRUE(plugin().match && plugin().subst && plugin().trans && plugin().split && plugin().regfree);
  }
  // The caller's message buffer, with a guard after it.
  char message[kRegexpMessageSize + 8];
  // Fills the buffer and its guard with 'Z' so checkMessage can tell whether the plug-in wrote
  // past kRegexpMessageSize.
  void clearMessage() { std::memset(message, 'Z', sizeof message); }
  void checkMessage() {
    EXPECT_EQ(message[kRegexpMessageSize], 'Z');
    // A length below the buffer size shows the plug-in put a terminator inside the buffer.
    EXPECT_LT(std::strlen(message), static_cast<size_t>(kRegexpMessageSize));
  }
  // Runs s/// or tr///: returns the count and the output (the text when none).
  int rewrite(bool trans, const std::string& expr, const std::string& text, std::string& out) {
    RegexpResult* r = nullptr;
    clearMessage();
    // Only the expression is converted here; the cases hand their texts over already in Shift-JIS.
    std::string e = sj(expr);
    int n = (trans ? plugin().trans : plugin().subst)(e.c_str(), text.data(), text.data() + text.size(), &r,
                                                        message);
    checkMessage();
    // The output defaults to the text, so "s/z/y/g" on "abc" returns 0 and leaves out as "abc".
    out = text;
    if (n && r)
      out.assign(r->outputStart, r->outputEnd);
    // A record is freed whenever one came back, even with a count of zero.
    if (r)
      plugin().regfree(r);
    return n;
  }
};

struct MatchCase {
  const char* expr;
  std::string text;
  int position;  // -1: no match
  int length;
};

// Positions and lengths are in bytes of the Shift-JIS text. For "/\\x5Cn/k" on "表\n", "表" is two
// bytes whose second is 0x5C; under k that byte is not a character, so the match is the real
// backslash and n at 2, length 2. Without k the same bytes match at 1, and "/[表ソ]+/k" on "a能ソ表十"
// starts after the one-byte "a" and two-byte "能" at 3, covering two two-byte characters, length 4.
TEST_F(BregexpTest, MatchGivesByteOffsetsAndLengths) {
  const MatchCase cases[] = {
      {"m/b+/", "abbbc", 1, 3},
      {"/B/i", "abc", 1, 1},
      {"/B/", "abc", -1, 0},
      {"/x/", "abc", -1, 0},
      {"/^b/", "a\nb", -1, 0},
      {"/^b/m", "a\nb", 2, 1},
      {"/a.b/", "a\nb", -1, 0},
      {"/a.b/s", "a\nb", 0, 3},
      {"/a b/x", "xab", 1, 2},
      {"m#/#", "a/b", 1, 1},
      {"/c$/", "abc\n", 2, 1},
      // Double-byte text: a second byte "\\", "[" or "]" is never a character of its own.
      {"/\\x5Cn/k", sj("表n"), -1, 0},
      {"/\\x5Cn/k", sj("表\\n"), 2, 2},
      {"/\\x5Cn/", sj("表n"), 1, 2},  // without k every byte is a character
      {"/\\[/k", sj("ゼー[x"), 4, 1},
      {"/\\]/k", sj("ゾ‐]"), 4, 1},
      {"/[\\]\\[]/k", sj("ゾゼー‐a]"), 9, 1},
      {"/ソ/k", sj("表ソ"), 2, 2},
      {"/[表ソ]+/k", sj("a能ソ表十"), 3, 4},
      {"/./k", sj("表"), 0, 2},
      {"/\\\\/k", sj("表十申\\"), 6, 1},
      {"/(ム)\\1/k", sj("むムム"), 2, 4},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.expr);
    RegexpResult* r = nullptr;
    clearMessage();
    std::string e = sj(c.expr);
    int n = plugin().match(e.c_str(), c.text.data(), c.text.data() + c.text.size(), &r, message);
    checkMessage();
    // A case without a match checks only the count; a record that still comes back is freed below.
    if (c.position < 0) {
      EXPECT_EQ(n, 0);
    } else {
      ASSERT_EQ(n, 1);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->matchStarts[0] - c.text.data(), c.position);
      EXPECT_EQ(r->matchEnds[0] - r->matchStarts[0], c.length);
    }
    if (r)
      plugin().regfree(r);
  }
}

// Group 3 belongs to the alternative that did not match, so it is counted in groupCount but its
// start is null.
TEST_F(BregexpTest, MatchReportsGroupsAndUnmatchedGroupsAsNull) {
  std::string text = "key=value";
  RegexpResult* r = nullptr;
  ASSERT_EQ(plugin().match("/(\\w+)=(\\w+)|(x)/", text.data(), text.data() + text.size(), &r, message), 1);
  ASSERT_EQ(r->groupCount, 3);
  EXPECT_EQ(std::string(r->matchStarts[1], r->matchEnds[1]), "key");
  EXPECT_EQ(std::string(r->matchStarts[2], r->matchEnds[2]), "value");
  EXPECT_EQ(r->matchStarts[3], nullptr);
  plugin().regfree(r);
}

struct RewriteCase {
  const char* expr;
  std::string text;
  int count;
  std::string output;
};

TEST_F(BregexpTest, SubstitutionWithGroupsAndFlags) {
  const RewriteCase cases[] = {
      {"s/a/b/", "aaa", 1, "baa"},
      {"s/a/b/g", "aaa", 3, "bbb"},
      {"s/A/b/gi", "aAa", 3, "bbb"},
      {"s/A/b/g", "aAa", 1, "aba"},
      {"s/z/y/g", "abc", 0, "abc"},
      {"s/(\\w+)@(\\w+)/$2 at $1/", "me@host", 1, "host at me"},
      {"s/(a)(b)/\\2\\1/g", "abab", 2, "baba"},
      {"s/(a)(b)/${2}0$&/", "ab", 1, "b0ab"},
      {"s/x*/-/g", "abc", 4, "-a-b-c-"},
      {"s/a*/X/g", "baaa", 3, "XbXX"},
      {"s/x*/-/g", "abxd", 5, "-a-b--d-"},
      {"s/$/!/", "ab", 1, "ab!"},
      {"s|/|\\\\|g", "a/b", 1, "a\\b"},
      {"s/b/\\//", "abc", 1, "a/c"},
      {"s/b/\\t\\x41/", "abc", 1, "a\tAc"},
      // print's own substitution: backslash followed by "n" becomes a line feed.
      {"s/\\x5Cn/\n/kg", sj("表n\\n十n"), 1, sj("表n\n十n")},
      {"s/\\x5Cn/X/g", sj("表n"), 1, "\x95X"},
      {"s/ソ/ア/kg", sj("ソ表ソ"), 2, sj("ア表ア")},
      {"s/\\[/(/kg", sj("ゼー[ゼ"), 1, sj("ゼー(ゼ")},
      {"s/]/)/kg", sj("ゾ‐]"), 1, sj("ゾ‐)")},
      {"s/a/表/g", "aba", 2, sj("表b表")},
      {"s/(.)(.)/$2$1/kg", sj("表十ab"), 2, sj("十表ba")},
      {"s//-/kg", sj("表a"), 3, sj("-表-a-")},
      {"s/./x/kg", sj("表a"), 2, "xx"},
      {"s/./x/g", sj("表a"), 3, "xxx"},
      {"s/B/x/kgi", sj("表b能B"), 2, sj("表x能x")},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.expr);
    std::string out;
    // false picks the substitution entry in rewrite.
    EXPECT_EQ(rewrite(false, c.expr, c.text, out), c.count);
    EXPECT_EQ(out, c.output);
  }
}

// The count is the number of characters that matched the search list. "tr/a-z/x/s" on "aab1bb"
// counts all five letters and squeezes each run into one x, giving "x1x"; an empty replacement
// list with no d counts characters but leaves them as they are.
TEST_F(BregexpTest, Transliteration) {
  const RewriteCase cases[] = {
      {"tr/a-c/A-C/", "abcd", 3, "ABCd"},
      {"y/ab/ba/", "abba", 4, "baab"},
      {"tr/a-z//", "ab1", 2, "ab1"},
      {"tr/a-z//d", "a1b2", 2, "12"},
      {"tr/a-z//cd", "a1b2", 2, "ab"},
      {"tr/a-z/_/c", "a1b2", 2, "a_b_"},
      {"tr/a-z/x/s", "aab1bb", 5, "x1x"},
      {"tr/abc/x/d", "abcabc", 6, "xx"},
      {"tr/\\-a/+b/", "a-", 2, "b+"},
      {"tr/x/y/", "abc", 0, "abc"},
      {"tr/ぁ-ん/ァ-ン/k", sj("あむんa"), 3, sj("アムンa")},
      {"tr/ソ/X/k", sj("ソ表"), 1, sj("X表")},
      {"tr/\\\\/X/", sj("表"), 1, "\x95X"},
      {"tr/\\\\/X/k", sj("表\\"), 1, sj("表X")},
      {"tr/[]/()/k", sj("ー[‐]"), 2, sj("ー(‐)")},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.expr);
    std::string out;
    EXPECT_EQ(rewrite(true, c.expr, c.text, out), c.count);
    EXPECT_EQ(out, c.output);
  }
}

struct SplitCase {
  const char* expr;
  std::string text;
  std::vector<std::string> pieces;
};

// Perl's rules: trailing empty pieces are dropped, so ",,," gives none, while a leading empty
// piece is kept; a captured group adds its text as a piece of its own. Without k, "//" splits "表"
// into its two separate bytes.
TEST_F(BregexpTest, SplitLikePerl) {
  const SplitCase cases[] = {
      {"/,/", "a,b,,c,,", {"a", "b", "", "c"}},
      {"/,/", ",a", {"", "a"}},
      {"/,/", ",,,", {}},
      {"/,/", "abc", {"abc"}},
      {"/\\s+/", " a  b", {"", "a", "b"}},
      {"/x*/", "axb", {"a", "b"}},
      {"/(-)/", "a-b", {"a", "-", "b"}},
      {"/,/k", sj("表,ソ"), {sj("表"), sj("ソ")}},
      {"//k", sj("表a"), {sj("表"), "a"}},
      {"//", sj("表"), {"\x95", "\\"}},
      {"/\\[/k", sj("ー[ゼ"), {sj("ー"), sj("ゼ")}},
      {"/]/k", sj("ゾ]‐"), {sj("ゾ"), sj("‐")}},
      {"/\\\\/k", sj("表\\十"), {sj("表"), sj("十")}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.expr);
    RegexpResult* r = nullptr;
    clearMessage();
    std::string e = sj(c.expr);
    // A limit of 0 puts no cap on the number of pieces.
    int n = plugin().split(e.c_str(), c.text.data(), c.text.data() + c.text.size(), 0, &r, message);
    checkMessage();
    std::vector<std::string> got;
    // Piece i runs from splitPieces[2 * i] to splitPieces[2 * i + 1].
    if (n && r)
      for (int i = 0; i < n; ++i)
        got.emplace_back(r->splitPieces[2 * i], r->splitPieces[2 * i + 1]);
    EXPECT_EQ(got, c.pieces);
    if (r) {
      EXPECT_EQ(r->splitCount, n);
      plugin().regfree(r);
    }
  }
}

// With a limit of 2 the last piece keeps the rest unsplit, so it is "b,c", not "b".
TEST_F(BregexpTest, SplitLimitCapsPieces) {
  std::string text = "a,b,c";
  RegexpResult* r = nullptr;
  ASSERT_EQ(plugin().split("/,/", text.data(), text.data() + text.size(), 2, &r, message), 2);
  EXPECT_EQ(std::string(r->splitPieces[2], r->splitPieces[3]), "b,c");
  plugin().regfree(r);
}

// Malformed expressions and awkward texts: zero, a message, no record, nothing read
// past the text (the sanitizer build checks that).
TEST_F(BregexpTest, BadInputReturnsZeroWithAMessage) {
  // call selects the entry point, so one loop covers all four.
  struct Bad {
    int call;  // 0 match, 1 subst, 2 trans, 3 split
    const char* expr;
  } cases[] = {
      {0, "/(/"}, {0, "m"}, {0, ""}, {0, "/abc"}, {0, "/[a/k"},
      {1, "s/a/b"}, {1, "s/a"}, {1, "a/b/"}, {1, "s/(/x/"}, {1, "s/a{2,1}/x/"},
      {2, "tr/abc/"}, {2, "tr/c-a/x/"}, {2, "x/a/b/"},
      {3, "/)/"}, {3, "/,"},
  };
  std::string text = "abc";
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.expr);
    RegexpResult* r = nullptr;
    clearMessage();
    const char* b = text.data();
    const char* e = b + text.size();
    int n = c.call == 0   ? plugin().match(c.expr, b, e, &r, message)
            : c.call == 1 ? plugin().subst(c.expr, b, e, &r, message)
            : c.call == 2 ? plugin().trans(c.expr, b, e, &r, message)
                          : plugin().split(c.expr, b, e, 0, &r, message);
    checkMessage();
    EXPECT_EQ(n, 0);
    // A failed call must also leave no record behind to free.
    EXPECT_EQ(r, nullptr);
    EXPECT_GT(std::strlen(message), 0u);
  }
}

// "\x95" is a lead byte with no second byte, and "\x81\x5B\x95" is a whole character followed by
// such a lone lead byte.
TEST_F(BregexpTest, LoneLeadByteAndEmptyTextStayInBounds) {
  // Exactly sized heap copies, so any read past the end is caught.
  for (const char* t : {"\x95", "a\x95", "\x81\x5B\x95", ""}) {
    size_t len = std::strlen(t);
    std::vector<char> buf(t, t + len);
    const char* b = buf.data();
    const char* e = b + len;
    RegexpResult* r = nullptr;
    // When ".$" matches, it must end exactly at the text's end and not run past it into a missing
    // second byte.
    if (plugin().match("/.$/k", b, e, &r, message)) {
      EXPECT_EQ(r->matchEnds[0], e);
      plugin().regfree(r);
      // r is reset after each call because a non-null record passed in is replaced by the plug-in,
      // and this one has already been freed.
      r = nullptr;
    }
    if (plugin().subst("s/./x/kg", b, e, &r, message))
      plugin().regfree(r);
    r = nullptr;
    if (plugin().trans("tr/\\x95/y/k", b, e, &r, message))
      plugin().regfree(r);
    r = nullptr;
    if (plugin().split("//k", b, e, 0, &r, message))
      plugin().regfree(r);
  }
}

// No text, or ends the wrong way round: every call says so instead of a blank message.
TEST_F(BregexpTest, MissingTargetIsReported) {
  const char* t = "ab";
  // Two kinds of missing target: a null end with a null begin, and a begin two bytes after its
  // end.
  for (const char* end : {static_cast<const char*>(nullptr), t}) {
    const char* begin = end ? t + 2 : nullptr;
    for (int call = 0; call < 4; ++call) {
      SCOPED_TRACE(call);
      RegexpResult* r = nullptr;
      clearMessage();
      int n = call == 0   ? plugin().match("/a/", begin, end, &r, message)
              : call == 1 ? plugin().subst("s/a/b/", begin, end, &r, message)
              : call == 2 ? plugin().trans("tr/a/b/", begin, end, &r, message)
                          : plugin().split("/a/", begin, end, 0, &r, message);
      checkMessage();
      EXPECT_EQ(n, 0);
      EXPECT_EQ(r, nullptr);
      EXPECT_STREQ(message, "no target text");
    }
  }
}

// The pointer passed in is overwritten with the new record, and with null when nothing matches, so
// the test never frees the first two records itself.
TEST_F(BregexpTest, ARecordPassedInIsReplaced) {
  std::string text = "abc";
  RegexpResult* r = nullptr;
  ASSERT_EQ(plugin().match("/b/", text.data(), text.data() + 3, &r, message), 1);
  ASSERT_EQ(plugin().match("/c/", text.data(), text.data() + 3, &r, message), 1);
  EXPECT_EQ(r->matchStarts[0] - text.data(), 2);
  EXPECT_EQ(plugin().match("/z/", text.data(), text.data() + 3, &r, message), 0);
  EXPECT_EQ(r, nullptr);
}

// Expressions and texts put together at random from awkward pieces (escapes, brackets,
// lead bytes with and without their second byte, group references, flags): every call
// returns, results lie inside the text, messages fit their buffer. Fixed seed.
TEST_F(BregexpTest, RandomExpressionsStayInBounds) {
  // Tokens include lead bytes with a second byte of "\\", "[" or "]", a lone lead byte, group
  // references and flag letters, so most expressions are malformed for at least one entry point.
  const char* pieces[] = {"a", "b", "\\", "[", "]", "(", ")", "*", "+", "?", "|", "^", "$", ".", "{", "}", "/",
                          "-", "\x95\x5C", "\x81\x5B", "\x81\x5D", "\x95", "$1", "\\1", "\\x5C", "n",
                          ",", "${", "&", " ", "k", "g", "i", "m", "s", "x", "c", "d", "0"};
  const std::vector<std::string> tokens(std::begin(pieces), std::end(pieces));
  // The fixed seed makes a failing round reproducible.
  std::mt19937 rng(20241214);
  // Produces between 0 and most - 1 tokens, since the count is rng() % most.
  auto randomText = [&](int most) {
    std::string s;
    for (int n = rng() % most; n > 0; --n)
      s += tokens[rng() % tokens.size()];
    return s;
  };
  const char* starts[] = {"", "m", "s", "tr", "y", "/", "s/", "tr/", "m/", "s|"};
  for (int round = 0; round < 5000; ++round) {
    std::string e = starts[rng() % 10] + randomText(8);
    if (rng() % 2)
      e += "/" + randomText(4);
    if (rng() % 2)
      e += "/" + randomText(3);
    std::string t = randomText(12);
    // An exactly sized heap copy, so a read past the text's end is caught.
    std::vector<char> buf(t.begin(), t.end());
    const char* b = buf.data();
    const char* end = b + buf.size();
    // end itself is allowed, since a match or piece may end there.
    auto inText = [&](const char* p) { return p >= b && p <= end; };
    RegexpResult* r = nullptr;
    clearMessage();
    // The same expression goes through all four entries; results are checked only when a call
    // reports success.
    if (plugin().match(e.c_str(), b, end, &r, message)) {
      EXPECT_TRUE(inText(r->matchStarts[0]) && inText(r->matchEnds[0])) << e;
      plugin().regfree(r);
    }
    checkMessage();
    r = nullptr;
    if (plugin().subst(e.c_str(), b, end, &r, message)) {
      EXPECT_LE(r->outputStart, r->outputEnd) << e;
      plugin().regfree(r);
    }
    r = nullptr;
    if (plugin().trans(e.c_str(), b, end, &r, message)) {
      EXPECT_LE(r->outputStart, r->outputEnd) << e;
      plugin().regfree(r);
    }
    r = nullptr;
    if (int n = plugin().split(e.c_str(), b, end, 0, &r, message)) {
      for (int i = 0; i < 2 * n; ++i)
        EXPECT_TRUE(inText(r->splitPieces[i])) << e;
      plugin().regfree(r);
    }
    checkMessage();
  }
}

}  // namespace
