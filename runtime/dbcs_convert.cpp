// Conversions between CP932 text, UTF-16 and UTF-8. Each makes two passes over the
// source (measure, convert) and one allocation of the exact result size. Results are
// malloc blocks: plug-ins release them with freeMemory.
//
// A lead byte in the last position of the source has no second byte: it is read as a
// one-byte character. UTF-8 is read by readUtf8Char: a sequence that is not a well-formed
// character (cut off, overlong, a surrogate, past U+10FFFF, a stray continuation byte) and a
// character past the 16-bit units each give one zero unit, and the text after it reads on
// as written. Nothing is ever read past the counted source length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/dbcs.h"

namespace {

constexpr size_t kMaxLength = std::numeric_limits<unsigned int>::max();


// UTF-16 unit of the character at p (inside [p, end)); advances p.
inline uint16_t readSjis(const unsigned char*& p, const unsigned char* end) {
  unsigned char b = *p++;
  if (isLeadByte(b) && p < end) return g_dbcsToUnicode[b << 8 | *p++];
  return g_sbcsToUnicode[b];
}

inline size_t utf8Size(uint16_t u) { return u < 0x80 ? 1 : u < 0x800 ? 2 : 3; }

inline char* writeUtf8(char* out, uint16_t u) {
  if (u < 0x80) {
    *out++ = char(u);
  } else if (u < 0x800) {
    *out++ = char(0xC0 | u >> 6);
    *out++ = char(0x80 | (u & 0x3F));
  } else {
    *out++ = char(0xE0 | u >> 12);
    *out++ = char(0x80 | ((u >> 6) & 0x3F));
    *out++ = char(0x80 | (u & 0x3F));
  }
  return out;
}

// The UTF-16 unit of the character at p (0 for none, see above); advances p.
inline uint16_t readUtf8(const unsigned char*& p, const unsigned char* end) {
  const std::string_view text(reinterpret_cast<const char*>(p), size_t(end - p));
  size_t at = 0;
  const int32_t u = readUtf8Char(text, at);
  p += at;
  return u < 0 || u > 0xFFFF ? 0 : uint16_t(u);
}

// The number of units readUtf8 gives for [p, end).
size_t utf8UnitCount(const unsigned char* p, const unsigned char* end) {
  size_t count = 0;
  for (; p < end; ++count) readUtf8(p, end);
  return count;
}

// Writes the code of unit u: a two-byte code lead byte first, anything else one byte.
inline char* writeSjis(char* out, uint16_t u) {
  uint16_t code = g_unicodeToDbcs[u];
  if (code > 0xFF) *out++ = char(code >> 8);
  *out++ = char(code);
  return out;
}

inline const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// Converts CP932 text to UTF-8 with three zero bytes behind it; null when too large or
// out of memory. *outLength gets the converted length either way.
char* sjisToUtf8(const char* src, size_t length, size_t* outLength) {
  const unsigned char* p = bytes(src);
  const unsigned char* end = p + length;
  size_t size = 0;
  while (p < end) size += utf8Size(readSjis(p, end));
  *outLength = size;
  if (size > kMaxLength - 3) return nullptr;
  char* out = static_cast<char*>(std::malloc(size + 3));
  if (!out) return nullptr;
  char* o = out;
  for (p = bytes(src); p < end;) o = writeUtf8(o, readSjis(p, end));
  o[0] = o[1] = o[2] = 0;
  return out;
}

}  // namespace

int32_t readUtf8Char(std::string_view utf8, size_t& at) {
  const unsigned char b = static_cast<unsigned char>(utf8[at++]);
  if (b < 0x80) return b;
  // The lead byte gives the count of continuation bytes and the range the first of them
  // must lie in, which rules out overlong forms, surrogates and code points past U+10FFFF.
  int extra;
  unsigned char low = 0x80, high = 0xBF;
  int32_t u;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1;
    u = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2;
    u = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3;
    u = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int k = 0; k < extra; ++k, low = 0x80, high = 0xBF) {
    if (at == utf8.size()) return -1;
    const unsigned char c = static_cast<unsigned char>(utf8[at]);
    if (c < low || c > high) return -1;  // left for the next read: it may start a character
    ++at;
    u = u << 6 | (c & 0x3F);
  }
  return u;
}

void freeMemory(void* block) { std::free(block); }

char16_t* sjis_to_utf16(const char* src, unsigned int* length) {
  if (!length) return nullptr;
  size_t n = src ? *length : 0;
  const unsigned char* p = bytes(src);
  const unsigned char* end = p + n;
  size_t count = 0;
  while (p < end) {
    p += (isLeadByte(*p) && p + 1 < end) ? 2 : 1;
    ++count;
  }
  if (count * 2 > kMaxLength) return nullptr;
  char16_t* out = static_cast<char16_t*>(std::malloc(count * 2 + 2));
  if (!out) return nullptr;
  char16_t* o = out;
  for (p = bytes(src); p < end;) *o++ = readSjis(p, end);
  *o = 0;
  *length = unsigned(count * 2);
  return out;
}

char* sjis_to_utf8(const char* src, unsigned int* length) { return sjis_to_utf8_s(const_cast<char*>(src), length, 0); }

char* sjis_to_utf8_s(char* src, unsigned int* length, unsigned int capacity) {
  if (!length) return nullptr;
  size_t converted = 0;
  char* out = sjisToUtf8(src, src ? *length : 0, &converted);
  *length = unsigned(converted > kMaxLength ? kMaxLength : converted);
  if (!out || capacity == 0) return out;
  if (size_t(capacity) < converted + 3) {
    std::free(out);
    return nullptr;
  }
  std::memcpy(src, out, converted + 3);
  std::free(out);
  return src;
}

char* utf16_to_sjis(const char16_t* src, unsigned int* length) {
  if (!length) return nullptr;
  size_t units = src ? *length / 2 : 0;
  const char16_t* p = src;
  if (units && *p == 0xFEFF) {
    ++p;
    --units;
  }
  char* out = static_cast<char*>(std::malloc(units * 2 + 1));
  if (!out) return nullptr;
  char* o = out;
  for (size_t i = 0; i < units; ++i) o = writeSjis(o, p[i]);
  *o = 0;
  *length = unsigned(o - out);
  return out;
}

char* utf16_to_utf8(const char16_t* src, unsigned int* length) {
  if (!length) return nullptr;
  size_t units = src ? *length / 2 : 0;
  size_t size = 0;
  for (size_t i = 0; i < units; ++i) size += utf8Size(src[i]);
  if (size > kMaxLength - 3) return nullptr;
  char* out = static_cast<char*>(std::malloc(size + 3));
  if (!out) return nullptr;
  char* o = out;
  for (size_t i = 0; i < units; ++i) o = writeUtf8(o, src[i]);
  o[0] = o[1] = o[2] = 0;
  *length = unsigned(size);
  return out;
}

char* utf8_to_sjis(const char* src, unsigned int* length) {
  if (!length) return nullptr;
  const unsigned char* p = bytes(src);
  const unsigned char* end = p + (src ? *length : 0);
  const size_t count = utf8UnitCount(p, end);
  if (count * 2 > kMaxLength) return nullptr;
  char* out = static_cast<char*>(std::malloc(count * 2 + 1));
  if (!out) return nullptr;
  char* o = out;
  for (p = bytes(src); p < end;) o = writeSjis(o, readUtf8(p, end));
  *o = 0;
  *length = unsigned(o - out);
  return out;
}

char16_t* utf8_to_utf16(const char* src, unsigned int* length) {
  if (!length) return nullptr;
  const unsigned char* p = bytes(src);
  const unsigned char* end = p + (src ? *length : 0);
  const size_t count = utf8UnitCount(p, end);
  if (count * 2 > kMaxLength) return nullptr;
  char16_t* out = static_cast<char16_t*>(std::malloc(count * 2 + 2));
  if (!out) return nullptr;
  char16_t* o = out;
  for (p = bytes(src); p < end;) *o++ = readUtf8(p, end);
  *o = 0;
  *length = unsigned(o - out) * 2;
  return out;
}

std::string cp932ToUtf8(std::string_view sjis) {
  unsigned int length = static_cast<unsigned int>(sjis.size());
  if (length == 0) return {};
  char* text = sjis_to_utf8(sjis.data(), &length);
  std::string out = text ? std::string(text, length) : std::string();
  freeMemory(text);
  return out;
}

std::string utf8ToCp932(const std::string& utf8) {
  unsigned int length = static_cast<unsigned int>(utf8.size());
  if (length == 0) return {};
  char* text = utf8_to_sjis(utf8.c_str(), &length);
  std::string out = text ? std::string(text, length) : std::string();
  freeMemory(text);
  return out;
}
