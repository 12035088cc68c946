// m//, s/// and split over Oniguruma. With the k flag the text is Shift-JIS (the
// matcher steps over double-byte characters whole); without it every byte is a
// character. Offsets are byte offsets into the caller's text.
#include <oniguruma.h>

#include <cctype>
#include <cstring>

#include "plugins/bregexp/bregexp_internal.h"

__attribute__((constructor)) static void initMatcher() {
  OnigEncoding encodings[] = {ONIG_ENCODING_SJIS, ONIG_ENCODING_ASCII};
  onig_initialize(encodings, 2);
}

__attribute__((destructor)) static void endMatcher() { onig_end(); }

// Without k a double-byte character in the pattern is two separate bytes; a second byte
// that is punctuation ("\\", "[", "]", "|" ...) is escaped so it stands for itself.
static std::string singleBytePattern(const std::string& p) {
  std::string out;
  out.reserve(p.size() + 8);
  for (size_t i = 0; i < p.size();) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\\' && i + 1 < p.size() && !isSjisLead(static_cast<unsigned char>(p[i + 1]))) {
      out.append(p, i, 2);
      i += 2;
    } else if (isSjisLead(c) && i + 1 < p.size()) {
      out.push_back(p[i]);
      if (std::ispunct(static_cast<unsigned char>(p[i + 1])))
        out.push_back('\\');
      out.push_back(p[i + 1]);
      i += 2;
    } else {
      out.push_back(p[i++]);
    }
  }
  return out;
}

// A compiled expression and a search region; frees both when it goes.
struct Matcher {
  OnigRegex regex = nullptr;
  OnigRegion* region = nullptr;
  std::string text;  // the target with padding after its end
  const OnigUChar* str = nullptr;
  const OnigUChar* end = nullptr;
  size_t length = 0;
  bool doubleByte = false;
  ~Matcher() {
    if (region)
      onig_region_free(region, 1);
    if (regex)
      onig_free(regex);
  }
};

static std::string onigMessage(int code, OnigErrorInfo* info) {
  OnigUChar buf[ONIG_MAX_ERROR_MESSAGE_LEN + 1] = {};
  if (info)
    onig_error_code_to_str(buf, code, info);
  else
    onig_error_code_to_str(buf, code);
  return reinterpret_cast<char*>(buf);
}

static bool prepare(Matcher& m, const ParsedExpression& e, const char* target, const char* targetEnd,
                    std::string& error) {
  std::string pattern = e.doubleByte ? e.pattern : singleBytePattern(e.pattern);
  size_t patternLength = pattern.size();
  pattern.append(4, '\0');  // the matcher may look one character ahead of a lone lead byte
  OnigOptionType options = ONIG_OPTION_NONE;
  if (e.ignoreCase)
    options |= ONIG_OPTION_IGNORECASE;
  if (e.extended)
    options |= ONIG_OPTION_EXTEND;
  if (e.dotAll)
    options |= ONIG_OPTION_MULTILINE;
  if (e.multiLine)
    options |= ONIG_OPTION_NEGATE_SINGLELINE;
  OnigErrorInfo info;
  const OnigUChar* p = reinterpret_cast<const OnigUChar*>(pattern.data());
  int r = onig_new(&m.regex, p, p + patternLength, options, e.doubleByte ? ONIG_ENCODING_SJIS : ONIG_ENCODING_ASCII,
                   ONIG_SYNTAX_PERL, &info);
  if (r != ONIG_NORMAL) {
    m.regex = nullptr;
    error = onigMessage(r, &info);
    return false;
  }
  m.region = onig_region_new();
  m.length = static_cast<size_t>(targetEnd - target);
  m.text.assign(target, m.length);
  m.text.append(4, '\0');
  m.str = reinterpret_cast<const OnigUChar*>(m.text.data());
  m.end = m.str + m.length;
  m.doubleByte = e.doubleByte;
  return true;
}

// Searches from byte offset pos: 1 on a match (region filled), 0 on none, -1 on error.
static int searchFrom(Matcher& m, size_t pos, std::string& error) {
  int r = onig_search(m.regex, m.str, m.end, m.str + pos, m.end, m.region, ONIG_OPTION_NONE);
  if (r >= 0)
    return 1;
  if (r == ONIG_MISMATCH)
    return 0;
  error = onigMessage(r, nullptr);
  return -1;
}

static size_t stepOver(const Matcher& m, size_t pos) {
  const char* p = reinterpret_cast<const char*>(m.str) + pos;
  return pos + charLength(p, reinterpret_cast<const char*>(m.end), m.doubleByte);
}

// What every call does first: check the target, take the expression apart and compile
// it. False with error set when any of it fails.
static bool prepareCall(const char* expression, ExpressionKind kind, const char* target, const char* targetEnd,
                        ParsedExpression& e, Matcher& m, std::string& error) {
  if (!hasTarget(target, targetEnd)) {
    error = kNoTargetMessage;
    return false;
  }
  return parseExpression(expression, kind, e, error) && prepare(m, e, target, targetEnd, error);
}

BREGEXP_EXPORT int BMatch(const char* expression, const char* target, const char* targetEnd, RegexpResult** result,
                          char* message) {
  setMessage(message, "");
  ResultStorage* s = newResult(result);
  ParsedExpression e;
  std::string error;
  Matcher m;
  if (!prepareCall(expression, kMatchExpression, target, targetEnd, e, m, error))
    return failCall(s, result, message, error);
  int found = searchFrom(m, 0, error);
  if (found <= 0)
    return failCall(s, result, message, error);
  s->expression = expression;
  int n = m.region->num_regs;
  s->starts.assign(n, nullptr);
  s->ends.assign(n, nullptr);
  for (int i = 0; i < n; ++i)
    if (m.region->beg[i] >= 0) {
      s->starts[i] = const_cast<char*>(target) + m.region->beg[i];
      s->ends[i] = const_cast<char*>(target) + m.region->end[i];
    }
  s->record.matchStarts = s->starts.data();
  s->record.matchEnds = s->ends.data();
  s->record.groupCount = n - 1;
  return finishResult(s, result, 1);
}

// One piece of a replacement: literal bytes, or a group (0 = the whole match).
struct ReplacementPart {
  std::string literal;
  int group = -1;
};

// Replacement syntax: $1 ${12} $& \1 for groups, \n \t \r \f \e \a \xHH escapes, "\\"
// before any other character gives that character; double-byte characters are copied whole.
static std::vector<ReplacementPart> parseReplacement(const std::string& r) {
  std::vector<ReplacementPart> parts(1);
  auto literal = [&parts]() -> std::string& {
    if (parts.back().group >= 0)
      parts.emplace_back();
    return parts.back().literal;
  };
  auto group = [&parts](int g) {
    ReplacementPart p;
    p.group = g;
    parts.push_back(p);
  };
  size_t i = 0, n = r.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (isSjisLead(c) && i + 1 < n) {
      literal().append(r, i, 2);
      i += 2;
    } else if (c == '\\' && i + 1 < n) {
      char d = r[i + 1];
      i += 2;
      switch (d) {
      case 'n': literal().push_back('\n'); break;
      case 't': literal().push_back('\t'); break;
      case 'r': literal().push_back('\r'); break;
      case 'f': literal().push_back('\f'); break;
      case 'e': literal().push_back('\x1B'); break;
      case 'a': literal().push_back('\a'); break;
      case 'x': {
        int v = 0, digits = 0;
        while (digits < 2 && i < n && hexValue(r[i]) >= 0) {
          v = v * 16 + hexValue(r[i++]);
          ++digits;
        }
        literal().push_back(static_cast<char>(v));
        break;
      }
      default:
        if (d >= '0' && d <= '9')
          group(d - '0');
        else
          literal().push_back(d);
      }
    } else if (c == '$' && i + 1 < n && (r[i + 1] == '&' || std::isdigit(static_cast<unsigned char>(r[i + 1])))) {
      if (r[i + 1] == '&') {
        group(0);
        i += 2;
      } else {
        int g = 0;
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(r[i])) && g < 1000)
          g = g * 10 + (r[i++] - '0');
        group(g);
      }
    } else if (c == '$' && i + 2 < n && r[i + 1] == '{') {
      size_t j = i + 2;
      int g = 0;
      while (j < n && std::isdigit(static_cast<unsigned char>(r[j])) && g < 1000)
        g = g * 10 + (r[j++] - '0');
      if (j < n && r[j] == '}' && j > i + 2) {
        group(g);
        i = j + 1;
      } else {
        literal().push_back(r[i++]);
      }
    } else {
      literal().push_back(r[i++]);
    }
  }
  return parts;
}

static void appendReplacement(std::string& out, const std::vector<ReplacementPart>& parts, const Matcher& m) {
  const char* text = reinterpret_cast<const char*>(m.str);
  for (const ReplacementPart& p : parts) {
    if (p.group < 0)
      out += p.literal;
    else if (p.group < m.region->num_regs && m.region->beg[p.group] >= 0)
      out.append(text + m.region->beg[p.group], m.region->end[p.group] - m.region->beg[p.group]);
  }
}

BREGEXP_EXPORT int BSubst(const char* expression, const char* target, const char* targetEnd, RegexpResult** result,
                          char* message) {
  setMessage(message, "");
  ResultStorage* s = newResult(result);
  ParsedExpression e;
  std::string error;
  Matcher m;
  if (!prepareCall(expression, kSubstExpression, target, targetEnd, e, m, error))
    return failCall(s, result, message, error);
  std::vector<ReplacementPart> parts = parseReplacement(e.replacement);
  const char* text = reinterpret_cast<const char*>(m.str);
  std::string& out = s->output;
  size_t pos = 0, copied = 0;
  long lastEmpty = -1;
  int count = 0;
  while (pos <= m.length) {
    int found = searchFrom(m, pos, error);
    if (found < 0)
      return failCall(s, result, message, error);
    if (found == 0)
      break;
    size_t b = m.region->beg[0], en = m.region->end[0];
    // No second empty match where the last empty match was: step one character on.
    if (b == en && static_cast<long>(b) == lastEmpty) {
      if (b >= m.length)
        break;
      pos = stepOver(m, b);
      continue;
    }
    out.append(text + copied, b - copied);
    appendReplacement(out, parts, m);
    copied = en;
    lastEmpty = b == en ? static_cast<long>(b) : -1;
    ++count;
    if (!e.global)
      break;
    pos = en;
  }
  if (count == 0)
    return finishResult(s, result, 0);
  out.append(text + copied, m.length - copied);
  s->expression = expression;
  s->record.outputStart = out.data();
  s->record.outputEnd = out.data() + out.size();
  return finishResult(s, result, count);
}

// Perl's split: a match at the start that is empty gives no leading piece, groups in
// the expression add their text as pieces, trailing empty pieces go when limit is 0,
// and a positive limit caps the number of pieces.
BREGEXP_EXPORT int BSplit(const char* expression, const char* target, const char* targetEnd, int limit,
                          RegexpResult** result, char* message) {
  setMessage(message, "");
  ResultStorage* s = newResult(result);
  ParsedExpression e;
  std::string error;
  Matcher m;
  if (!prepareCall(expression, kMatchExpression, target, targetEnd, e, m, error))
    return failCall(s, result, message, error);
  std::vector<const char*>& v = s->pieces;
  auto addPiece = [&v, target](size_t b, size_t en) {
    v.push_back(target + b);
    v.push_back(target + en);
  };
  size_t pos = 0, fieldStart = 0;
  long prevEnd = -1;
  while (pos <= m.length && m.length > 0) {
    if (limit > 0 && v.size() / 2 + 1 >= static_cast<size_t>(limit))
      break;
    int found = searchFrom(m, pos, error);
    if (found < 0)
      return failCall(s, result, message, error);
    if (found == 0)
      break;
    size_t b = m.region->beg[0], en = m.region->end[0];
    if (b == en && (b == 0 || b >= m.length || static_cast<long>(b) == prevEnd)) {
      if (b >= m.length)
        break;
      pos = stepOver(m, b);
      continue;
    }
    addPiece(fieldStart, b);
    for (int g = 1; g < m.region->num_regs; ++g) {
      if (m.region->beg[g] >= 0)
        addPiece(m.region->beg[g], m.region->end[g]);
      else
        addPiece(b, b);
    }
    fieldStart = en;
    prevEnd = static_cast<long>(en);
    pos = en;
  }
  if (m.length > 0)
    addPiece(fieldStart, m.length);
  if (limit == 0)
    while (!v.empty() && v[v.size() - 2] == v.back())
      v.resize(v.size() - 2);
  int count = static_cast<int>(v.size() / 2);
  v.push_back(nullptr);
  v.push_back(nullptr);
  s->expression = expression;
  s->record.splitCount = count;
  s->record.splitPieces = v.data();
  return finishResult(s, result, count);
}
