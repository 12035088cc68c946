// The double-byte string functions of Lua (see the header). Lua errors unwind these
// frames with longjmp, so they own no memory: results are built in luaL_Buffers.
#include "script/lua/lua_dbcs_string.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <lua.hpp>

#include "script/lua/lua_pattern.h"
#include "runtime/dbcs.h"

namespace {

inline unsigned char uc(char c) { return static_cast<unsigned char>(c); }

int strMblen(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  const char* e = s + l;
  lua_Integer count = 0;
  for (const char* p = s; p < e; p += luaCharLength(p, e)) ++count;
  lua_pushinteger(L, count);
  return 1;
}

// Characters i to j (from 1; j defaults to -1). Negative positions count back from the
// byte length, as string.sub does. A start past the last character gives an empty string
// and an end past it the rest of the string, so a character is never cut.
// A position argument clamped to +-(len + 1) before it becomes an integer: converting
// -2^63, +-inf or NaN straight to one is undefined, and nothing past the ends matters.
lua_Integer positionArg(lua_State* L, int arg, lua_Integer len, lua_Number otherwise) {
  lua_Number n = luaL_optnumber(L, arg, otherwise);
  if (n != n) n = 0;  // NaN
  const lua_Number bound = static_cast<lua_Number>(len) + 1;
  if (n > bound) n = bound;
  if (n < -bound) n = -bound;
  return static_cast<lua_Integer>(n);
}

int strMbsub(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  lua_Integer len = static_cast<lua_Integer>(l);
  luaL_checknumber(L, 2);
  lua_Integer i = positionArg(L, 2, len, 0);
  lua_Integer j = positionArg(L, 3, len, -1);
  if (i < 0) i = -i > len ? 0 : len + 1 + i;
  if (j < 0) j = -j > len ? 0 : len + 1 + j;
  if (i < 1) i = 1;
  if (j > len) j = len;
  if (i > j) {
    lua_pushliteral(L, "");
    return 1;
  }
  const char* e = s + l;
  const char* first = nullptr;
  const char* last = e;
  lua_Integer k = 1;
  for (const char* p = s; p < e; ++k) {
    size_t n = luaCharLength(p, e);
    if (k == i) first = p;
    if (k == j) {
      last = p + n;
      break;
    }
    p += n;
  }
  if (!first) {
    lua_pushliteral(L, "");
    return 1;
  }
  lua_pushlstring(L, first, static_cast<size_t>(last - first));
  return 1;
}

// lower / upper: single bytes through the C library, double-byte characters unchanged.
int changeCase(lua_State* L, int (*change)(int)) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  luaL_Buffer b;
  char* p = luaL_buffinitsize(L, &b, l);
  const char* e = s + l;
  for (size_t i = 0; i < l;) {
    if (luaCharLength(s + i, e) == 2) {
      p[i] = s[i];
      p[i + 1] = s[i + 1];
      i += 2;
    } else {
      p[i] = static_cast<char>(change(uc(s[i])));
      ++i;
    }
  }
  luaL_pushresultsize(&b, l);
  return 1;
}

int strLower(lua_State* L) { return changeCase(L, tolower); }
int strUpper(lua_State* L) { return changeCase(L, toupper); }

// The characters in reverse order, each one intact.
int strReverse(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  luaL_Buffer b;
  char* p = luaL_buffinitsize(L, &b, l);
  const char* e = s + l;
  for (size_t i = 0; i < l;) {
    size_t n = luaCharLength(s + i, e);
    memcpy(p + l - i - n, s + i, n);
    i += n;
  }
  luaL_pushresultsize(&b, l);
  return 1;
}

// "%q": quoted so that the engine's Lua compiler reads the same bytes back. Its lexer
// takes a lead byte and the byte after it as text, so such a pair is written as it is (a
// second byte "\\" gets no escape); a lead byte that ends the string is written as an
// escape, since the closing quote after it would be taken as its second byte.
void addQuoted(lua_State* L, luaL_Buffer* b, int arg) {
  size_t l;
  const char* s = luaL_checklstring(L, arg, &l);
  luaL_addchar(b, '"');
  for (size_t i = 0; i < l; ++i) {
    unsigned char c = uc(s[i]);
    if (isLeadByte(c) && i + 1 < l) {
      luaL_addchar(b, s[i]);
      luaL_addchar(b, s[i + 1]);
      ++i;
    } else if (c == '"' || c == '\\' || c == '\n') {
      luaL_addchar(b, '\\');
      luaL_addchar(b, s[i]);
    } else if (c == '\0' || iscntrl(c) || isLeadByte(c)) {
      char buff[10];
      if (i + 1 < l && isdigit(uc(s[i + 1])))
        snprintf(buff, sizeof buff, "\\%03d", c);
      else
        snprintf(buff, sizeof buff, "\\%d", c);
      luaL_addstring(b, buff);
    } else {
      luaL_addchar(b, s[i]);
    }
  }
  luaL_addchar(b, '"');
}

constexpr char kFormatFlags[] = "-+ #0";
constexpr size_t kMaxFormat = sizeof(kFormatFlags) + 2 + 10;  // "%", flags, "ll", width, precision, option
constexpr size_t kMaxItem = 512;

const char* scanFormat(lua_State* L, const char* strfrmt, char* form) {
  const char* p = strfrmt;
  while (*p != '\0' && strchr(kFormatFlags, *p) != nullptr) p++;
  if (static_cast<size_t>(p - strfrmt) >= sizeof(kFormatFlags)) luaL_error(L, "invalid format (repeated flags)");
  if (isdigit(uc(*p))) p++;  // width, two digits at most
  if (isdigit(uc(*p))) p++;
  if (*p == '.') {
    p++;
    if (isdigit(uc(*p))) p++;  // precision, two digits at most
    if (isdigit(uc(*p))) p++;
  }
  if (isdigit(uc(*p))) luaL_error(L, "invalid format (width or precision too long)");
  *(form++) = '%';
  memcpy(form, strfrmt, static_cast<size_t>(p - strfrmt + 1));
  form += p - strfrmt + 1;
  *form = '\0';
  return p;
}

// Inserts a length modifier before the conversion letter at the end of form.
void addLengthModifier(char* form, const char* lenmod) {
  size_t l = strlen(form);
  size_t lm = strlen(lenmod);
  char spec = form[l - 1];
  strcpy(form + l - 1, lenmod);
  form[l + lm - 1] = spec;
  form[l + lm] = '\0';
}

int strFormat(lua_State* L) {
  int top = lua_gettop(L);
  int arg = 1;
  size_t sfl;
  const char* strfrmt = luaL_checklstring(L, arg, &sfl);
  const char* strfrmt_end = strfrmt + sfl;
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  while (strfrmt < strfrmt_end) {
    if (*strfrmt != '%') {
      luaL_addchar(&b, *strfrmt++);
    } else if (*++strfrmt == '%') {
      luaL_addchar(&b, *strfrmt++);  // %%
    } else {
      char form[kMaxFormat];
      char* buff = luaL_prepbuffsize(&b, kMaxItem);
      int nb = 0;
      if (++arg > top) luaL_argerror(L, arg, "no value");
      strfrmt = scanFormat(L, strfrmt, form);
      switch (*strfrmt++) {
        case 'c':
          nb = snprintf(buff, kMaxItem, form, luaL_checkint(L, arg));
          break;
        case 'd':
        case 'i': {
          lua_Number n = luaL_checknumber(L, arg);
          luaL_argcheck(L, n >= -9223372036854775808.0 && n < 9223372036854775808.0, arg,
                        "not a number in proper range");
          long long ni = static_cast<long long>(n);
          addLengthModifier(form, "ll");
          nb = snprintf(buff, kMaxItem, form, ni);
          break;
        }
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
          lua_Number n = luaL_checknumber(L, arg);
          luaL_argcheck(L, n > -1 && n < 18446744073709551616.0, arg, "not a non-negative number in proper range");
          unsigned long long ni = static_cast<unsigned long long>(n);
          addLengthModifier(form, "ll");
          nb = snprintf(buff, kMaxItem, form, ni);
          break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'a':
        case 'A':
        case 'g':
        case 'G':
          nb = snprintf(buff, kMaxItem, form, static_cast<double>(luaL_checknumber(L, arg)));
          break;
        case 'q':
          addQuoted(L, &b, arg);
          break;
        case 's': {
          size_t l;
          const char* s = luaL_tolstring(L, arg, &l);
          if (!strchr(form, '.') && l >= 100) {
            luaL_addvalue(&b);  // too long to format: kept as it is
          } else {
            nb = snprintf(buff, kMaxItem, form, s);
            lua_pop(L, 1);
          }
          break;
        }
        default:
          return luaL_error(L, "invalid option '%%%c' to 'format'", *(strfrmt - 1));
      }
      if (nb < 0) nb = 0;
      if (static_cast<size_t>(nb) >= kMaxItem) nb = static_cast<int>(kMaxItem - 1);  // cut, as snprintf did
      luaL_addsize(&b, static_cast<size_t>(nb));
    }
  }
  luaL_pushresult(&b);
  return 1;
}

// Defined in every state: for c in eachmbc(s) do ... end walks the characters of s.
constexpr char kEachmbcChunk[] =
    "function eachmbc(mbs) local r = mbs return function () local l = nil "
    "if string.mblen(r) > 1 then l = string.mbsub(r, 1, 1) r = string.mbsub(r, 2) "
    "elseif string.mblen(r) == 1 then l = r r = \"\" end return l end end";

const luaL_Reg kDbcsStringFunctions[] = {
    {"find", luaDbcsFind},     {"format", strFormat}, {"gmatch", luaDbcsGmatch}, {"gsub", luaDbcsGsub},
    {"lower", strLower},       {"match", luaDbcsMatch}, {"reverse", strReverse}, {"upper", strUpper},
    {"mbsub", strMbsub},       {"mblen", strMblen},   {nullptr, nullptr},
};

}  // namespace

void openLuaDbcsString(lua_State* L) {
  int top = lua_gettop(L);
  lua_getglobal(L, "string");
  if (lua_istable(L, -1)) {
    luaL_setfuncs(L, kDbcsStringFunctions, 0);
    if (luaL_loadbufferx(L, kEachmbcChunk, sizeof kEachmbcChunk - 1, "=eachmbc", "t") == LUA_OK)
      lua_pcall(L, 0, 0, 0);  // results and failures are of no interest
  }
  lua_settop(L, top);
}
