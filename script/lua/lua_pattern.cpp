// Pattern matching of the Lua string library, double-byte aware.
//
// The structure follows the 5.2 manual's rules: a recursive matcher over pattern items
// with captures, anchors, %b, %f and back-references. A double-byte character is one
// subject character and one literal pattern item; "." and sets match it whole, ranges
// compare codes (lead * 256 + second), and the repetitions step over whole characters.
// Positions are byte positions. Lua errors unwind these frames with longjmp, so nothing
// here owns memory: scratch space comes from Lua userdata.
#include "script/lua/lua_pattern.h"

#include <cctype>
#include <cstring>

#include <lua.hpp>

namespace {

// The capture array has this many slots; startCapture raises "too many captures" when a 33rd would
// be opened.
constexpr int kMaxCaptures = 32;
// Recursion budget for doMatch: each call takes one and gives it back on return, so this bounds
// nesting, not total work.
constexpr int kMaxMatchDepth = 200;
// Markers kept in a capture's len: -1 while the capture is open (no ")" yet), -2 for a position
// capture "()", whose value is pushed as a 1-based integer.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';
// If none of these bytes occurs in the pattern, string.find does a plain byte search.
constexpr char kSpecials[] = "^$*+?.([%-";

// Bytes 0x80 and up become 128..255 rather than negative, so the ctype calls and charCode
// arithmetic get valid values.
inline unsigned char patternByte(char c) { return static_cast<unsigned char>(c); }

// One match attempt: src_init..src_end is the subject and p_end the pattern end; level counts
// captures started so far and is reset to 0 before each start position.
struct MatchState {
  int matchdepth;
  const char* src_init;
  const char* src_end;
  const char* p_end;
  lua_State* L;
  int level;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

const char* doMatch(MatchState* ms, const char* s, const char* p);

// Code of the character of n bytes at s.
inline int charCode(const char* s, size_t n) { return n == 2 ? patternByte(s[0]) * 256 + patternByte(s[1]) : patternByte(s[0]); }

// l arrives as the digit character: "%1" gives 0, "%0" gives -1 and so fails. Only a capture
// already opened and closed can be referred to.
int checkCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  return l;
}

// Closes the innermost open capture, searching back from the last one started; a ")" with none
// open is an error.
int captureToClose(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--)
    if (ms->capture[level].len == kCapUnfinished) return level;
  return luaL_error(ms->L, "invalid pattern capture");
}

// End of the single-character item at p.
const char* classEnd(MatchState* ms, const char* p) {
  // p is moved past the first byte, so each case sees what follows it.
  switch (*p++) {
    case kEsc:
      if (p == ms->p_end) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;  // the escaped item is one byte
    case '[':
      // The "^" is passed before the loop, so in "[^]]" the "]" right after it is still a member.
      if (p < ms->p_end && *p == '^') p++;
      do {  // look for the "]"; the first member may be one
        if (p >= ms->p_end) luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*p == kEsc) {
          p++;
          if (p < ms->p_end) p += luaCharLength(p, ms->p_end);  // "%]", or "%" and a whole character
        } else {
          p += luaCharLength(p, ms->p_end);  // a "]" as second byte does not close the set
        }
      } while (p >= ms->p_end || *p != ']');
      return p + 1;
    default:
      // A literal takes one or two bytes as luaCharLength decides, so a lead and trail byte pair
      // forms a single item.
      return p - 1 + luaCharLength(p - 1, ms->p_end);
  }
}

// Class letter cl against a character code; double-byte codes belong to no class.
int matchClass(int c, int cl) {
  // The ctype functions only take values up to 255 (or EOF), so double-byte codes are kept away
  // from them.
  int res;
  bool wide = c > 0xFF;
  switch (tolower(cl)) {
    case 'a': res = !wide && isalpha(c); break;
    case 'c': res = !wide && iscntrl(c); break;
    case 'd': res = !wide && isdigit(c); break;
    case 'g': res = !wide && isgraph(c); break;
    case 'l': res = !wide && islower(c); break;
    case 'p': res = !wide && ispunct(c); break;
    case 's': res = !wide && isspace(c); break;
    case 'u': res = !wide && isupper(c); break;
    case 'w': res = !wide && isalnum(c); break;
    case 'x': res = !wide && isxdigit(c); break;
    case 'z': res = (c == 0); break;  // deprecated option
    // A letter that is no class compares literally: "%." tests c == 46.
    default: return cl == c;
  }
  // An uppercase letter negates, so a double-byte character matches "%A", "%S" or "%W".
  return islower(cl) ? res : !res;
}

// Set from p ("[") to ec (its "]") against a character code.
int matchBracketClass(int c, const char* p, const char* ec) {
  // sig is returned on a hit and !sig when nothing in the set matches; "[^" flips both.
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;
  }
  p++;
  while (p < ec) {
    if (*p == kEsc && p + 1 < ec) {
      p++;
      size_t n = luaCharLength(p, ec);
      // An escaped double-byte character is a literal; an escaped byte goes through matchClass, so
      // "%a" is a class and "%]" the bracket itself.
      if (n == 2 ? charCode(p, 2) == c : matchClass(c, patternByte(*p))) return sig;
      p += n;
      continue;
    }
    size_t n1 = luaCharLength(p, ec);
    // A range needs a character after the "-" before ec, so in "[a-]" the "-" is a member. Ends
    // compare as codes: "[a-z]" covers 97..122, and a range between two double-byte characters
    // covers every code between them.
    if (p + n1 + 1 < ec && p[n1] == '-') {
      const char* q = p + n1 + 1;
      size_t n2 = luaCharLength(q, ec);
      if (charCode(p, n1) <= c && c <= charCode(q, n2)) return sig;
      p = q + n2;
      continue;
    }
    if (charCode(p, n1) == c) return sig;
    p += n1;
  }
  return !sig;
}

// Bytes of the subject character at s when it matches the item p..ep, else 0.
size_t singleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
  // Past the subject's end there is no character to match.
  if (s >= ms->src_end) return 0;
  size_t n = luaCharLength(s, ms->src_end);
  int c = charCode(s, n);
  bool ok;
  switch (*p) {
    case '.': ok = true; break;
    case kEsc: ok = matchClass(c, patternByte(*(p + 1))); break;
    case '[': ok = matchBracketClass(c, p, ep - 1); break;
    default: ok = charCode(p, static_cast<size_t>(ep - p)) == c; break;
  }
  // Callers advance by the returned count, so they always step over a whole character.
  return ok ? n : 0;
}

// Byte-wise nesting count: with "%b()" on "(a(b))c" it returns the position just after the second
// ")". The subject must start with the opening byte.
const char* matchBalance(MatchState* ms, const char* s, const char* p) {
  // "%b" must be followed by two pattern bytes.
  if (p >= ms->p_end - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (s >= ms->src_end || *s != *p) return nullptr;
  char b = *p, e = *(p + 1);
  int cont = 1;
  while (++s < ms->src_end) {
    if (*s == e) {
      if (--cont == 0) return s + 1;
    } else if (*s == b) {
      cont++;
    }
  }
  return nullptr;
}

// Greedy repetition from s: the longest run first, then one character shorter at a time.
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  // Takes the longest run, noting whether any of its characters has two bytes.
  const char* t = s;
  bool wide = false;
  while (size_t n = singleMatch(ms, t, p, ep)) {
    t += n;
    wide |= n == 2;
  }
  // With single-byte characters only, every byte offset from the run's end back to zero is a
  // character boundary.
  if (!wide) {
    for (ptrdiff_t i = t - s; i >= 0; i--)
      if (const char* res = doMatch(ms, s + i, ep + 1)) return res;
    return nullptr;
  }
  // Mark where each consumed character starts, to step back one whole character at a time.
  size_t len = static_cast<size_t>(t - s);
  // Marks character starts so that backing off never lands on a trail byte. A run "a" plus one
  // double-byte character gives len 3 and marks at 0, 1 and 3, so k tries 3, 1, then 0. The
  // userdata is reclaimed by the collector if a Lua error unwinds past here.
  luaL_checkstack(ms->L, 1, "pattern too complex");
  char* starts = static_cast<char*>(lua_newuserdata(ms->L, len + 1));
  memset(starts, 0, len + 1);
  for (size_t k = 0; k < len; k += luaCharLength(s + k, t)) starts[k] = 1;
  starts[len] = 1;
  const char* res = nullptr;
  for (size_t k = len;;) {
    // k == 0 stops the loop after the empty run has been tried too.
    if ((res = doMatch(ms, s + k, ep + 1)) != nullptr || k == 0) break;
    do k--;
    while (!starts[k]);
  }
  // Pops the marks so the Lua stack is as it was on entry.
  lua_pop(ms->L, 1);
  return res;
}

// Lazy repetition: tries the rest of the pattern first and takes one more character only when that
// fails.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = doMatch(ms, s, ep + 1)) return res;
    size_t n = singleMatch(ms, s, p, ep);
    if (!n) return nullptr;
    s += n;
  }
}

// On failure level drops back so the slot can be reused by another path.
const char* startCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
  int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = doMatch(ms, s, p);
  if (res == nullptr) ms->level--;
  return res;
}

// A failed continuation reopens the capture so backtracking can close it at a different place.
const char* endCapture(MatchState* ms, const char* s, const char* p) {
  int l = captureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = doMatch(ms, s, p);
  if (res == nullptr) ms->capture[l].len = kCapUnfinished;
  return res;
}

// Compares the captured bytes at s verbatim.
const char* matchCapture(MatchState* ms, const char* s, int l) {
  l = checkCapture(ms, l);
  size_t len = static_cast<size_t>(ms->capture[l].len);
  if (static_cast<size_t>(ms->src_end - s) >= len && memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// Returns where the match of p ends, or null. Items that need no backtracking loop through "goto
// init" instead of recursing, which saves depth.
const char* doMatch(MatchState* ms, const char* s, const char* p) {
  if (ms->matchdepth-- == 0) luaL_error(ms->L, "pattern too complex");
init:
  if (p != ms->p_end) {
    switch (*p) {
      case '(':
        // "()" records a position and consumes no subject.
        if (p + 1 < ms->p_end && *(p + 1) == ')')
          s = startCapture(ms, s, p + 2, kCapPosition);
        else
          s = startCapture(ms, s, p + 1, kCapUnfinished);
        break;
      case ')':
        s = endCapture(ms, s, p + 1);
        break;
      case '$':
        // "$" anchors only as the pattern's last byte; anywhere else it is a literal.
        if (p + 1 == ms->p_end) {
          s = (s == ms->src_end) ? s : nullptr;
          break;
        }
        goto dflt;
      case kEsc:
        // A "%" at the pattern end reaches classEnd, which reports it.
        switch (p + 1 < ms->p_end ? *(p + 1) : '\0') {
          case 'b':
            s = matchBalance(ms, s, p + 2);
            if (s != nullptr) {
              // Skips "%b" and its two delimiter bytes.
              p += 4;
              goto init;
            }
            break;
          case 'f': {
            p += 2;
            if (p >= ms->p_end || *p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            const char* ep = classEnd(ms, p);
            // The frontier tests raw bytes, with a zero byte standing in before the subject's
            // start and after its end. "%f[%w]" at the start of "abc" matches: zero is not a word
            // byte and 'a' is. Nothing is consumed.
            char previous = (s == ms->src_init) ? '\0' : *(s - 1);
            char current = (s < ms->src_end) ? *s : '\0';
            if (!matchBracketClass(patternByte(previous), p, ep - 1) && matchBracketClass(patternByte(current), p, ep - 1)) {
              p = ep;
              goto init;
            }
            s = nullptr;
            break;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = matchCapture(ms, s, patternByte(*(p + 1)));
            if (s != nullptr) {
              p += 2;
              goto init;
            }
            break;
          default:
            goto dflt;
        }
        break;
      default:
      dflt: {
        const char* ep = classEnd(ms, p);
        // The byte after the item decides the repetition.
        char suffix = ep < ms->p_end ? *ep : '\0';
        size_t n = singleMatch(ms, s, p, ep);
        if (!n) {
          // These suffixes allow zero occurrences, so the item and its suffix are skipped.
          if (suffix == '*' || suffix == '?' || suffix == '-') {
            p = ep + 1;
            goto init;
          }
          s = nullptr;
        } else {
          switch (suffix) {
            case '?': {
              // "?" tries the path with the character first, then without it.
              const char* res = doMatch(ms, s + n, ep + 1);
              if (res != nullptr) {
                s = res;
              } else {
                p = ep + 1;
                goto init;
              }
              break;
            }
            case '+':
              // "+" already has one character, so expansion starts after it and never backs off
              // below one.
              s = maxExpand(ms, s + n, p, ep);
              break;
            case '*':
              s = maxExpand(ms, s, p, ep);
              break;
            case '-':
              s = minExpand(ms, s, p, ep);
              break;
            default:
              // A single plain item: advance and continue without recursion.
              s += n;
              p = ep;
              goto init;
          }
        }
        break;
      }
    }
  }
  ms->matchdepth++;
  return s;
}

// Index 0 without captures pushes the whole match s..e. A position capture at offset 3 pushes 4.
void pushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i == 0)
      lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));  // the whole match
    else
      luaL_error(ms->L, "invalid capture index");
  } else {
    ptrdiff_t l = ms->capture[i].len;
    if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition)
      lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
    else
      lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
  }
}

int pushCaptures(MatchState* ms, const char* s, const char* e) {
  // With no captures the whole match is pushed once, unless s is null: string.find passes null so
  // it returns only its two positions.
  int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) pushOneCapture(ms, i, s, e);
  return nlevels;
}

// True when the pattern has no special characters (a plain byte search will do).
bool noSpecials(const char* p, size_t l) {
  size_t upto = 0;
  do {
    // strpbrk stops at a zero byte, so the search resumes after each one; upto <= l relies on the
    // zero that ends every Lua string. For "a\0." (l 3) the second segment "." holds a special.
    if (strpbrk(p + upto, kSpecials)) return false;
    upto += strlen(p + upto) + 1;  // there may be more after a zero byte
  } while (upto <= l);
  return true;
}

const char* memFind(const char* s1, size_t l1, const char* s2, size_t l2) {
  // An empty needle matches at the start.
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  // l1 becomes the count of possible start positions: l1 5 and l2 3 give 3.
  l2--;  // the first byte is found with memchr
  l1 = l1 - l2;
  while (l1 > 0) {
    const char* init = static_cast<const char*>(memchr(s1, *s2, l1));
    if (init == nullptr) return nullptr;
    init++;
    if (memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= static_cast<size_t>(init - s1);
    s1 = init;
  }
  return nullptr;
}

// Negative positions count from the end: with len 5, -2 gives 4 and -9 gives 0, which callers
// raise to 1.
size_t relativePosition(ptrdiff_t pos, size_t len) {
  if (pos >= 0) return static_cast<size_t>(pos);
  // 0u - size_t(pos) forms -pos without signed overflow.
  if (0u - static_cast<size_t>(pos) > len) return 0;
  return len - static_cast<size_t>(-pos) + 1;
}

void initMatchState(MatchState& ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
  ms.L = L;
  ms.matchdepth = kMaxMatchDepth;
  ms.src_init = s;
  ms.src_end = s + ls;
  ms.p_end = p + lp;
  ms.level = 0;
}

// Start of the character after the one at s (one byte past the end at the end).
inline const char* nextChar(const MatchState& ms, const char* s) {
  // At the end it moves one past, which ends loops that run while src <= src_end.
  return s < ms.src_end ? s + luaCharLength(s, ms.src_end) : s + 1;
}

int findAux(lua_State* L, bool find) {
  size_t ls, lp;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  size_t init = relativePosition(luaL_optinteger(L, 3, 1), ls);
  if (init < 1) {
    init = 1;
  } else if (init > ls + 1) {
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || noSpecials(p, lp))) {
    // Plain search: bytes, as written.
    const char* s2 = memFind(s + init - 1, ls - init + 1, p, lp);
    if (s2) {
      lua_pushinteger(L, s2 - s + 1);
      // The end is 1-based and inclusive: start s2 - s + 1 plus lp - 1.
      lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + lp));
      return 2;
    }
  } else {
    MatchState ms;
    const char* s1 = s + init - 1;
    // Only a leading "^" anchors; it is removed before matching.
    bool anchor = (*p == '^');
    if (anchor) {
      p++;
      lp--;
    }
    initMatchState(ms, L, s, ls, p, lp);
    for (;;) {
      ms.level = 0;
      if (const char* res = doMatch(&ms, s1, p)) {
        if (find) {
          lua_pushinteger(L, s1 - s + 1);
          lua_pushinteger(L, res - s);
          return pushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return pushCaptures(&ms, s1, res);
      }
      // Unanchored search also tries src_end itself, so an empty pattern matches at the end.
      if (anchor || s1 >= ms.src_end) break;
      s1 = nextChar(ms, s1);  // tried at every character start
    }
  }
  lua_pushnil(L);
  return 1;
}

int gmatchAux(lua_State* L) {
  MatchState ms;
  size_t ls, lp;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  initMatchState(ms, L, s, ls, p, lp);
  for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.src_end;
       src = nextChar(ms, src)) {
    ms.level = 0;
    if (const char* e = doMatch(&ms, src, p)) {
      // After an empty match go on at the next character.
      lua_Integer newStart = (e == src ? nextChar(ms, e) : e) - s;
      lua_pushinteger(L, newStart);
      lua_replace(L, lua_upvalueindex(3));
      return pushCaptures(&ms, src, e);
    }
  }
  return 0;
}

void addReplacementString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEsc) {
      luaL_addchar(b, news[i]);
      continue;
    }
    // A trailing "%" reads the zero that ends the Lua string and gets the error below.
    i++;  // skip the escape
    if (!isdigit(patternByte(news[i]))) {
      if (news[i] != kEsc) luaL_error(ms->L, "invalid use of '%c' in replacement string", kEsc);
      luaL_addchar(b, news[i]);
    } else if (news[i] == '0') {
      luaL_addlstring(b, s, static_cast<size_t>(e - s));
    } else {
      // "%1" with no captures pushes the whole match, since index 0 falls back to it.
      pushOneCapture(ms, news[i] - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void addValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = ms->L;
  switch (tr) {
    // The function receives the captures, or the whole match, as arguments; a table is indexed by
    // the first one.
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      int n = pushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      pushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:  // number or string
      addReplacementString(ms, b, s, e);
      return;
  }
  if (!lua_toboolean(L, -1)) {  // nil or false keeps the original text
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<size_t>(e - s));
  } else if (!lua_isstring(L, -1)) {
    // lua_isstring also accepts numbers, which are added as their text.
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

}  // namespace

int luaDbcsFind(lua_State* L) { return findAux(L, true); }

int luaDbcsMatch(lua_State* L) { return findAux(L, false); }

// Upvalues are the subject, the pattern and the byte offset where the next search starts.
int luaDbcsGmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, gmatchAux, 3);
  return 1;
}

int luaDbcsGsub(lua_State* L) {
  size_t srcl, lp;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  int tr = lua_type(L, 3);
  // The default, one more than the subject length, allows a match at every position and one at the
  // end.
  size_t max_s = static_cast<size_t>(luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl + 1)));
  bool anchor = (*p == '^');
  size_t n = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  initMatchState(ms, L, src, srcl, p, lp);
  while (n < max_s) {
    ms.level = 0;
    const char* e = doMatch(&ms, src, p);
    if (e) {
      n++;
      addValue(&ms, &b, src, e, tr);
    }
    // A non-empty match is skipped whole; otherwise one whole character is copied and the search
    // moves past it.
    if (e && e > src) {
      src = e;
    } else if (src < ms.src_end) {
      size_t len = luaCharLength(src, ms.src_end);  // unreplaced text goes whole characters at a time
      luaL_addlstring(&b, src, len);
      src += len;
    } else {
      break;
    }
    // An anchored pattern gets a single attempt at the start.
    if (anchor) break;
  }
  // Text after the last attempt is copied unchanged.
  luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, static_cast<lua_Integer>(n));
  return 2;
}
