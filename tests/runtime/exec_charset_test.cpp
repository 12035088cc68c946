#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/runtime.h"

extern const char kDbcsSample[];  // runtime/dbcs_sample_cp932.cpp

namespace {

// Units named *_cp932.cpp are compiled with the CP932 execution character set, so their
// Japanese literals are the engine's own text bytes.
TEST(ExecCharset, Cp932UnitLiteralsAreShiftJis) {
  EXPECT_EQ(std::string(kDbcsSample), std::string("\x95\x5C\x8E\xA6\x5C"));
}

// The second byte of 表 is 0x5C: only the real backslash at the end is found.
TEST(ExecCharset, SecondByteOfSampleIsNoBackslash) {
  size_t n = std::strlen(kDbcsSample);
  EXPECT_EQ(findSbcsChar(kDbcsSample, n, '\\'), 4);
  EXPECT_EQ(countSbcsChar(kDbcsSample, n, '\\'), 1);
  unsigned len = unsigned(n);
  char16_t* u = sjis_to_utf16(kDbcsSample, &len);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::u16string(u, len / 2), u"表示\\");
  freeMemory(u);
}

}  // namespace
