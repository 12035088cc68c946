// tr/// (also y///): character lists with ranges, flags c (complement), d (delete
// characters without a counterpart), s (squeeze runs of one replacement) and k
// (double-byte characters as single characters, ranges over their codes).
#include <boost/unordered/unordered_flat_map.hpp>

#include "plugins/bregexp/bregexp_internal.h"

// Valid second bytes of a double-byte character.
static bool isSjisTrail(unsigned c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Reads one list character at i: a byte, a double-byte code (k), or an escape.
static unsigned readListChar(const std::string& s, size_t& i, bool doubleByte, bool& escaped) {
  escaped = false;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (isSjisLead(c) && i + 1 < s.size()) {
    unsigned code = doubleByte ? (c << 8) | static_cast<unsigned char>(s[i + 1]) : c;
    i += doubleByte ? 2 : 1;
    return code;
  }
  if (c == '\\' && i + 1 < s.size()) {
    escaped = true;
    char d = s[i + 1];
    i += 2;
    switch (d) {
    case 'n': return '\n';
    case 't': return '\t';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'e': return 0x1B;
    case 'a': return '\a';
    case 'x': {
      unsigned v = 0;
      for (int digits = 0; digits < 2 && i < s.size() && hexValue(s[i]) >= 0; ++digits)
        v = v * 16 + hexValue(s[i++]);
      return v;
    }
    default: {
      unsigned char e = static_cast<unsigned char>(d);
      if (isSjisLead(e) && i < s.size() && doubleByte)
        return (e << 8) | static_cast<unsigned char>(s[i++]);
      return e;
    }
    }
  }
  ++i;
  return c;
}

// Expands a list with its ranges; false on a range that runs backwards.
static bool expandList(const std::string& s, bool doubleByte, std::vector<unsigned>& out, std::string& error) {
  size_t i = 0;
  while (i < s.size()) {
    bool escaped;
    unsigned first = readListChar(s, i, doubleByte, escaped);
    if (i + 1 < s.size() && s[i] == '-') {
      size_t j = i + 1;
      unsigned last = readListChar(s, j, doubleByte, escaped);
      if (last < first) {
        error = "invalid range in transliteration";
        return false;
      }
      for (unsigned code = first; code <= last; ++code) {
        // Codes that are not characters (a second byte out of range) are skipped,
        // so that ranges of kana pair up with each other.
        if (code > 0xFF && !isSjisTrail(code & 0xFF))
          continue;
        out.push_back(code);
      }
      i = j;
    } else {
      out.push_back(first);
    }
  }
  return true;
}

static void appendCode(std::string& out, unsigned code) {
  if (code > 0xFF)
    out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

BREGEXP_EXPORT int BTrans(const char* expression, const char* target, const char* targetEnd, RegexpResult** result,
                          char* message) {
  setMessage(message, "");
  ResultStorage* s = newResult(result);
  ParsedExpression e;
  std::string error;
  std::vector<unsigned> from, to;
  if (!hasTarget(target, targetEnd))
    return failCall(s, result, message, kNoTargetMessage);
  if (!parseExpression(expression, kTransExpression, e, error) ||
      !expandList(e.pattern, e.doubleByte, from, error) || !expandList(e.replacement, e.doubleByte, to, error))
    return failCall(s, result, message, error);
  // An empty replacement list without d leaves the characters as they are (they are counted).
  bool identity = to.empty() && !e.deleteRest;
  // Character code -> index in the search list; the first occurrence wins.
  boost::unordered_flat_map<unsigned, size_t> index;
  for (size_t k = 0; k < from.size(); ++k)
    index.emplace(from[k], k);

  std::string& out = s->output;
  out.reserve(targetEnd - target);
  int count = 0;
  bool lastWasTranslated = false;
  unsigned lastCode = 0;
  for (const char* p = target; p < targetEnd;) {
    size_t len = charLength(p, targetEnd, e.doubleByte);
    unsigned code = len == 2 ? (static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1])
                             : static_cast<unsigned char>(p[0]);
    p += len;
    auto it = index.find(code);
    bool matched = e.complement ? it == index.end() : it != index.end();
    if (!matched) {
      appendCode(out, code);
      lastWasTranslated = false;
      continue;
    }
    ++count;
    unsigned replacement = code;
    if (!identity) {
      if (!e.complement && it->second < to.size())
        replacement = to[it->second];
      else if (e.deleteRest)
        continue;
      else
        replacement = to.back();
    }
    if (e.squeeze && lastWasTranslated && lastCode == replacement)
      continue;
    appendCode(out, replacement);
    lastWasTranslated = true;
    lastCode = replacement;
  }
  if (count == 0)
    return finishResult(s, result, 0);
  s->expression = expression;
  s->record.outputStart = out.data();
  s->record.outputEnd = out.data() + out.size();
  return finishResult(s, result, count);
}
