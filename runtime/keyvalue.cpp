// Key/value text, splitting outside quotes and the trimming helpers. Every scan steps
// over a lead byte and its second byte as one character, so a second byte is never a
// quote, delimiter, "=" or line feed.
#include "runtime/keyvalue.h"

#include <emmintrin.h>

#include <cstring>

#include "runtime/dbcs.h"

namespace {

inline bool isKeyValueBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Bytes a scan stops at: every possible lead byte (0x81 and up) and up to five listed
// characters. Runs of other bytes go by without the double-byte step, sixteen at a time.
struct StopSet {
  bool stop[256] = {};
  alignas(16) char lanes[5][16] = {};  // each listed character in every lane
};
constexpr StopSet stopSet(std::string_view characters) {
  StopSet set;
  for (int b = 0x81; b < 256; ++b) set.stop[b] = true;
  for (size_t k = 0; k < 5; ++k) {
    const char c = characters[k < characters.size() ? k : 0];
    set.stop[static_cast<unsigned char>(c)] = true;
    for (char& lane : set.lanes[k]) lane = c;
  }
  return set;
}
constexpr StopSet kKeyStops = stopSet("=\n");
constexpr StopSet kLineFeedStops = stopSet("\n");
constexpr StopSet kQuoteStops[2] = {stopSet("\""), stopSet("'")};
constexpr StopSet kCommaStops = stopSet("\"',");

// Bit k set when byte k of p[0..15] stops a scan of `set`.
inline unsigned stopMask(const StopSet& set, const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto lane = [&](int k) { return _mm_cmpeq_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(set.lanes[k]))); };
  // 0x81..0xFF are the bytes that stay above zero once 0x80 is flipped off.
  const __m128i high = _mm_cmpgt_epi8(_mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))), _mm_setzero_si128());
  const __m128i listed = _mm_or_si128(_mm_or_si128(lane(0), lane(1)), _mm_or_si128(_mm_or_si128(lane(2), lane(3)), lane(4)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(high, listed)));
}

// Index of the first byte at or after i that stops a scan of `set`, or `length`.
inline size_t skipPlain(const StopSet& set, const char* text, size_t i, size_t length) {
  for (; i + 16 <= length; i += 16)
    if (const unsigned mask = stopMask(set, text + i)) return i + static_cast<size_t>(__builtin_ctz(mask));
  while (i < length && !set.stop[static_cast<unsigned char>(text[i])]) ++i;
  return i;
}

// Index of the next one-byte character `c` (a byte below 0x81) at or after `from`, or
// `length`: one pass that steps over a double-byte character only where one may start.
size_t findChar(const StopSet& set, const char* text, size_t from, size_t length, char c) {
  size_t i = skipPlain(set, text, from, length);
  while (i < length && text[i] != c) i = skipPlain(set, text, i + dbcsCharLength(text, i, length), length);
  return i;
}

inline std::string_view trimmedView(const char* begin, const char* end) {
  while (begin < end && isKeyValueBlank(*begin)) ++begin;
  while (end > begin && isKeyValueBlank(end[-1])) --end;
  return {begin, static_cast<size_t>(end - begin)};
}

// Hands every trimmed piece of text[0, length) cut at `delimiter` to `emit`; an empty text
// gives none. `stops` lists the quotes, the delimiter and (stopAtComment) ";" and "/".
template <class Emit>
void split(const StopSet& stops, const char* text, size_t length, char delimiter, bool stopAtComment, Emit&& emit) {
  if (!text || length == 0) return;
  // Once a quote character has no closing partner further on, none of its later
  // occurrences has one either: remember that instead of searching again.
  bool unclosed[2] = {false, false};
  size_t start = 0;
  size_t i = 0;
  while (i < length) {
    i = skipPlain(stops, text, i, length);
    if (i >= length) break;
    size_t n = dbcsCharLength(text, i, length);
    char c = text[i];
    if (n == 2) {
      i += 2;
      continue;
    }
    if (c == '"' || c == '\'') {
      bool& none = unclosed[c == '\''];
      if (!none) {
        size_t close = findChar(kQuoteStops[c == '\''], text, i + 1, length, c);
        if (close < length) {
          i = close + 1;
          continue;
        }
        none = true;
      }
    }
    if (stopAtComment && (c == ';' || (c == '/' && i + 1 < length && text[i + 1] == '/'))) {
      length = i;
      break;
    }
    if (c == delimiter) {
      emit(trimmedView(text + start, text + i));
      start = i + 1;
    }
    ++i;
  }
  emit(trimmedView(text + start, text + length));
}

std::vector<std::string> splitToStrings(const char* text, size_t length, char delimiter, bool stopAtComment) {
  // Only a possible lead byte, a quote, the delimiter or a comment starter stops the scan.
  const char listed[] = {'"', '\'', delimiter, stopAtComment ? ';' : delimiter, stopAtComment ? '/' : delimiter};
  const StopSet stops = stopSet(std::string_view(listed, sizeof listed));
  std::vector<std::string> pieces;
  split(stops, text, length, delimiter, stopAtComment, [&](std::string_view piece) { pieces.emplace_back(piece); });
  return pieces;
}

}  // namespace

KeyValueViews& parseKeyValueViews(KeyValueViews& lines, const char* text, size_t length) {
  lines.keys.clear();
  lines.values.clear();
  if (!text) return lines;
  std::vector<std::string_view>& values = lines.values;
  // Room for lines of 64 bytes and values of 16 on average, so that a save state's lines
  // seldom move.
  lines.keys.reserve(length / 64 + 16);
  values.reserve(length / 16 + 16);
  size_t line = 0;
  while (line < length) {
    // Key: up to the first "=" of the line; a line without one is skipped.
    size_t i = skipPlain(kKeyStops, text, line, length);
    while (i < length && text[i] != '=' && text[i] != '\n')
      i = skipPlain(kKeyStops, text, i + dbcsCharLength(text, i, length), length);
    if (i >= length) break;
    if (text[i] == '\n') {
      line = i + 1;
      continue;
    }
    size_t equals = i;
    // Value: up to the line feed; a last line without one is not read.
    size_t lf = findChar(kLineFeedStops, text, equals + 1, length, '\n');
    if (lf >= length) break;
    const std::string_view key = trimmedView(text + line, text + equals);
    const std::string_view value = trimmedView(text + equals + 1, text + lf);
    const ValueRun run = {static_cast<uint32_t>(values.size()), 0};
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      values.push_back(value.substr(1, value.size() - 2));
    else if (value.empty())
      values.emplace_back();
    else
      split(kCommaStops, value.data(), value.size(), ',', false, [&](std::string_view piece) { values.push_back(piece); });
    lines.keys.insert_or_assign(key, ValueRun{run.first, static_cast<uint32_t>(values.size() - run.first)});
    line = lf + 1;
  }
  return lines;
}

KeyValueMap& parseKeyValues(KeyValueMap& map, const char* text, size_t length) {
  map.clear();
  KeyValueViews lines;
  parseKeyValueViews(lines, text, length);
  map.reserve(lines.keys.size());
  for (const auto& [key, run] : lines.keys) {
    const std::span<const std::string_view> values = valuesOf(lines, run);
    map.emplace(std::string(key), std::vector<std::string>(values.begin(), values.end()));
  }
  return map;
}

std::vector<std::string> splitQuoted(const char* text, size_t length, char delimiter) {
  return splitToStrings(text, length, delimiter, false);
}

std::vector<std::string> splitQuotedToComment(const char* text, size_t length, char delimiter) {
  return splitToStrings(text, length, delimiter, true);
}

const char* trimRange(const char* text, int first, int last, size_t* keptLength) {
  while (first <= last && isKeyValueBlank(text[first])) ++first;
  while (last >= first && isKeyValueBlank(text[last])) --last;
  if (keptLength) *keptLength = last >= first ? size_t(last - first + 1) : 0;
  return text + first;
}

const char* trimCopy(const char* text, int first, int last, size_t* keptLength) {
  static char buffer[256];
  size_t kept = 0;
  const char* p = trimRange(text, first, last, &kept);
  // Longer ranges are cut at 255 bytes, never inside a double-byte character.
  size_t n = 0;
  while (n < kept) {
    size_t step = dbcsCharLength(p, n, kept);
    if (n + step > sizeof buffer - 1) break;
    n += step;
  }
  std::memcpy(buffer, p, n);
  buffer[n] = 0;
  if (keptLength) *keptLength = n;
  return buffer;
}

char* trimInPlace(char* text) {
  while (isKeyValueBlank(*text)) ++text;
  size_t n = std::strlen(text);
  while (n > 0 && isKeyValueBlank(text[n - 1])) --n;
  text[n] = 0;
  return text;
}
