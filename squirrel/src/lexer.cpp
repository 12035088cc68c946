/*
 * Turns a byte buffer of Squirrel source into tokens, one per call to Lex. Lex skips whitespace
 * and comments, then picks a token from its first byte, passing quotes to ReadString and digits to
 * ReadNumber. The token's value is left in svalue, ivalue or fvalue. Each call also records the
 * previous token, whether a line break was skipped, and where the new token starts. On a lexical
 * error Fail sets error and the token becomes TK_ERROR. TokenText maps token codes back to text
 * for messages.
 */
#include "lexer.h"

#include <cstdlib>
#include <cstring>

namespace {
struct Keyword {
  const char *text;
  int token;
};
// Shared by TokenText and by identifier matching in Lex. Both search it linearly, and each text
// appears once, so the order does not matter.
const Keyword kKeywords[] = {
    {"base", TK_BASE}, {"break", TK_BREAK}, {"case", TK_CASE}, {"catch", TK_CATCH}, {"class", TK_CLASS},
    {"clone", TK_CLONE}, {"continue", TK_CONTINUE}, {"const", TK_CONST}, {"default", TK_DEFAULT},
    {"delete", TK_DELETE}, {"else", TK_ELSE}, {"enum", TK_ENUM}, {"extends", TK_EXTENDS}, {"for", TK_FOR},
    {"foreach", TK_FOREACH}, {"function", TK_FUNCTION}, {"if", TK_IF}, {"in", TK_IN}, {"local", TK_LOCAL},
    {"null", TK_NULL}, {"resume", TK_RESUME}, {"return", TK_RETURN}, {"switch", TK_SWITCH}, {"this", TK_THIS},
    {"throw", TK_THROW}, {"try", TK_TRY}, {"typeof", TK_TYPEOF}, {"while", TK_WHILE}, {"yield", TK_YIELD},
    {"do", TK_DO}, {"instanceof", TK_INSTANCEOF}, {"true", TK_TRUE}, {"false", TK_FALSE}, {"static", TK_STATIC},
};
// Only ASCII letters and underscore start a name, so bytes of 0x80 and above fall through to the
// single-byte token path in Lex.
bool IsIdStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// Returns -1 for any other value, including Peek's -1 at end of input, so callers stop on a
// negative result.
int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Checks keywords first, then multi-character operators; any other code is shown as the single
// character it stands for.
const char *SQLexer::TokenText(int tok) {
  for (const Keyword &k : kKeywords)
    if (k.token == tok) return k.text;
  switch (tok) {
    case TK_IDENTIFIER: return "IDENTIFIER";
    case TK_STRING_LITERAL: return "STRING_LITERAL";
    case TK_INTEGER: return "INTEGER";
    case TK_FLOAT: return "FLOAT";
    case TK_EOF: return "EOF";
    case TK_EQ: return "==";
    case TK_NE: return "!=";
    case TK_LE: return "<=";
    case TK_GE: return ">=";
    case TK_AND: return "&&";
    case TK_OR: return "||";
    case TK_NEWSLOT: return "<-";
    case TK_3WAYSCMP: return "<=>";
    case TK_SHIFTL: return "<<";
    case TK_SHIFTR: return ">>";
    case TK_USHIFTR: return ">>>";
    case TK_PLUSEQ: return "+=";
    case TK_MINUSEQ: return "-=";
    case TK_MULEQ: return "*=";
    case TK_DIVEQ: return "/=";
    case TK_MODEQ: return "%=";
    case TK_PLUSPLUS: return "++";
    case TK_MINUSMINUS: return "--";
    case TK_DOUBLE_COLON: return "::";
    case TK_VARPARAMS: return "...";
    case TK_ATTR_OPEN: return "</";
    case TK_ATTR_CLOSE: return "/>";
  }
  // The buffer is per thread and rewritten by each fallback call, so the returned text lasts only
  // until the next such call on the same thread.
  static thread_local char buf[2];
  buf[0] = (char)tok;
  buf[1] = 0;
  return buf;
}

int SQLexer::Lex() {
  // Saved before any skipping, so prevline is the line the cursor was on just after the previous
  // token.
  prevtoken = token;
  // Only a line feed skipped here sets this. '#' and '//' comments stop before their line feed, so
  // it is still seen; line breaks inside block comments do not set it.
  newlinebefore = false;
  prevline = line;
  for (;;) {
    int c = Peek();
    // Reset on every pass, so the position is that of the token's first byte rather than of
    // skipped whitespace.
    tokline = line;
    tokcol = col;
    switch (c) {
      case -1: return token = TK_EOF;
      case '\n': newlinebefore = true; Next(); continue;
      case ' ': case '\t': case '\r': case '\v': case '\f': Next(); continue;
      case '#': while (Peek() != -1 && Peek() != '\n') Next(); continue;
      case '/':
        // '//' is tested before '/=' and '/>', so "//=" is a comment.
        if (Peek(1) == '/') {
          while (Peek() != -1 && Peek() != '\n') Next();
          continue;
        }
        if (Peek(1) == '*') {
          Next();
          Next();
          for (;;) {
            if (Peek() == -1) return Fail("missing \"*/\" in comment");
            if (Peek() == '*' && Peek(1) == '/') {
              Next();
              Next();
              break;
            }
            NextInText();  // a line break inside a comment does not end a statement
          }
          continue;
        }
        // Longest match first: "/=" gives TK_DIVEQ, "/>" gives TK_ATTR_CLOSE, and a lone '/' gives
        // itself.
        Next();
        if (Peek() == '=') { Next(); return token = TK_DIVEQ; }
        if (Peek() == '>') { Next(); return token = TK_ATTR_CLOSE; }
        return token = '/';
      case '=':
        Next();
        if (Peek() == '=') { Next(); return token = TK_EQ; }
        return token = '=';
      case '<':
        Next();
        // "<=>" is checked inside the "<=" branch: "<=>" gives TK_3WAYSCMP, while "<=x" gives
        // TK_LE and leaves x.
        if (Peek() == '=') {
          Next();
          if (Peek() == '>') { Next(); return token = TK_3WAYSCMP; }
          return token = TK_LE;
        }
        if (Peek() == '-') { Next(); return token = TK_NEWSLOT; }
        if (Peek() == '<') { Next(); return token = TK_SHIFTL; }
        if (Peek() == '/') { Next(); return token = TK_ATTR_OPEN; }
        return token = '<';
      case '>':
        Next();
        if (Peek() == '=') { Next(); return token = TK_GE; }
        // ">>>" gives TK_USHIFTR and ">>" gives TK_SHIFTR; ">>=" is read as TK_SHIFTR then '='.
        if (Peek() == '>') {
          Next();
          if (Peek() == '>') { Next(); return token = TK_USHIFTR; }
          return token = TK_SHIFTR;
        }
        return token = '>';
      case '!':
        Next();
        if (Peek() == '=') { Next(); return token = TK_NE; }
        return token = '!';
      case '@':
        Next();
        // '@' directly followed by '"' opens a verbatim string; ReadString consumes that quote.
        if (Peek() == '"') return ReadString('"', true);
        return token = '@';
      case '"': case '\'': return ReadString(c, false);
      case '{': case '}': case '(': case ')': case '[': case ']': case ';': case ',': case '?': case '^':
      case '~':
        Next();
        return token = c;
      case '.':
        Next();
        // Only three dots make TK_VARPARAMS; "..x" gives two '.' tokens.
        if (Peek() == '.' && Peek(1) == '.') {
          Next();
          Next();
          return token = TK_VARPARAMS;
        }
        return token = '.';
      case '&':
        Next();
        if (Peek() == '&') { Next(); return token = TK_AND; }
        return token = '&';
      case '|':
        Next();
        if (Peek() == '|') { Next(); return token = TK_OR; }
        return token = '|';
      case ':':
        Next();
        if (Peek() == ':') { Next(); return token = TK_DOUBLE_COLON; }
        return token = ':';
      case '*':
        Next();
        if (Peek() == '=') { Next(); return token = TK_MULEQ; }
        return token = '*';
      case '%':
        Next();
        if (Peek() == '=') { Next(); return token = TK_MODEQ; }
        return token = '%';
      case '-':
        Next();
        if (Peek() == '=') { Next(); return token = TK_MINUSEQ; }
        if (Peek() == '-') { Next(); return token = TK_MINUSMINUS; }
        return token = '-';
      case '+':
        Next();
        if (Peek() == '=') { Next(); return token = TK_PLUSEQ; }
        if (Peek() == '+') { Next(); return token = TK_PLUSPLUS; }
        return token = '+';
      default:
        // A leading point, as in ".5", is read as '.' followed by the number 5.
        if (IsDigit(c)) return ReadNumber();
        if (IsIdStart(c)) {
          svalue.clear();
          while (IsIdStart(Peek()) || IsDigit(Peek())) {
            svalue.push_back((char)Peek());
            Next();
          }
          // Matched against the whole word, so "format" is an identifier, not "for" followed by
          // "mat".
          for (const Keyword &k : kKeywords)
            if (svalue == k.text) return token = k.token;
          return token = TK_IDENTIFIER;
        }
        // Any other byte is a token of its own, which the parser then refuses where it stands.
        if (c < 0x20 || c == 0x7F) return Fail("unexpected character(control)");
        Next();
        return token = c;
    }
  }
}

// A plain literal allows escapes and rejects raw line feeds. A verbatim literal (@"...") takes
// every byte as text, and a doubled delimiter stands for one. A single-quoted literal becomes a
// TK_INTEGER character constant.
int SQLexer::ReadString(int delim, bool verbatim) {
  Next();  // opening quote
  svalue.clear();
  for (;;) {
    int c = Peek();
    if (c == -1) return Fail("unfinished string");
    if (c == '\n' && !verbatim) return Fail("newline in a constant");
    if (c == delim) {
      Next();
      // For example, @"a""b" yields the three bytes a"b.
      if (verbatim && Peek() == delim) {
        svalue.push_back((char)delim);
        Next();
        continue;
      }
      break;
    }
    // 0x80 itself is not a lead byte and is copied as a plain byte further down.
    if (c >= 0x81) {
      // A double-byte character: the lead byte and whatever follows it are text (a
      // backslash or a line feed as second byte starts nothing); only the delimiter still
      // closes the literal.
      svalue.push_back((char)c);
      Next();
      int t = Peek();
      if (t == -1 || t == delim) continue;
      svalue.push_back((char)t);
      Next();
      continue;
    }
    if (c == '\\' && !verbatim) {
      Next();
      int e = Peek();
      // The !e test is needed because strchr finds a NUL as the string's terminator, so e == 0
      // would otherwise pass as a known escape.
      if (!e || !strchr("tabnrvf0\\\"'x", e)) return Fail("unrecognised escaper char");  // at the char
      Next();
      switch (e) {
        case 't': svalue.push_back('\t'); break;
        case 'a': svalue.push_back('\a'); break;
        case 'b': svalue.push_back('\b'); break;
        case 'n': svalue.push_back('\n'); break;
        case 'r': svalue.push_back('\r'); break;
        case 'v': svalue.push_back('\v'); break;
        case 'f': svalue.push_back('\f'); break;
        case '0': svalue.push_back('\0'); break;
        case '\\': svalue.push_back('\\'); break;
        case '"': svalue.push_back('"'); break;
        case '\'': svalue.push_back('\''); break;
        case 'x': {
          if (HexValue(Peek()) < 0) return Fail("hexadecimal number expected");
          unsigned v = 0;
          // One to four hex digits are read, and only the low byte is kept. "\x41" gives 'A',
          // "\x1234" gives 0x34, and in "\x12345" the fifth digit stays as the text '5'.
          for (int n = 0; n < 4 && HexValue(Peek()) >= 0; ++n) {
            v = v * 16 + (unsigned)HexValue(Peek());
            Next();
          }
          svalue.push_back((char)v);
          break;
        }
        default: return Fail("unrecognised escaper char");
      }
      continue;
    }
    svalue.push_back((char)c);
    if (verbatim) NextInText();
    else Next();
  }
  // 'a' gives 97, and the byte 0xE9 gives -23 because it is read as a signed byte. A double-byte
  // character holds two bytes and so fails as too long.
  if (delim == '\'') {
    if (svalue.empty()) return Fail("empty constant");
    if (svalue.size() > 1) return Fail("constant too long");
    ivalue = (signed char)svalue[0];  // a character is a signed byte
    return token = TK_INTEGER;
  }
  return token = TK_STRING_LITERAL;
}

int SQLexer::ReadNumber() {
  std::string text;
  // Up to eight hex digits are allowed, and a ninth fails. The value wraps into 32 bits, so
  // 0xFFFFFFFF gives -1.
  if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
    Next();
    Next();
    uint32_t v = 0;
    int n = 0;
    while (HexValue(Peek()) >= 0) {
      v = v * 16 + (uint32_t)HexValue(Peek());
      Next();
      if (++n > 8) return Fail("too many digits for an Hex number");
    }
    ivalue = (int32_t)v;
    return token = TK_INTEGER;
  }
  // Octal only when a 0 is followed by 0–7: "017" is 15 and "0178" fails. "08" and "09" go to the
  // decimal path and give 8 and 9.
  if (Peek() == '0' && Peek(1) >= '0' && Peek(1) <= '7') {  // octal
    Next();
    uint32_t v = 0;
    while (Peek() >= '0' && Peek() <= '7') {
      v = v * 8 + (uint32_t)(Peek() - '0');
      Next();
    }
    if (IsDigit(Peek())) return Fail("invalid octal number");
    ivalue = (int32_t)v;
    return token = TK_INTEGER;
  }
  // Digits, points and exponents run on as one number, read as far as it makes sense: "1.5.5"
  // is 1.5 and "5.len()" the float 5 followed by len().
  bool isfloat = false;
  // Every digit and point read here is consumed, even past where strtod stops, so the trailing
  // ".5" of "1.5.5" is swallowed.
  for (;;) {
    int c = Peek();
    if (IsDigit(c)) {
      text.push_back((char)c);
    } else if (c == '.') {
      isfloat = true;
      text.push_back('.');
    } else if (c == 'e' || c == 'E') {
      isfloat = true;
      text.push_back('e');
      Next();
      if (Peek() == '+' || Peek() == '-') {
        text.push_back((char)Peek());
        Next();
      }
      if (!IsDigit(Peek())) return Fail("exponent expected");
      // Skips the Next below, because 'e' and any sign were already consumed.
      continue;
    } else {
      break;
    }
    Next();
  }
  if (isfloat) {
    // strtod stops at the first character it cannot use, so extra points and anything after them
    // are ignored.
    fvalue = (float)strtod(text.c_str(), nullptr);  // read as a double, then rounded to float
    return token = TK_FLOAT;
  }
  uint32_t v = 0;  // past 32 bits only the low 32 bits stay
  // For example, "2147483648" becomes INT32_MIN and "4294967297" becomes 1.
  for (char ch : text) v = v * 10 + (uint32_t)(ch - '0');
  ivalue = (int32_t)v;
  return token = TK_INTEGER;
}
