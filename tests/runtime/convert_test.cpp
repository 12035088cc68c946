/*
 * Checks the runtime's number-to-text and text-to-number converters in radix 10, 16 and 32, each
 * in an a-named form and an s-named form that must give the same result. The formatters write
 * upper-case digits with no leading zeros. The parsers read the whole text without stopping at a
 * bad character, so each case fixes how a stray sign, point or letter counts. Round trips of
 * 64-bit keys tie the two directions together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "runtime/runtime.h"

namespace {

TEST(Convert, IntegerFormatters) {
  char b[32];
  EXPECT_STREQ(itoa10(0, b), "0");
  EXPECT_STREQ(itoa10(-42, b), "-42");
  // INT32_MIN must come out whole even though its magnitude has no positive int32 value.
  EXPECT_STREQ(itoa10(INT32_MIN, b), "-2147483648");
  EXPECT_STREQ(itoa10(INT32_MAX, b), "2147483647");
  EXPECT_STREQ(itoa16(255, b), "FF");
  EXPECT_STREQ(itoa16(0xFFFFFFFFu, b), "FFFFFFFF");
  EXPECT_STREQ(itoa32(32, b), "10");
  // 32 bits make six five-bit digits with 2 bits left over, so the top digit is 3 and the six
  // below are V (31).
  EXPECT_STREQ(itoa32(0xFFFFFFFFu, b), "3VVVVVV");
  EXPECT_STREQ(lltoa10(-1, b), "-1");
  EXPECT_STREQ(lltoa10(INT64_MIN, b), "-9223372036854775808");
  EXPECT_STREQ(ulltoa10(uint64_t(-1), b), "18446744073709551615");
  EXPECT_STREQ(ulltoa16(uint64_t(-1), b), "FFFFFFFFFFFFFFFF");
  // 64 bits make twelve five-bit digits with 4 bits left over, so the top digit is F (15) followed
  // by twelve V.
  EXPECT_STREQ(ulltoa32(uint64_t(-1), b), "FVVVVVVVVVVVV");
  EXPECT_STREQ(ultoa10(4294967295u, b), "4294967295");
  EXPECT_STREQ(ttoa10(7, b), "7");

  EXPECT_EQ(itos16(255), "FF");
  EXPECT_EQ(itos32(32), "10");
  EXPECT_EQ(lltos10(-1), "-1");
  EXPECT_EQ(ulltos10(uint64_t(-1)), "18446744073709551615");
  EXPECT_EQ(ulltos16(0xABCDEFull), "ABCDEF");
  EXPECT_EQ(itos10(-7), "-7");
  EXPECT_EQ(ultos10(10), "10");
  EXPECT_EQ(ttos10(0), "0");
}

struct FractionCase {
  double value;
  const char* text;
};

TEST(Convert, FractionFormatter) {
  // At most six fraction digits, rounded (1.23456789 gives 1.234568, 1.9999999 gives 2), with
  // trailing zeros dropped. A tiny negative still keeps its "-". Magnitudes too large, infinity
  // included, clamp to 17 nines, and NaN gives "0".
  const FractionCase cases[] = {
      {0.0, "0"},          {-0.0, "0"},         {0.5, "0.5"},          {-2.25, "-2.25"},
      {3.0, "3"},          {1.9999999, "2"},    {1.23456789, "1.234568"}, {0.0000001, "0"},
      {-0.0000001, "-0"},  {100.0, "100"},      {0.000001, "0.000001"}, {2147483647.9999999, "2147483648"},
      {1e10, "10000000000"}, {-1e300, "-99999999999999999"}, {INFINITY, "99999999999999999"},
      {NAN, "0"},
  };
  // 19 chars hold the longest expected text, a sign and 17 nines, plus the terminator.
  char b[19];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(dtoa10(c.value, b), c.text);
    EXPECT_EQ(dtos10(c.value), c.text);
  }
  EXPECT_EQ(ftos10(0.5f), "0.5");
  EXPECT_EQ(ftos10(-2.25f), "-2.25");
  EXPECT_EQ(ftos10(1.23456789f), "1.234568");
  EXPECT_STREQ(ftoa10(3.0f, b), "3");
}

struct IntParseCase {
  const char* text;
  int32_t dec;
  uint32_t hex;
  uint32_t b32;
};

TEST(Convert, IntegerParsersNeverStop) {
  // Leading blanks are skipped and only radix 10 takes a sign. Every other character is a digit
  // worth its letter value, or zero when it has none in that radix. For example, "12x" in radix 10
  // reads 1, 2, 0 and gives 120; in radix 32 it gives 1*1024 + 2*32 + 0.
  const IntParseCase cases[] = {
      {"12", 12, 0x12, 32 + 2},
      {"  -42", -42, 0x42, 4 * 32 + 2},  // radix 16 and 32 take no sign: "-" is a zero digit
      {"+7", 7, 0x7, 7},
      {"", 0, 0, 0},
      {"4.5", 405, 0x405, 4 * 1024 + 5},  // the point counts as a zero digit
      {"1 2", 102, 0x102, 1024 + 2},
      {"12x", 120, 0x120, 1024 + 2 * 32},
      {"1F", 25, 0x1F, 32 + 15},  // letters keep their value in radix 10
      {"ff", 165, 0xFF, 15 * 32 + 15},
      {"\t 9", 9, 9, 9},
      {"-1", -1, 1, 1},
      {"4294967296", 0, 0x94967296u, 308513062u},  // wraps modulo 2^32
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(atoi10(c.text), c.dec);
    EXPECT_EQ(stoi10(c.text), c.dec);
    EXPECT_EQ(atoi16(c.text), c.hex);
    EXPECT_EQ(stoi16(c.text), c.hex);
    EXPECT_EQ(atoi32(c.text), c.b32);
    EXPECT_EQ(stoi32(c.text), c.b32);
  }
  // The unsigned radix-10 reader accepts a sign and wraps: -1 becomes 2^32 - 1.
  EXPECT_EQ(atoul10("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(stoul10("4000000000"), 4000000000u);
  EXPECT_EQ(atoll10("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(stoll10("  -12"), -12);
  EXPECT_EQ(atoull10("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(stoull10("18446744073709551616"), 0u);  // wraps mod 2^64
  EXPECT_EQ(atoull16("FFFFFFFFFFFFFFFF"), UINT64_MAX);
  EXPECT_EQ(stoull16("abcdef0123456789"), 0xABCDEF0123456789ull);
  EXPECT_EQ(atoull32("FVVVVVVVVVVVV"), UINT64_MAX);
  // Lower-case letters are digits too: 31*32 + 31 = 1023.
  EXPECT_EQ(stoi32("vv"), 1023u);
}

TEST(Convert, FractionParsers) {
  // The digits are read as one integer and divided by ten to the count of fraction digits, so
  // "3.14" must equal 314/100 exactly, not the nearest double to 3.14.
  EXPECT_EQ(atod10("3.14"), 314.0 / 100.0);
  EXPECT_EQ(atod10("-0.5"), -0.5);
  EXPECT_EQ(atod10("1."), 1.0);
  EXPECT_EQ(atod10("2.50"), 2.5);
  EXPECT_EQ(atod10("."), 0.0);
  EXPECT_EQ(atod10(""), 0.0);
  EXPECT_EQ(atod10("1.2.3"), 1203.0 / 1000.0);  // a second point is a zero digit
  // "-0" gives a zero without the sign bit, unlike the formatter's "-0".
  double negZero = atod10("-0");
  EXPECT_EQ(negZero, 0.0);
  EXPECT_FALSE(std::signbit(negZero));
  EXPECT_EQ(stod10(" +12.5"), 12.5);
  EXPECT_EQ(atof10("2.5"), 2.5f);
  EXPECT_EQ(stof10("-0.25"), -0.25f);
  // 32 fraction digits wrap the divisor to zero: no division by zero.
  EXPECT_EQ(atod10("0.00000000000000000000000000000001"), 0.0);
}

TEST(Convert, Base32RoundTripOfKeys) {
  // The keys cover zero, both sides of one base-32 digit, the top bit alone and all bits set, each
  // through all three radixes.
  const uint64_t keys[] = {0, 1, 31, 32, 0x8000000000000000ull, UINT64_MAX, 0x0123456789ABCDEFull};
  for (uint64_t k : keys) {
    EXPECT_EQ(stoull32(ulltos32(k)), k);
    EXPECT_EQ(stoull16(ulltos16(k)), k);
    EXPECT_EQ(stoull10(ulltos10(k)), k);
  }
}

}  // namespace
