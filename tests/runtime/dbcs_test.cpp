#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime.h"

using namespace std::string_literals;

namespace {

// Exact-size heap copies, so the sanitizer sees any read past the counted length.
std::vector<char> exact(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

std::u16string sjisToUtf16(const std::string& s) {
  auto src = exact(s);
  unsigned n = unsigned(src.size());
  char16_t* r = sjis_to_utf16(src.data(), &n);
  EXPECT_EQ(r[n / 2], 0);
  std::u16string out(r, n / 2);
  freeMemory(r);
  return out;
}

std::string sjisToUtf8(const std::string& s) {
  auto src = exact(s);
  unsigned n = unsigned(src.size());
  char* r = sjis_to_utf8(src.data(), &n);
  EXPECT_EQ(std::memcmp(r + n, "\0\0\0", 3), 0);
  std::string out(r, n);
  freeMemory(r);
  return out;
}

std::string utf16ToSjis(const std::u16string& s) {
  std::vector<char16_t> src(s.begin(), s.end());
  unsigned n = unsigned(src.size() * 2);
  char* r = utf16_to_sjis(src.data(), &n);
  EXPECT_EQ(r[n], 0);
  std::string out(r, n);
  freeMemory(r);
  return out;
}

std::string utf16ToUtf8(const std::u16string& s) {
  std::vector<char16_t> src(s.begin(), s.end());
  unsigned n = unsigned(src.size() * 2);
  char* r = utf16_to_utf8(src.data(), &n);
  EXPECT_EQ(std::memcmp(r + n, "\0\0\0", 3), 0);
  std::string out(r, n);
  freeMemory(r);
  return out;
}

std::string utf8ToSjis(const std::string& s) {
  auto src = exact(s);
  unsigned n = unsigned(src.size());
  char* r = utf8_to_sjis(src.data(), &n);
  EXPECT_EQ(r[n], 0);
  std::string out(r, n);
  freeMemory(r);
  return out;
}

std::u16string utf8ToUtf16(const std::string& s) {
  auto src = exact(s);
  unsigned n = unsigned(src.size());
  char16_t* r = utf8_to_utf16(src.data(), &n);
  EXPECT_EQ(r[n / 2], 0);
  std::u16string out(r, n / 2);
  freeMemory(r);
  return out;
}

// One conversion through the C library; empty when it fails or leaves input over.
std::string iconvBytes(iconv_t cd, const std::string& in) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string src = in;
  char out[16];
  char* s = src.data();
  char* d = out;
  size_t sl = src.size(), dl = sizeof out;
  if (iconv(cd, &s, &sl, &d, &dl) == size_t(-1) || sl != 0) return {};
  return std::string(out, sizeof out - dl);
}

std::string bytes2(unsigned a, unsigned b) { return std::string{char(a), char(b)}; }

TEST(DbcsConvert, EmptySourceGivesOnlyTheTerminator) {
  EXPECT_EQ(sjisToUtf16(""), u"");
  EXPECT_EQ(sjisToUtf8(""), "");
  EXPECT_EQ(utf16ToSjis(u""), "");
  EXPECT_EQ(utf16ToUtf8(u""), "");
  EXPECT_EQ(utf8ToSjis(""), "");
  EXPECT_EQ(utf8ToUtf16(""), u"");
}

struct SjisCase {
  std::string sjis;
  std::u16string utf16;
};

TEST(DbcsConvert, CodePageToUtf16) {
  const SjisCase cases[] = {
      {"\x82\xA0", u"\u3042"},
      {"A", u"A"},
      {"\x95\x5C\x5C", u"表\\"},      // 表 then a real backslash
      {"\x81\x5F", u"\uFF3C"},        // full-width backslash
      {"\x7F\x80\xFF", u"\0\0\0"s},   // not characters of the code page
      {"\xA0\x41", u"\0"s},           // 0xA0 is a lead byte too
      {"\xB1", u"\uFF71"},            // half-width katakana alone at the end
      {"\xB1\x41", u"\0"s},           // 0xA1..0xDF are lead bytes: pair with the next byte
      {"\x82", u"\0"s},               // a lead byte cut off by the end of the text
      {"\x82\x60z", u"\uFF21z"},
      {"\xF0\x40", u"\uE000"},        // user-defined area reads as private use
      {"\x87\x40", u"\u2460"},        // NEC special characters
      {"\xFA\x40", u"\u2170"},        // IBM extensions
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sjis));
    EXPECT_EQ(sjisToUtf16(c.sjis), c.utf16);
    EXPECT_EQ(sjisToUtf8(c.sjis), utf16ToUtf8(c.utf16));
  }
}

TEST(DbcsConvert, Utf16ToCodePage) {
  const SjisCase cases[] = {
      {"A", u"\uFEFFA"},                // a leading byte-order mark is skipped
      {"A\0"s, u"A\uFEFF"},             // elsewhere it has no code
      {"\x5C", u"\u00A5"},              // yen sign
      {"\x7E", u"\u203E"},              // overline
      {"\x5C", u"\\"},
      {"\x95\x5C", u"表"},
      {"\0"s, u"\uE000"},               // private use has no code
      {"\0"s, u"\u00E9"},
      {"\xB1", u"\uFF71"},
      {"\0"s, u"\u0080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sjis));
    EXPECT_EQ(utf16ToSjis(c.utf16), c.sjis);
    if (c.utf16[0] != 0xFEFF) {
      EXPECT_EQ(utf8ToSjis(utf16ToUtf8(c.utf16)), c.sjis);
    }
  }
}

TEST(DbcsConvert, Utf8Forms) {
  EXPECT_EQ(utf8ToUtf16("\xE3\x81\x82"), u"\u3042");
  EXPECT_EQ(utf8ToUtf16("\xC3\xA9"), u"\u00E9");
  EXPECT_EQ(utf8ToSjis("\xC3\xA9"), "\0"s);
  EXPECT_EQ(utf8ToSjis("\xEF\xBB\xBF" "A"), "\0A"s);  // only the UTF-16 form skips a byte-order mark
  // A character past the 16-bit units has no unit: one zero unit, and the text after it stays.
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), u"\0"s);
  EXPECT_EQ(utf8ToUtf16("\xE3\x81"), u"\0"s);  // cut off by the end
  EXPECT_EQ(utf8ToUtf16("a\xC3"), u"a\0"s);
  EXPECT_EQ(utf16ToUtf8(u"\u0041\u00E9\u3042"), "A\xC3\xA9\xE3\x81\x82");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xED\xA0\x80");  // surrogate on its own
  EXPECT_EQ(utf16ToUtf8(u"\uFEFF"), "\xEF\xBB\xBF");
}

// The one UTF-8 reader: a byte that starts no well-formed character reads as "none" (-1)
// and is stepped over with the continuation bytes that could still have followed it, never
// with the byte after them. The conversions give a zero unit (byte) for each "none" and
// for a character past the 16-bit units, so the text around a fault comes through as written.
TEST(DbcsConvert, MalformedUtf8NeverSwallowsTheTextAfterIt) {
  const struct {
    const char* what;
    std::string utf8;
    std::vector<int32_t> read;  // readUtf8Char, character by character
    std::string sjis;           // utf8_to_sjis
  } cases[] = {
      {"kana", "\xE3\x81\x82", {0x3042}, "\x82\xA0"},
      {"byte-order mark", "\xEF\xBB\xBF" "p", {0xFEFF, 'p'}, "\0p"s},
      {"past the 16-bit units", "\xF0\x9F\x98\x80x", {0x1F600, 'x'}, "\0x"s},
      {"the largest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, "\0"s},
      {"cut before a quote", "(\"\xE3\x81\");", {'(', '"', -1, '"', ')', ';'}, "(\"\0\");"s},
      {"cut at the end", "a\xF0\x9F\x98", {'a', -1}, "a\0"s},
      {"cut before a whole one", "\xE3\xE3\x81\x82", {-1, 0x3042}, "\0\x82\xA0"s},
      {"lone continuation bytes", "\x80\x80)", {-1, -1, ')'}, "\0\0)"s},
      {"overlong slash", "\xC0\xAF", {-1, -1}, "\0\0"s},
      {"overlong three-byte slash", "\xE0\x80\xAF", {-1, -1, -1}, "\0\0\0"s},
      {"overlong four-byte", "\xF0\x80\x80\xAF", {-1, -1, -1, -1}, "\0\0\0\0"s},
      {"surrogate", "\xED\xA0\x80", {-1, -1, -1}, "\0\0\0"s},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {-1, -1, -1, -1}, "\0\0\0\0"s},
      {"no lead byte at all", "\xF5\x80\xFF", {-1, -1, -1}, "\0\0\0"s},
      {"UTF-16", "\xFE\xFF\0p"s, {-1, -1, 0, 'p'}, "\0\0\0p"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> read;
    for (size_t at = 0; at < c.utf8.size();) read.push_back(readUtf8Char(c.utf8, at));
    EXPECT_EQ(read, c.read);
    std::u16string utf16;
    for (int32_t u : c.read) utf16.push_back(u < 0 || u > 0xFFFF ? 0 : char16_t(u));
    EXPECT_EQ(utf8ToUtf16(c.utf8), utf16);
    EXPECT_EQ(utf8ToSjis(c.utf8), c.sjis);
  }
}

TEST(DbcsConvert, Utf8IntoSourceBufferNeedsRoomForThreeZeros) {
  char buf[16] = "\x82\xA0x";  // あx: 4 bytes of UTF-8, 7 with the zeros
  unsigned n = 3;
  EXPECT_EQ(sjis_to_utf8_s(buf, &n, 6), nullptr);
  EXPECT_EQ(n, 4u);
  EXPECT_STREQ(buf, "\x82\xA0x");
  n = 3;
  EXPECT_EQ(sjis_to_utf8_s(buf, &n, 7), buf);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::memcmp(buf, "\xE3\x81\x82x\0\0\0", 7), 0);
}

bool isPrivateUse(unsigned u) { return u >= 0xE000 && u <= 0xF8FF; }

// Every valid double-byte code converts as the C library's CP932 converter does.
TEST(DbcsConvert, EveryDoubleByteCodeAgreesWithIconv) {
  iconv_t toU16 = iconv_open("UTF-16LE", "CP932");
  iconv_t toU8 = iconv_open("UTF-8", "CP932");
  iconv_t fromU16 = iconv_open("CP932", "UTF-16LE");
  ASSERT_NE(toU16, iconv_t(-1));
  ASSERT_NE(toU8, iconv_t(-1));
  ASSERT_NE(fromU16, iconv_t(-1));
  int assigned = 0, mismatches = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string code = bytes2(lead, trail);
      std::string u16 = iconvBytes(toU16, code);
      char16_t expected = u16.size() == 2 ? char16_t(uint8_t(u16[0]) | uint8_t(u16[1]) << 8) : 0;
      std::u16string ours = sjisToUtf16(code);
      bool ok = ours.size() == 1 && ours[0] == expected && g_dbcsToUnicode[lead << 8 | trail] == expected;
      if (expected) {
        ++assigned;
        ok = ok && sjisToUtf8(code) == iconvBytes(toU8, code);
        if (!isPrivateUse(expected)) {
          // Back to the code page: the converter's choice among duplicate codes.
          std::string back = utf16ToSjis(std::u16string(1, expected));
          ok = ok && back == iconvBytes(fromU16, u16) && sjisToUtf16(back) == ours;
        }
      } else {
        ok = ok && sjisToUtf8(code) == "\0"s;
      }
      if (!ok && ++mismatches <= 10) ADD_FAILURE() << std::hex << "code " << (lead << 8 | trail);
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(assigned, 7000);
  iconv_close(toU16);
  iconv_close(toU8);
  iconv_close(fromU16);
}

// Every UTF-16 unit converts to the code page as the converter does, except where the
// engine's own rules differ (no private use, yen and overline, its one-byte set).
TEST(DbcsConvert, EveryUnitAgreesWithIconvOutsideTheEngineRules) {
  iconv_t fromU16 = iconv_open("CP932", "UTF-16LE");
  ASSERT_NE(fromU16, iconv_t(-1));
  int mismatches = 0;
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    if ((u >= 0xD800 && u <= 0xDFFF) || u == 0xFEFF) continue;
    std::string expected = isPrivateUse(u) ? "" : iconvBytes(fromU16, bytes2(u & 0xFF, u >> 8));
    if (expected.size() == 1) {
      unsigned b = uint8_t(expected[0]);
      if (b == 0x80 || b == 0xA0 || b >= 0xE0) expected.clear();
    }
    if (u == 0xA5) expected.assign(1, 0x5C);
    if (u == 0x203E) expected.assign(1, 0x7E);
    if (expected.empty()) expected.assign(1, 0);
    std::u16string unit(1, char16_t(u));
    if ((utf16ToSjis(unit) != expected || utf8ToSjis(utf16ToUtf8(unit)) != expected) && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "unit " << u;
  }
  EXPECT_EQ(mismatches, 0);
  iconv_close(fromU16);
}

TEST(DbcsHelpers, SecondBytesNeverMatchOneByteCharacters) {
  // 表 (0x95 0x5C), ソ (0x83 0x5C), ー (0x81 0x5B), then a real backslash and bracket.
  const std::string t = "\x95\x5C\x83\x5C\x81\x5B\\[";
  auto v = exact(t);
  EXPECT_EQ(findSbcsChar(v.data(), v.size(), '\\'), 6);
  EXPECT_EQ(findSbcsChar(v.data(), v.size(), '['), 7);
  EXPECT_EQ(countSbcsChar(v.data(), v.size(), '\\'), 1);
  EXPECT_EQ(findSbcsChar(v.data(), 6, '\\'), -1);
  EXPECT_EQ(splitSbcsLen(v.data(), v.size(), '\\'), (std::vector<std::string>{"\x95\x5C\x83\x5C\x81\x5B", "["}));
  EXPECT_EQ(splitSbcs("\x95\x5C", '\\'), std::vector<std::string>{"\x95\x5C"});
  // A lead byte pairs with the byte after it even when that one is a separator.
  EXPECT_EQ(findDbcsChar(v.data(), v.size(), 0x5C83), 2);
  EXPECT_EQ(findDbcsChar(v.data() + 1, v.size() - 1, 0x835C), -1);  // not a character start
  EXPECT_EQ(countDbcsChar(v.data(), v.size(), 0x5C95), 1);
}

TEST(DbcsHelpers, Splitting) {
  EXPECT_EQ(splitSbcsLen("a,,b", 4, ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(splitSbcs(",", ','), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(splitSbcs(" a , b ", ','), (std::vector<std::string>{" a ", " b "}));
  EXPECT_TRUE(splitSbcs("", ',').empty());
  EXPECT_EQ(splitSbcsLen("", 0, ','), std::vector<std::string>{""});
  // 、 is 0x81 0x41: the character value holds the lead byte low.
  EXPECT_EQ(splitDbcs("a\x81\x41\x95\x5C\x81\x41", 0x4181), (std::vector<std::string>{"a", "\x95\x5C", ""}));
  EXPECT_TRUE(splitDbcs("", 0x4181).empty());
  // "A" after a lead byte is its second byte, not the separator's second half.
  EXPECT_EQ(splitDbcs("\x81\x81\x41", 0x4181), std::vector<std::string>{"\x81\x81\x41"});

  const char16_t u[] = u"a|bc||";
  auto pieces = splitUtf16(u, u'|');
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], std::string("a\0", 2));
  EXPECT_EQ(pieces[1], std::string("b\0c\0", 4));
  EXPECT_EQ(pieces[2], "");
  EXPECT_EQ(pieces[3], "");
  EXPECT_TRUE(splitUtf16(u"", u'|').empty());
  EXPECT_EQ(countUtf16Char(u, 12, u'|'), 3);
  EXPECT_EQ(countUtf16Char(u, 4, u'|'), 1);
}

struct FoldCase {
  std::string in, out;
};

TEST(DbcsHelpers, FoldCase) {
  const FoldCase cases[] = {
      {"ABCxyz@[", "abcxyz@["},
      {"\x82\x60\x82\x79", "\x82\x81\x82\x9A"},  // full-width A and Z
      {"\x83\x40\x83\x7E", "\x82\x9F\x82\xDD"},  // katakana small a, mi
      {"\x83\x80\x83\x93", "\x82\xDE\x82\xF1"},  // mu, n
      {"\x83\x94\x83\x95\x83\x96", "\x83\x94\x83\x95\x83\x96"},  // vu, small ka, small ke stay
      {"\x83\x41", "\x82\xA0"},                  // ア: its second byte "A" is no letter
      {"\x95\x5C", "\x95\x5C"},
      {"Z\x82", "z\x82"},                        // lead byte at the end
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(foldCase(s), c.out) << testing::PrintToString(c.in);
  }
}

TEST(DbcsHelpers, AsciiCaseSkipsDoubleByteCharacters) {
  char lower[] = "AbC\x83\x41Z\x82";
  EXPECT_STREQ(toLowerAscii(lower), "abc\x83\x41z\x82");
  char upper[] = "aBc\x83\x61z";
  EXPECT_STREQ(toUpperAscii(upper), "ABC\x83\x61Z");
}

TEST(DbcsHelpers, NameOrdering) {
  EXPECT_TRUE(lessName("ab", "abc"));
  EXPECT_FALSE(lessName("abc", "ab"));
  EXPECT_TRUE(lessName("B", "a"));
  EXPECT_TRUE(lessName("z", "\x82\xA0"));  // bytes compare unsigned
  EXPECT_FALSE(lessNameNoCase("B", "a"));
  EXPECT_TRUE(lessNameNoCase("a", "B"));
  // A katakana name and the same name in hiragana are equal.
  EXPECT_FALSE(lessNameNoCase("\x83\x41\x83\x43", "\x82\xA0\x82\xA2"));
  EXPECT_FALSE(lessNameNoCase("\x82\xA0\x82\xA2", "\x83\x41\x83\x43"));
  EXPECT_TRUE(isHighSurrogate(0xD800));
  EXPECT_TRUE(isHighSurrogate(0xDBFF));
  EXPECT_FALSE(isHighSurrogate(0xDC00));
}

}  // namespace
