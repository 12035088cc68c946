// Regular expressions: a small backtracking matcher for the documented syntax.
#include <cstring>
#include <bitset>
#include <cctype>
#include <string>
#include <vector>

#include "sqstdlib.h"

// A named namespace: SQRex (declared in the public header) holds these types.
namespace sqstd_rex_parts {

constexpr int kMaxRepeat = 0x7FFFFFFF;
long step_budget = 20000000;  // bounds the work of one match or search, over all its start points
constexpr int kMaxDepth = 5000;         // bounds the recursion of nested repetitions

struct RxNode {
  enum Kind { Char, Any, Class, Bol, Eol, WordB, NWordB, Group } kind;
  std::bitset<256> set;  // Class
  unsigned char c = 0;   // Char
  int min = 1, max = 1;
  int capture = -1;  // Group: capture index, -1 when not capturing
  std::vector<std::vector<RxNode>> alts;
  bool SingleChar() const { return kind == Char || kind == Any || kind == Class; }
  bool Matches(unsigned char ch) const {
    switch (kind) {
      case Char: return ch == c;
      case Any: return true;
      default: return set[ch];
    }
  }
};
using Seq = std::vector<RxNode>;

bool IsWordChar(unsigned char c) { return isalnum(c) || c == '_'; }

// Adds a predefined class letter to a set; false if the letter names no class.
bool AddClass(char l, std::bitset<256> &set) {
  bool neg = isupper((unsigned char)l) && l != 'U' ? true : false;
  std::bitset<256> s;
  for (int ch = 0; ch < 256; ++ch) {
    bool in;
    switch (tolower((unsigned char)l)) {
      case 'a': in = isalpha(ch); break;
      case 'w': in = IsWordChar((unsigned char)ch); break;
      case 's': in = isspace(ch); break;
      case 'd': in = isdigit(ch); break;
      case 'x': in = isxdigit(ch); break;
      case 'c': in = iscntrl(ch); break;
      case 'p': in = ispunct(ch); break;
      case 'l': in = islower(ch); break;
      case 'u': in = isupper(ch); break;
      default: return false;
    }
    s[(size_t)ch] = in;
  }
  if (l == 'l' || l == 'u') neg = false;
  if (neg) s.flip();
  set |= s;
  return true;
}

int EscapeChar(char c) {
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    case 'v': return '\v';
    default: return -1;
  }
}

class Parser {
 public:
  Parser(const char *p, const char *end) : p_(p), end_(end) {}
  bool Parse(Seq &out, int &ncaptures, std::string &error) {
    std::vector<Seq> alts;
    if (!Alternatives(alts, 0)) {
      error = error_;
      return false;
    }
    if (p_ != end_) {
      error = "unexpected character";
      return false;
    }
    RxNode top;
    top.kind = RxNode::Group;
    top.capture = 0;
    top.alts = std::move(alts);
    out.clear();
    out.push_back(std::move(top));
    ncaptures = ncaptures_;
    return true;
  }

 private:
  const char *p_, *end_;
  int ncaptures_ = 1;
  std::string error_;

  bool Fail(const char *msg) {
    error_ = msg;
    return false;
  }
  bool Alternatives(std::vector<Seq> &alts, int depth) {
    if (depth > 200) return Fail("expression too deeply nested");
    alts.emplace_back();
    while (p_ != end_ && *p_ != ')') {
      if (*p_ == '|') {
        ++p_;
        alts.emplace_back();
        continue;
      }
      RxNode n;
      if (!Atom(n, depth)) return false;
      if (!Quantifier(n)) return false;
      alts.back().push_back(std::move(n));
    }
    return true;
  }
  bool Atom(RxNode &n, int depth) {
    char c = *p_++;
    switch (c) {
      case '^': n.kind = RxNode::Bol; return true;
      case '$': n.kind = RxNode::Eol; return true;
      case '.': n.kind = RxNode::Any; return true;
      case '(': {
        n.kind = RxNode::Group;
        if (end_ - p_ >= 2 && p_[0] == '?' && p_[1] == ':') {
          p_ += 2;
        } else {
          n.capture = ncaptures_++;
        }
        if (!Alternatives(n.alts, depth + 1)) return false;
        if (p_ == end_) return Fail("expected ')'");
        ++p_;
        return true;
      }
      case '[': return Bracket(n);
      case '\\': {
        if (p_ == end_) return Fail("trailing '\\'");
        char e = *p_++;
        if (e == 'b') {
          n.kind = RxNode::WordB;
          return true;
        }
        if (e == 'B') {
          n.kind = RxNode::NWordB;
          return true;
        }
        n.kind = RxNode::Class;
        if (AddClass(e, n.set)) return true;
        n.kind = RxNode::Char;
        int esc = EscapeChar(e);
        n.c = (unsigned char)(esc >= 0 ? esc : e);
        return true;
      }
      case '*': case '+': case '?': case '{': return Fail("nothing to repeat");
      case ')': return Fail("unexpected ')'");
      default:
        n.kind = RxNode::Char;
        n.c = (unsigned char)c;
        return true;
    }
  }
  bool Bracket(RxNode &n) {
    n.kind = RxNode::Class;
    bool neg = false;
    if (p_ != end_ && *p_ == '^') {
      neg = true;
      ++p_;
    }
    bool first = true;
    while (p_ != end_ && (*p_ != ']' || first)) {
      first = false;
      int lo;
      if (*p_ == '\\') {
        ++p_;
        if (p_ == end_) return Fail("unfinished class");
        char e = *p_++;
        if (AddClass(e, n.set)) continue;
        int esc = EscapeChar(e);
        lo = (unsigned char)(esc >= 0 ? esc : e);
      } else {
        lo = (unsigned char)*p_++;
      }
      if (end_ - p_ >= 2 && *p_ == '-' && p_[1] != ']') {
        ++p_;
        int hi = (unsigned char)*p_++;
        if (hi == '\\' && p_ != end_) hi = (unsigned char)*p_++;
        if (hi < lo) return Fail("invalid range");
        for (int ch = lo; ch <= hi; ++ch) n.set[(size_t)ch] = true;
      } else {
        n.set[(size_t)lo] = true;
      }
    }
    if (p_ == end_) return Fail("expected ']'");
    ++p_;
    if (neg) n.set.flip();
    return true;
  }
  bool Number(int &out) {
    if (p_ == end_ || !isdigit((unsigned char)*p_)) return false;
    long v = 0;
    while (p_ != end_ && isdigit((unsigned char)*p_)) {
      v = v * 10 + (*p_++ - '0');
      if (v > 65535) v = 65535;
    }
    out = (int)v;
    return true;
  }
  bool Quantifier(RxNode &n) {
    if (p_ == end_) return true;
    bool assertion = n.kind == RxNode::Bol || n.kind == RxNode::Eol || n.kind == RxNode::WordB || n.kind == RxNode::NWordB;
    switch (*p_) {
      case '*': n.min = 0; n.max = kMaxRepeat; break;
      case '+': n.min = 1; n.max = kMaxRepeat; break;
      case '?': n.min = 0; n.max = 1; break;
      case '{': {
        ++p_;
        if (!Number(n.min)) return Fail("number expected");
        n.max = n.min;
        if (p_ != end_ && *p_ == ',') {
          ++p_;
          n.max = kMaxRepeat;
          if (p_ != end_ && *p_ != '}' && !Number(n.max)) return Fail("number expected");
        }
        if (p_ == end_ || *p_ != '}') return Fail("expected '}'");
        if (n.max < n.min) return Fail("invalid repetition");
        break;
      }
      default: return true;
    }
    if (assertion) return Fail("nothing to repeat");
    ++p_;
    return true;
  }
};

struct Cont {
  const Seq *seq;
  size_t idx;
  const Cont *next;
  const RxNode *group;  // set: the end of one repetition of this group
  int count;
  const char *start;
};

}  // namespace sqstd_rex_parts

using namespace sqstd_rex_parts;

struct SQRex {
  Seq prog;
  int ncaptures = 1;
  std::vector<SQRexMatch> caps;
  const char *bol = nullptr, *eol = nullptr;
  long steps = 0;
  int depth = 0;
  const char *matchend = nullptr;
  bool exhausted = false;  // the last match gave up on its step or depth budget

  bool MatchSeq(const Seq &seq, size_t i, const char *p, const Cont *k);
  bool Resume(const Cont *k, const char *p);
  bool MatchGroup(const RxNode &g, int count, const char *p, const Seq &seq, size_t i, const Cont *k);
};

bool SQRex::Resume(const Cont *k, const char *p) {
  if (!k) {
    matchend = p;
    return true;
  }
  if (!k->group) return MatchSeq(*k->seq, k->idx, p, k->next);
  const RxNode &g = *k->group;
  SQRexMatch saved{};
  if (g.capture >= 0) {
    saved = caps[(size_t)g.capture];
    caps[(size_t)g.capture].begin = k->start;
    caps[(size_t)g.capture].len = p - k->start;
  }
  bool ok;
  if (p == k->start && k->count >= g.min) {
    ok = MatchSeq(*k->seq, k->idx + 1, p, k->next);  // an empty repetition ends the loop
  } else {
    ok = MatchGroup(g, k->count, p, *k->seq, k->idx, k->next);
  }
  if (!ok && g.capture >= 0) caps[(size_t)g.capture] = saved;
  return ok;
}

bool SQRex::MatchGroup(const RxNode &g, int count, const char *p, const Seq &seq, size_t i, const Cont *k) {
  if (++depth > kMaxDepth) {
    --depth;
    exhausted = true;
    return false;
  }
  bool ok = false;
  if (count < g.max) {
    Cont end{&seq, i, k, &g, count + 1, p};  // idx: the group's own place in seq
    for (const Seq &alt : g.alts) {
      if (MatchSeq(alt, 0, p, &end)) {
        ok = true;
        break;
      }
    }
  }
  if (!ok && count >= g.min) ok = MatchSeq(seq, i + 1, p, k);
  --depth;
  return ok;
}

bool SQRex::MatchSeq(const Seq &seq, size_t i, const char *p, const Cont *k) {
  for (;;) {
    if (++steps > step_budget) {
      exhausted = true;
      return false;
    }
    if (i == seq.size()) return Resume(k, p);
    const RxNode &n = seq[i];
    if (n.SingleChar()) {
      int count = 0;
      while (count < n.max && p + count < eol && n.Matches((unsigned char)p[count])) ++count;
      if (count < n.min) return false;
      if (n.min == n.max) {
        p += count;
        ++i;
        continue;
      }
      for (int c = count; c >= n.min; --c)
        if (MatchSeq(seq, i + 1, p + c, k)) return true;
      return false;
    }
    switch (n.kind) {
      case RxNode::Bol:
        if (p != bol) return false;
        ++i;
        continue;
      case RxNode::Eol:
        if (p != eol) return false;
        ++i;
        continue;
      case RxNode::WordB:
      case RxNode::NWordB: {
        bool before = p > bol && IsWordChar((unsigned char)p[-1]);
        bool after = p < eol && IsWordChar((unsigned char)p[0]);
        if ((before != after) != (n.kind == RxNode::WordB)) return false;
        ++i;
        continue;
      }
      default: return MatchGroup(n, 0, p, seq, i, k);
    }
  }
}

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error) {
  static const char *const kError = "invalid regular expression";
  SQRex *r = new SQRex();
  std::string msg;
  Parser parser(pattern, pattern + strlen(pattern));
  if (!parser.Parse(r->prog, r->ncaptures, msg)) {
    delete r;
    if (error) *error = kError;
    return nullptr;
  }
  r->caps.resize((size_t)r->ncaptures);
  return r;
}

void sqstd_rex_free(SQRex *exp) { delete exp; }

static bool MatchAt(SQRex *exp, const char *p) {
  if (exp->exhausted) return false;
  for (SQRexMatch &m : exp->caps) m = SQRexMatch{nullptr, 0};
  exp->depth = 0;
  return exp->MatchSeq(exp->prog, 0, p, nullptr);
}

bool RexExhausted(SQRex *exp) { return exp->exhausted; }

void sqstd_rex_setstepbudget(SQInteger steps) { step_budget = steps > 0 ? (long)steps : 1; }

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text) {
  exp->exhausted = false;
  exp->steps = 0;
  exp->bol = text;
  exp->eol = text + strlen(text);
  return MatchAt(exp, text) && exp->matchend == exp->eol ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end) {
  exp->exhausted = false;
  exp->steps = 0;
  exp->bol = text_begin;
  exp->eol = text_end;
  for (const char *p = text_begin; p <= text_end; ++p) {
    if (MatchAt(exp, p)) {
      if (out_begin) *out_begin = p;
      if (out_end) *out_end = exp->matchend;
      return SQTrue;
    }
  }
  return SQFalse;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end) {
  return sqstd_rex_searchrange(exp, text, text + strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex *exp) { return exp->ncaptures; }

SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp) {
  if (n < 0 || n >= exp->ncaptures) return SQFalse;
  *subexp = exp->caps[(size_t)n];
  return SQTrue;
}
