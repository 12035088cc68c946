// The string library: format, strip, split and the regexp class.
#include <algorithm>
#include <cstring>
#include <cctype>
#include <cstdio>
#include <string>

#include "sqstdlib.h"

void RegisterFunctions(HSQUIRRELVM v, const SQRegFunction *funcs, size_t n);
bool RexExhausted(SQRex *exp);
bool RexStopped(SQRex *exp);
void RexSetCaller(SQRex *exp, HSQUIRRELVM v);
SQRESULT SetInstanceObject(HSQUIRRELVM v, const void *tag, SQUserPointer p, SQRELEASEHOOK release);

namespace {

// An argument that is not a string reads as empty text; len is the VM's byte size, which exceeds
// strlen when the text holds zero bytes.
const char *Str(HSQUIRRELVM v, SQInteger i, SQInteger *len = nullptr) {
  const SQChar *s = "";
  sq_getstring(v, i, &s);
  if (len) *len = sq_getsize(v, i);
  return s;
}

// Formats the arguments after nformatstringidx into out; false with the VM error set on failure.
// The format ends at its first zero byte.
bool Format(HSQUIRRELVM v, SQInteger fmtidx, std::string &out) {
  const char *fmt = Str(v, fmtidx);
  SQInteger fmtlen = (SQInteger)strlen(fmt);
  SQInteger arg = fmtidx + 1;
  out.clear();
  for (SQInteger i = 0; i < fmtlen;) {
    if (fmt[i] != '%') {
      out.push_back(fmt[i++]);
      continue;
    }
    // "%%" emits one percent sign and uses no argument.
    if (i + 1 < fmtlen && fmt[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    std::string spec = "%";
    ++i;
    // The argument count is checked before the spec is parsed, so a lone '%' at the end with no
    // argument left reports missing parameters rather than an invalid format.
    if (arg > sq_gettop(v)) {
      sq_throwerror(v, "not enough paramters for the given format string");
      return false;
    }
    while (i < fmtlen && strchr("-+ #0", fmt[i])) spec.push_back(fmt[i++]);
    // The width takes at most two digits, so "%123d" fails at its third digit; the precision below
    // has the same limit.
    for (int n = 0; i < fmtlen && isdigit((unsigned char)fmt[i]); ++n) {
      if (n >= 2) {
        sq_throwerror(v, "width format too long");
        return false;
      }
      spec.push_back(fmt[i++]);
    }
    if (i < fmtlen && fmt[i] == '.') {
      spec.push_back(fmt[i++]);
      for (int n = 0; i < fmtlen && isdigit((unsigned char)fmt[i]); ++n) {
        if (n >= 2) {
          sq_throwerror(v, "precision format too long");
          return false;
        }
        spec.push_back(fmt[i++]);
      }
    }
    if (spec.size() > 21) {  // flags, width and precision take at most 20 characters
      sq_throwerror(v, "format too long");
      return false;
    }
    // A spec that runs off the end of the format, as in "%5", has no conversion letter.
    if (i >= fmtlen) {
      sq_throwerror(v, "invalid format");
      return false;
    }
    char conv = fmt[i++];
    // Numeric output longer than 511 bytes is cut by snprintf, and the clamp keeps the appended
    // length within what buf holds; a negative result appends nothing.
    char buf[512];
    switch (conv) {
      case 'd': case 'i': case 'c': case 'o': case 'u': case 'x': case 'X': {
        SQInteger n;
        // A number only: the C API's integer getter would take a bool too.
        if (!(sq_gettype(v, arg) & (OT_INTEGER | OT_FLOAT)) || SQ_FAILED(sq_getinteger(v, arg, &n))) {
          sq_throwerror(v, "integer expected for the specified format");
          return false;
        }
        spec.push_back(conv);
        // Counted, not read to the first zero: "%c" of 0 writes a zero byte.
        out.append(buf, (size_t)std::clamp(snprintf(buf, sizeof buf, spec.c_str(), n), 0, (int)sizeof buf - 1));
        break;
      }
      case 'f': case 'e': case 'E': case 'g': case 'G': {
        SQFloat f;
        // Integers are accepted too, so "%f" of 3 prints 3.000000.
        if (SQ_FAILED(sq_getfloat(v, arg, &f))) {
          sq_throwerror(v, "float expected for the specified format");
          return false;
        }
        spec.push_back(conv);
        out.append(buf, (size_t)std::clamp(snprintf(buf, sizeof buf, spec.c_str(), (double)f), 0, (int)sizeof buf - 1));
        break;
      }
      // The %s piece is sized by a first snprintf pass, so it has no 512-byte limit, and a
      // precision such as "%.3s" cuts the text to 3 bytes.
      case 's': {
        if (sq_gettype(v, arg) != OT_STRING) {
          sq_throwerror(v, "string expected for the specified format");
          return false;
        }
        sq_push(v, arg);
        const char *s = Str(v, -1);
        spec.push_back('s');
        std::string piece;
        int n = snprintf(nullptr, 0, spec.c_str(), s);
        // A result of zero or an encoding failure (negative) leaves the piece empty.
        if (n > 0) {
          piece.resize((size_t)n + 1);
          snprintf(piece.data(), piece.size(), spec.c_str(), s);
          piece.resize((size_t)n);
        }
        out += piece;
        sq_pop(v, 1);
        break;
      }
      default: sq_throwerror(v, "invalid format"); return false;
    }
    // Each conversion uses one argument; arguments left over after the format ends are ignored.
    ++arg;
  }
  return true;
}

// Argument 1 is 'this', so the format is argument 2 and its values follow from argument 3.
SQInteger string_format(HSQUIRRELVM v) {
  std::string out;
  if (!Format(v, 2, out)) return SQ_ERROR;
  sq_pushstring(v, out.data(), (SQInteger)out.size());
  return 1;
}

// Left-stripping ends the text at its first zero byte, as the published library does.
void Strip(HSQUIRRELVM v, bool left, bool right) {
  SQInteger len;
  const char *s = Str(v, 2, &len);
  // Only lstrip on its own switches to strlen; strip and rstrip keep the VM size. Example: lstrip
  // of " a\0b" has strlen 2, so b becomes 1 and the result is "a".
  if (left && !right) len = (SQInteger)strlen(s);
  SQInteger b = 0, e = len;
  if (left)
    while (b < e && isspace((unsigned char)s[b])) ++b;
  if (right)
    while (e > b && isspace((unsigned char)s[e - 1])) --e;
  // When every byte is whitespace, b meets e and an empty string results.
  sq_pushstring(v, s + b, e - b);
}
SQInteger string_strip(HSQUIRRELVM v) { return Strip(v, true, true), 1; }
SQInteger string_lstrip(HSQUIRRELVM v) { return Strip(v, true, false), 1; }
SQInteger string_rstrip(HSQUIRRELVM v) { return Strip(v, false, true), 1; }

// Splits as strtok does: the text and the separators end at their first zero byte, and no
// piece is empty.
SQInteger string_split(HSQUIRRELVM v) {
  // The check uses the VM size, so a separator string holding only a zero byte passes it, then has
  // strlen 0, and nothing is cut except at the end.
  if (sq_getsize(v, 3) == 0) return sq_throwerror(v, "empty separators string");
  const char *s = Str(v, 2);
  const char *seps = Str(v, 3);
  SQInteger len = (SQInteger)strlen(s), nsep = (SQInteger)strlen(seps);
  sq_newarray(v, 0);
  SQInteger start = 0;
  // i runs up to len inclusive so that the last piece is emitted by the i == len case. Example:
  // "a,,b" split on "," cuts at 1, 2 and 4; at 2, i equals start, so no empty piece is added, and
  // the result is ["a", "b"].
  for (SQInteger i = 0; i <= len; ++i) {
    bool cut = i == len || memchr(seps, s[i], (size_t)nsep) != nullptr;
    if (!cut) continue;
    if (i > start) {
      sq_pushstring(v, s + start, i - start);
      sq_arrayappend(v, -2);
    }
    start = i + 1;
  }
  return 1;
}

// ------------------------------------------------------------------ regexp class
const int kRexTag = 0;

// The VM calls this release hook when the instance is released; it frees the compiled expression.
SQInteger RexRelease(SQUserPointer p, SQInteger) {
  sqstd_rex_free(static_cast<SQRex *>(p));
  return 1;
}

// Null when 'this' lacks the regexp tag or holds no compiled expression, so each method turns that
// case into "invalid regexp".
SQRex *RexSelf(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, (SQUserPointer)&kRexTag))) return nullptr;
  return static_cast<SQRex *>(p);
}

SQInteger rex_constructor(HSQUIRRELVM v) {
  const SQChar *error = nullptr;
  // The pattern is compiled before 'this' is checked, so a bad pattern raises the compiler's
  // message in either case.
  SQRex *r = sqstd_rex_compile(Str(v, 2), &error);
  if (!r) return sq_throwerror(v, error);
  if (sq_gettype(v, 1) != OT_INSTANCE) {  // called on the class: compiles, keeps nothing
    sqstd_rex_free(r);
    return 0;
  }
  // SetInstanceObject releases r itself on failure, per its declaration, so r is not freed here.
  return SQ_FAILED(SetInstanceObject(v, &kRexTag, r, RexRelease)) ? SQ_ERROR : 0;
}

// Leaves a table {begin, end} of byte offsets on the stack; end is one past the last byte.
void PushRange(HSQUIRRELVM v, SQInteger begin, SQInteger end) {
  sq_newtable(v);
  sq_pushstring(v, "begin", -1);
  sq_pushinteger(v, begin);
  sq_rawset(v, -3);
  sq_pushstring(v, "end", -1);
  sq_pushinteger(v, end);
  sq_rawset(v, -3);
}


// The error of a match that gave up.
SQInteger RexGaveUp(HSQUIRRELVM v, SQRex *r) {
  return sq_throwerror(v, RexStopped(r) ? "regular expression stopped" : "regular expression too complex for the text");
}

SQInteger rex_match(HSQUIRRELVM v) {
  SQRex *r = RexSelf(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  // The caller is set only for the length of the call and cleared right after.
  RexSetCaller(r, v);
  SQBool m = sqstd_rex_match(r, Str(v, 2));
  RexSetCaller(r, nullptr);
  // Exhaustion is tested before m is pushed, so a match that gave up raises an error whatever m
  // holds.
  if (RexExhausted(r)) return RexGaveUp(v, r);
  sq_pushbool(v, m);
  return 1;
}

// Searches argument 2 from the optional start index in argument 3. Returns 1 with the match in
// b and e, 0 when nothing matched, or SQ_ERROR.
SQInteger Search(HSQUIRRELVM v, SQRex *&r, const char *&s, const char *&b, const char *&e) {
  r = RexSelf(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  SQInteger len, start = 0;
  s = Str(v, 2, &len);
  if (sq_gettop(v) > 2) sq_getinteger(v, 3, &start);
  if (start < 0 || start > len) return 0;  // a start outside the text finds nothing
  // The text ends at its first zero byte, as a C string. The stop hook is asked with v.
  RexSetCaller(r, v);
  // b and e come back as pointers into s, and callers subtract s from them to get offsets.
  SQBool found = sqstd_rex_searchrange(r, s + start, s + strlen(s), &b, &e);
  RexSetCaller(r, nullptr);
  // Exhaustion counts only when nothing was found; a match that was found is returned even if the
  // budget ran out.
  if (!found && RexExhausted(r)) return RexGaveUp(v, r);
  return found ? 1 : 0;
}

SQInteger rex_search(HSQUIRRELVM v) {
  SQRex *r = nullptr;
  const char *s = nullptr, *b = nullptr, *e = nullptr;
  SQInteger found = Search(v, r, s, b, e);
  if (found != 1) return found;
  // Offsets are measured from the start of the whole text, not from the start index: searching
  // "abcabc" for "c" from 3 gives begin 5 and end 6.
  PushRange(v, b - s, e - s);
  return 1;
}

SQInteger rex_capture(HSQUIRRELVM v) {
  SQRex *r = nullptr;
  const char *s = nullptr, *b = nullptr, *e = nullptr;
  SQInteger found = Search(v, r, s, b, e);
  if (found != 1) return found;
  sq_newarray(v, 0);
  // One range per subexpression, in the order sqstd_rex_getsubexp numbers them.
  for (SQInteger i = 0; i < sqstd_rex_getsubexpcount(r); ++i) {
    SQRexMatch m;
    sqstd_rex_getsubexp(r, i, &m);
    if (m.len > 0) PushRange(v, m.begin - s, m.begin - s + m.len);
    else PushRange(v, 0, 0);  // an empty or missing capture reads as the text's first 0 bytes
    sq_arrayappend(v, -2);
  }
  return 1;
}

SQInteger rex_subexpcount(HSQUIRRELVM v) {
  SQRex *r = RexSelf(v);
  if (!r) return sq_throwerror(v, "invalid regexp");
  sq_pushinteger(v, sqstd_rex_getsubexpcount(r));
  return 1;
}

// Makes typeof report "regexp" for instances.
SQInteger rex_typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  return 1;
}

// The constructor's "." accepts any 'this', which is what lets the class itself be called; search
// and capture take an optional start number.
const SQRegFunction kRexMethods[] = {
    {"constructor", rex_constructor, 2, ".s"},   {"search", rex_search, -2, "xsn"},
    {"match", rex_match, 2, "xs"},               {"capture", rex_capture, -2, "xsn"},
    {"subexpcount", rex_subexpcount, 1, "x"},    {"_typeof", rex_typeof, 1, "x"},
};

// "." accepts any 'this', so these can be called as plain functions of the table they are placed
// in.
const SQRegFunction kStringFuncs[] = {
    {"format", string_format, -2, ".s"}, {"strip", string_strip, 2, ".s"},
    {"lstrip", string_lstrip, 2, ".s"},  {"rstrip", string_rstrip, 2, ".s"},
    {"split", string_split, 3, ".ss"},
};

}  // namespace

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output) {
  std::string out;
  // A negative index counts from the top of the stack: with 4 slots, -2 becomes 3.
  if (nformatstringidx < 0) nformatstringidx = sq_gettop(v) + nformatstringidx + 1;
  if (!Format(v, nformatstringidx, out)) return SQ_ERROR;
  // The text stays valid only until the VM's scratchpad is next requested; the terminating zero is
  // copied, but outlen leaves it out.
  SQChar *buf = sq_getscratchpad(v, (SQInteger)out.size() + 1);
  memcpy(buf, out.c_str(), out.size() + 1);
  if (outlen) *outlen = (SQInteger)out.size();
  *output = buf;
  return SQ_OK;
}

// Expects the target table on top of the stack: the regexp class goes in as its "regexp" slot,
// then the string functions are added to the same table.
SQRESULT sqstd_register_stringlib(HSQUIRRELVM v) {
  sq_pushstring(v, "regexp", -1);
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, (SQUserPointer)&kRexTag);
  RegisterFunctions(v, kRexMethods, sizeof kRexMethods / sizeof kRexMethods[0]);
  sq_newslot(v, -3, SQFalse);
  RegisterFunctions(v, kStringFuncs, sizeof kStringFuncs / sizeof kStringFuncs[0]);
  return SQ_OK;
}
