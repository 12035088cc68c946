// Real CP932 for system text: half-width katakana are single characters, and anything
// without a mapping fails the whole conversion rather than being cut or replaced.
#include <gtest/gtest.h>

#include <string>

#include "runtime/system_text.h"

namespace {

TEST(SystemText, BothDirections) {
  struct Case {
    std::string cp932, utf8;
  };
  const Case cases[] = {
      {"plain/name.txt", "plain/name.txt"},
      {"keep\xB1.txt", "keepｱ.txt"},                    // 0xA1-0xDF stand alone
      {"\xB1\xB2\xDF", "ｱｲﾟ"},
      {"\x95\x5C\\x", "表\\x"},                         // a second byte 0x5C is no separator
      {"\x82\xA0\xB1\x82\xA2", "あｱい"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string utf8 = "?", back = "?";
    EXPECT_TRUE(systemTextToUtf8(c.cp932, utf8)) << c.utf8;
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_TRUE(utf8ToSystemText(c.utf8, back)) << c.utf8;
    EXPECT_EQ(back, c.cp932);
  }
}

TEST(SystemText, UnmappableFailsAndLeavesTheOutput) {
  for (std::string cp932 : {"a\x80", "a\xA0", "bad\xFD.x", "\xFF", "\x82", "\x85\x40", "\x82\x20"}) {
    std::string out = "untouched";
    EXPECT_FALSE(systemTextToUtf8(cp932, out)) << cp932;
    EXPECT_EQ(out, "untouched");
  }
  // Outside CP932, malformed UTF-8, and best-fit codes that would name another file.
  for (std::string utf8 : {"\xF0\x9F\x98\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xC2\xA5", "\xE2\x80\xBE", "é"}) {
    std::string out = "untouched";
    EXPECT_FALSE(utf8ToSystemText(utf8, out)) << utf8;
    EXPECT_EQ(out, "untouched");
  }
}

}  // namespace
