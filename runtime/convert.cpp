// Number <-> text converters. Table-driven, allocation-free buffer forms; the string
// forms wrap them.
#include "runtime/convert.h"

#include <array>
#include <cmath>

namespace {

// Indexed by digit value, so any radix up to 32 can write its digits from this one string.
constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// Digit value of each byte: 0-9, A-V and a-v give 0..31, everything else 0.
constexpr std::array<int8_t, 256> makeDigitValues() {
  // The table starts value-initialised, so every byte not listed maps to 0. A stray character
  // therefore counts as the digit 0; it does not end a parse.
  std::array<int8_t, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = int8_t(c - '0');
  for (int c = 'A'; c <= 'V'; ++c) t[c] = int8_t(c - 'A' + 10);
  for (int c = 'a'; c <= 'v'; ++c) t[c] = int8_t(c - 'a' + 10);
  return t;
}
constexpr std::array<int8_t, 256> kDigitValue = makeDigitValues();

// The cast to unsigned char keeps bytes above 0x7F at indices 128 to 255 instead of negative ones.
inline int digitOf(char c) { return kDigitValue[static_cast<unsigned char>(c)]; }
// Only tab and space count as blanks; a newline does not.
inline bool isBlank(char c) { return c == '\t' || c == ' '; }

// Writes the digits of `value` in `radix` at `out`, zero-terminated; returns the end.
char* writeDigits(uint64_t value, unsigned radix, char* out) {
  // Digits come out least significant first and are reversed afterwards. The do-while makes 0
  // print "0". For example, 26 in radix 10 is written "62", then reversed to "26".
  char* p = out;
  do {
    *p++ = kDigits[value % radix];
    value /= radix;
  } while (value);
  *p = 0;
  for (char *a = out, *b = p - 1; a < b; ++a, --b) {
    char t = *a;
    *a = *b;
    *b = t;
  }
  // Returns the terminator's address so that formatFraction can append the fraction there.
  return p;
}

char* writeSigned(int64_t value, char* buffer) {
  char* p = buffer;
  // The negation is done in uint64_t, so INT64_MIN, whose magnitude does not fit int64_t, prints
  // as 9223372036854775808 without overflow.
  uint64_t magnitude = uint64_t(value);
  if (value < 0) {
    *p++ = '-';
    magnitude = 0 - magnitude;
  }
  writeDigits(magnitude, 10, p);
  return buffer;
}

// Skips blanks and an optional sign; returns the first digit byte.
const char* skipBlanksAndSign(const char* p, bool* negative) {
  while (isBlank(*p)) ++p;
  *negative = false;
  // Only one sign is taken. In "--5" the second '-' becomes a digit byte worth 0.
  if (*p == '+' || *p == '-') *negative = *p++ == '-';
  return p;
}

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

template <typename U>
U accumulate(const char* p, unsigned radix) {
  U value = 0;
  // The parse never stops before the terminator and wraps modulo 2^bits of U. For example, "12x3"
  // in radix 10 goes 1, 12, 120 ('x' is worth 0), 1203.
  for (; *p; ++p) value = U(value * radix + U(digitOf(*p)));
  return value;
}

// The integer part must fit the 19-byte buffer with a sign: magnitudes of 2^31 and more
// print their integer part alone, at most 17 digits.
constexpr uint64_t kLargestIntegerPart = 99999999999999999ull;

template <typename F>
char* formatFraction(F value, char* buffer) {
  char* p = buffer;
  // -0.0 compares equal to 0, so it prints "0" without a minus sign.
  if (value == 0 || std::isnan(value)) {
    p[0] = '0';
    p[1] = 0;
    return buffer;
  }
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  if (value >= F(2147483648.0)) {
    // Infinity also passes the 1e17 test, so it prints as 99999999999999999. For example, 3e9
    // prints "3000000000".
    writeDigits(double(value) >= 1e17 ? kLargestIntegerPart : uint64_t(value), 10, p);
    return buffer;
  }
  int64_t integer = int64_t(value);
  F fraction = value - F(integer);
  // The fraction is rounded to six digits. For example, 0.25 becomes 250000.5 and truncates to
  // 250000.
  int32_t n = int32_t(double(fraction * F(1000000)) + 0.5);
  // Rounding can reach a whole unit. For example, 1.9999996 gives about 999999.6 + 0.5, so n
  // reaches 1000000 and the value carries into the integer part as "2".
  if (n >= 1000000) {
    ++integer;
    n = 0;
  }
  p = writeDigits(uint64_t(integer), 10, p);
  if (n) {
    *p++ = '.';
    // The six digits are filled right to left, which keeps leading zeros: n = 5 gives "000005".
    for (int i = 5; i >= 0; --i) {
      p[i] = char('0' + n % 10);
      n /= 10;
    }
    // The trailing zeros are trimmed next: 250000 becomes ".25". Because n is nonzero, a nonzero
    // digit always stops the trim before the '.'.
    p += 6;
    while (p[-1] == '0') --p;
    *p = 0;
  }
  return buffer;
}

// Fraction parsing: one 32-bit accumulator, one 32-bit divisor, both wrapping.
template <typename F>
F parseFraction(const char* text) {
  bool negative;
  const char* p = skipBlanksAndSign(text, &negative);
  uint32_t a = 0, d = 1;
  bool inFraction = false;
  for (; *p; ++p) {
    // Only the first '.' switches to the fraction. A second '.' counts as the digit 0, so "1.2.3"
    // gives 1203 / 1000 = 1.203.
    if (*p == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    a = a * 10 + uint32_t(digitOf(*p));
    if (inFraction) d *= 10;
  }
  if (negative) a = 0 - a;
  // A divisor wrapped to zero (32 or more fraction bytes) is outside the format.
  if (d == 0) return F(0);
  // Both values are read as int32_t before dividing. For example, "-2.5" gives -25 / 10 = -2.5.
  return F(int32_t(a)) / F(int32_t(d));
}

}  // namespace

// writeSigned returns the buffer's start, unlike writeDigits.
char* itoa10(int32_t value, char* buffer) { return writeSigned(value, buffer); }
char* itoa16(uint32_t value, char* buffer) { writeDigits(value, 16, buffer); return buffer; }
char* itoa32(uint32_t value, char* buffer) { writeDigits(value, 32, buffer); return buffer; }
char* lltoa10(int64_t value, char* buffer) { return writeSigned(value, buffer); }
char* ulltoa10(uint64_t value, char* buffer) { writeDigits(value, 10, buffer); return buffer; }
char* ulltoa16(uint64_t value, char* buffer) { writeDigits(value, 16, buffer); return buffer; }
char* ulltoa32(uint64_t value, char* buffer) { writeDigits(value, 32, buffer); return buffer; }
char* ultoa10(uint32_t value, char* buffer) { writeDigits(value, 10, buffer); return buffer; }
char* ttoa10(uint32_t value, char* buffer) { return ultoa10(value, buffer); }
char* dtoa10(double value, char* buffer) { return formatFraction<double>(value, buffer); }
char* ftoa10(float value, char* buffer) { return formatFraction<float>(value, buffer); }

int32_t atoi10(const char* text) {
  bool negative;
  const char* p = skipBlanksAndSign(text, &negative);
  uint32_t v = accumulate<uint32_t>(p, 10);
  // The sign is applied to the unsigned sum, so "-2147483648" gives INT32_MIN without signed
  // overflow.
  return int32_t(negative ? 0 - v : v);
}
// This goes through atoi10, so a sign is accepted: "-1" gives 4294967295.
uint32_t atoul10(const char* text) { return uint32_t(atoi10(text)); }
// The hex and radix-32 parsers take no sign; a '-' counts as the digit 0.
uint32_t atoi16(const char* text) { return accumulate<uint32_t>(skipBlanks(text), 16); }
uint32_t atoi32(const char* text) { return accumulate<uint32_t>(skipBlanks(text), 32); }

int64_t atoll10(const char* text) {
  bool negative;
  const char* p = skipBlanksAndSign(text, &negative);
  uint64_t v = accumulate<uint64_t>(p, 10);
  return int64_t(negative ? 0 - v : v);
}
uint64_t atoull10(const char* text) { return uint64_t(atoll10(text)); }
uint64_t atoull16(const char* text) { return accumulate<uint64_t>(skipBlanks(text), 16); }
uint64_t atoull32(const char* text) { return accumulate<uint64_t>(skipBlanks(text), 32); }
double atod10(const char* text) { return parseFraction<double>(text); }
float atof10(const char* text) { return parseFraction<float>(text); }

// Each buffer holds the longest text plus its terminator: "-2147483648" is 11 bytes, and 2^32 - 1
// takes 8 hex digits or 7 radix-32 digits.
std::string itos10(int32_t value) { char b[12]; return itoa10(value, b); }
std::string itos16(uint32_t value) { char b[9]; return itoa16(value, b); }
std::string itos32(uint32_t value) { char b[8]; return itoa32(value, b); }
// "-9223372036854775808" is 20 bytes, and 2^64 - 1 needs 13 radix-32 digits, hence 14 bytes below.
std::string lltos10(int64_t value) { char b[21]; return lltoa10(value, b); }
std::string ultos10(uint32_t value) { char b[11]; return ultoa10(value, b); }
std::string ttos10(uint32_t value) { char b[11]; return ultoa10(value, b); }
std::string ulltos10(uint64_t value) { char b[21]; return ulltoa10(value, b); }
std::string ulltos16(uint64_t value) { char b[17]; return ulltoa16(value, b); }
std::string ulltos32(uint64_t value) { char b[14]; return ulltoa32(value, b); }
// Below 2^31 the longest text is "-2147483647.999999": 18 bytes plus the terminator.
std::string dtos10(double value) { char b[19]; return dtoa10(value, b); }
std::string ftos10(float value) { char b[19]; return ftoa10(value, b); }

// The string is taken by value and parsed through c_str, so parsing ends at its first NUL byte.
int32_t stoi10(std::string text) { return atoi10(text.c_str()); }
uint32_t stoul10(std::string text) { return atoul10(text.c_str()); }
uint32_t stoi16(std::string text) { return atoi16(text.c_str()); }
uint32_t stoi32(std::string text) { return atoi32(text.c_str()); }
int64_t stoll10(std::string text) { return atoll10(text.c_str()); }
uint64_t stoull10(std::string text) { return atoull10(text.c_str()); }
uint64_t stoull16(std::string text) { return atoull16(text.c_str()); }
uint64_t stoull32(std::string text) { return atoull32(text.c_str()); }
double stod10(std::string text) { return atod10(text.c_str()); }
float stof10(std::string text) { return atof10(text.c_str()); }
