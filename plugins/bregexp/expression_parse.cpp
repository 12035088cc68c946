// Takes Perl-style expression texts apart: operator, delimiter, sections and flags.
// The scan steps over double-byte characters whole, so a second byte equal to "\\"
// or to the delimiter neither escapes nor ends a section.
#include <cctype>
#include <cstring>

#include "plugins/bregexp/bregexp_internal.h"

static bool isDelimiter(unsigned char c) {
  return c > 0x20 && c < 0x7F && !std::isalnum(c) && c != '\\';
}

// Reads one section up to the closing delimiter; p is left just past it.
static bool readSection(const char*& p, char delimiter, std::string& out) {
  while (*p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == static_cast<unsigned char>(delimiter)) {
      ++p;
      return true;
    }
    if (c == '\\' && p[1]) {
      // An escaped double-byte character is copied whole, its escape dropped.
      if (isSjisLead(static_cast<unsigned char>(p[1])) && p[2]) {
        out.append(p + 1, 2);
        p += 3;
        continue;
      }
      out.append(p, 2);
      p += 2;
      continue;
    }
    if (isSjisLead(c) && p[1]) {
      out.append(p, 2);
      p += 2;
      continue;
    }
    out.push_back(*p++);
  }
  return false;
}

bool parseExpression(const char* text, ExpressionKind kind, ParsedExpression& out, std::string& error) {
  out = ParsedExpression();
  if (!text) {
    error = "no expression";
    return false;
  }
  const char* p = text;
  while (*p == ' ' || *p == '\t')
    ++p;
  switch (kind) {
  case kMatchExpression:
    if (*p == 'm' && isDelimiter(static_cast<unsigned char>(p[1])))
      ++p;
    break;
  case kSubstExpression:
    if (*p != 's' || !isDelimiter(static_cast<unsigned char>(p[1]))) {
      error = "not a substitution s///";
      return false;
    }
    ++p;
    break;
  case kTransExpression:
    if (p[0] == 't' && p[1] == 'r')
      p += 2;
    else if (p[0] == 'y')
      ++p;
    else {
      error = "not a transliteration tr///";
      return false;
    }
    break;
  }
  if (!isDelimiter(static_cast<unsigned char>(*p))) {
    error = "no delimiter";
    return false;
  }
  char delimiter = *p++;
  if (!readSection(p, delimiter, out.pattern)) {
    error = "unterminated expression";
    return false;
  }
  if (kind != kMatchExpression && !readSection(p, delimiter, out.replacement)) {
    error = "unterminated replacement";
    return false;
  }
  // Flags; letters this library has no use for are ignored.
  for (; *p; ++p) {
    switch (*p) {
    case 'g': out.global = true; break;
    case 'i': out.ignoreCase = true; break;
    case 'm': out.multiLine = true; break;
    case 'x': out.extended = true; break;
    case 'k': out.doubleByte = true; break;
    case 'c': out.complement = true; break;
    case 'd': out.deleteRest = true; break;
    case 's':
      if (kind == kTransExpression)
        out.squeeze = true;
      else
        out.dotAll = true;
      break;
    default: break;
    }
  }
  return true;
}
