// Regular expressions as Squirrel 3.0's library has them: a node graph walked without
// backtracking. A repetition stops at the first count where the item after it could match, an
// alternation commits to the first branch that matches, and a group records its capture only
// when the capture counter reaches its number. Scripts met these rules, so they are kept.
#include <climits>
#include <cstdint>
#include <cstring>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "sqstdlib.h"

// A named namespace: SQRex (declared in the public header) holds these types.
namespace sqstd_rex_parts {

// Every step of the matcher is one node tried at one place, and costs the same small work,
// so the count bounds the time. A match or search may take the budget, plus a few steps per
// byte of its text: a search that tries a cheap pattern at each place of a long text is linear
// and runs to its end, while the work that grows faster than the text stops as too complex.
long step_budget = 20000000;
constexpr long kStepsPerByte = 16;
constexpr int kMaxDepth = 5000;      // bounds the recursion of the matcher
constexpr int kMaxNesting = 200;     // bounds the recursion of the parser
constexpr int kUnbounded = 0xFFFF;   // a repeat count of 0xFFFF means "no upper bound"

enum NodeType { kChar, kAny, kClass, kCClass, kBol, kEol, kWordB, kNWordB, kGroup, kOr, kRepeat };

struct RxNode {
  NodeType type;
  int left = -1;   // kChar: the (signed) byte; kCClass: the class letter; kClass: its set; else a node
  int right = -1;  // kGroup: the capture number or -1; kOr: a node
  int next = -1;   // the node that follows in its sequence
  int min = 0, max = 0;  // kRepeat
};

// The bytes a bracket class takes: a test costs the same however many members it was written with.
struct ByteSet {
  uint64_t bits[4] = {};
  void Add(int c) {
    unsigned b = (unsigned char)c;
    bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  bool Has(char c) const {
    unsigned b = (unsigned char)c;
    return (bits[b >> 6] >> (b & 63)) & 1;
  }
  void Merge(const ByteSet &o) {
    for (int i = 0; i < 4; ++i) bits[i] |= o.bits[i];
  }
  void Invert() {
    for (uint64_t &w : bits) w = ~w;
  }
};

bool IsPrintable(char c) { return (unsigned char)c >= 0x80 || isprint((unsigned char)c); }

bool InClass(char letter, int c) {
  c = (unsigned char)c;
  switch (letter) {
    case 'a': return isalpha(c);
    case 'A': return !isalpha(c);
    case 'w': return isalnum(c) || c == '_';
    case 'W': return !isalnum(c) && c != '_';
    case 's': return isspace(c);
    case 'S': return !isspace(c);
    case 'd': return isdigit(c);
    case 'D': return !isdigit(c);
    case 'x': return isxdigit(c);
    case 'X': return !isxdigit(c);
    case 'c': return iscntrl(c);
    case 'C': return !iscntrl(c);
    case 'p': return ispunct(c);
    case 'P': return !ispunct(c);
    case 'l': return islower(c);
    case 'u': return isupper(c);
    default: return false;
  }
}

const char kClassLetters[] = "aAwWsSdDxXcCpPlu";
bool IsClassLetter(char c) { return c && strchr(kClassLetters, c); }

// Builds the node graph. Every sequence is a chain of nodes through `next`; a group's `left`
// is the first node of its contents, an alternation's `left` and `right` its two sides.
class Parser {
 public:
  Parser(const char *pattern, std::vector<RxNode> &nodes, std::vector<ByteSet> &sets)
      : p_(pattern), nodes_(nodes), sets_(sets) {}

  // Returns the number of captures (the whole match included), or -1 with error() set.
  int Parse() {
    int top = NewNode(kGroup);
    nodes_[top].right = ncaptures_++;
    int body = List(0);
    if (failed()) return -1;
    nodes_[top].left = body;
    if (*p_ != '\0') return Fail("unexpected character"), -1;
    return ncaptures_;
  }
  const char *error() const { return error_; }

 private:
  const char *p_;
  std::vector<RxNode> &nodes_;
  std::vector<ByteSet> &sets_;
  int ncaptures_ = 0;
  const char *error_ = nullptr;
  ByteSet letter_sets_[sizeof kClassLetters - 1];  // a predefined class's bytes, made when first used
  bool letter_made_[sizeof kClassLetters - 1] = {};

  bool failed() const { return error_ != nullptr; }
  int Fail(const char *msg) {
    if (!error_) error_ = msg;
    return -1;
  }
  int NewNode(NodeType t) {
    nodes_.push_back(RxNode{t});
    return (int)nodes_.size() - 1;
  }
  bool Expect(char c) {
    if (*p_ != c) return Fail("expected paren"), false;  // the one text for every missing closer
    ++p_;
    return true;
  }

  // A leading '^', a chain of elements, then '|' and another list.
  int List(int depth) {
    if (depth > kMaxNesting) return Fail("expression too deeply nested");
    int head = -1;
    if (*p_ == '^') {
      ++p_;
      head = NewNode(kBol);
    }
    int chain = Chain(depth);
    if (failed()) return -1;
    if (head != -1) nodes_[head].next = chain;
    else head = chain;
    if (*p_ == '|') {
      ++p_;
      int alt = NewNode(kOr);
      nodes_[alt].left = head;
      int rest = List(depth + 1);
      if (failed()) return -1;
      nodes_[alt].right = rest;
      head = alt;
    }
    return head;
  }

  // Elements one after another. The first is always read as an element, so a '*' or a ')'
  // there is a literal; the chain ends before '|', ')', '*', '+' or the pattern's end.
  int Chain(int depth) {
    int first = -1, last = -1;
    do {
      int e = Element(depth);
      if (failed()) return -1;
      if (last == -1) first = e;
      else nodes_[last].next = e;
      last = e;
    } while (*p_ != '|' && *p_ != ')' && *p_ != '*' && *p_ != '+' && *p_ != '\0');
    return first;
  }

  int Element(int depth) {
    int atom;
    switch (*p_) {
      case '(': {
        ++p_;
        atom = NewNode(kGroup);
        if (*p_ == '?') {
          ++p_;
          if (!Expect(':')) return -1;
        } else {
          nodes_[atom].right = ncaptures_++;
        }
        int body = List(depth + 1);
        if (failed()) return -1;
        nodes_[atom].left = body;
        if (!Expect(')')) return -1;
        break;
      }
      case '[': {
        ++p_;
        bool negated = *p_ == '^';
        if (negated) ++p_;
        ByteSet set;
        if (!Class(set)) return -1;
        if (negated) set.Invert();
        if (!Expect(']')) return -1;
        atom = NewNode(kClass);
        nodes_[atom].left = (int)sets_.size();
        sets_.push_back(set);
        break;
      }
      case '$': ++p_; atom = NewNode(kEol); break;
      case '.': ++p_; atom = NewNode(kAny); break;
      default: atom = CharNode(false); break;
    }
    if (failed()) return -1;
    int min, max;
    switch (*p_) {
      case '*': ++p_; min = 0; max = kUnbounded; break;
      case '+': ++p_; min = 1; max = kUnbounded; break;
      case '?': ++p_; min = 0; max = 1; break;
      case '{':
        ++p_;
        if (!isdigit((unsigned char)*p_)) return Fail("number expected");
        min = Number();
        if (failed()) return -1;
        if (*p_ == '}') {
          ++p_;
          max = min;
        } else if (*p_ == ',') {
          ++p_;
          max = kUnbounded;
          if (isdigit((unsigned char)*p_)) max = Number();
          if (failed() || !Expect('}')) return -1;
        } else {
          return Fail(", or } expected");
        }
        break;
      default: return atom;
    }
    int rep = NewNode(kRepeat);
    nodes_[rep].left = atom;
    nodes_[rep].min = min & 0xFFFF;  // counts are kept in 16 bits
    nodes_[rep].max = max & 0xFFFF;
    return rep;
  }

  int Number() {
    long n = 0;
    for (int digits = 0; isdigit((unsigned char)*p_); ++digits) {
      if (digits == 9) return Fail("overflow in numeric constant");
      n = n * 10 + (*p_++ - '0');
    }
    return (int)n;
  }

  // One character, an escape or a predefined class; inside brackets "\b" is the letter b.
  int CharNode(bool inclass) {
    if (*p_ == '\\') {
      ++p_;
      char c = *p_;
      int n;
      switch (c) {
        case '\0': return Fail("letter expected");
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'r': c = '\r'; break;
        case 'f': c = '\f'; break;
        case 'v': c = '\v'; break;
        case 'b': case 'B':
          if (inclass) break;
          ++p_;
          return NewNode(c == 'b' ? kWordB : kNWordB);
        default:
          if (!IsClassLetter(c)) break;
          ++p_;
          n = NewNode(kCClass);
          nodes_[n].left = c;
          return n;
      }
      ++p_;
      n = NewNode(kChar);
      nodes_[n].left = c;
      return n;
    }
    if (!IsPrintable(*p_)) return Fail("letter expected");
    int n = NewNode(kChar);
    nodes_[n].left = *p_++;
    return n;
  }

  // The bytes a predefined class takes.
  const ByteSet &LetterSet(char letter) {
    size_t i = (size_t)(strchr(kClassLetters, letter) - kClassLetters);
    if (!letter_made_[i]) {
      for (int c = 0; c < 256; ++c)
        if (InClass(letter, c)) letter_sets_[i].Add(c);
      letter_made_[i] = true;
    }
    return letter_sets_[i];
  }

  // Reads the members of a bracket class into a set. A range's upper end is the byte after the
  // '-' as it stands, and the ends compare as signed bytes. Each member is read as a node (the
  // last one, since it may start a range) and dropped once it is in the set.
  bool Class(ByteSet &set) {
    if (*p_ == ']') return Fail("empty class"), false;
    bool pending = false;
    auto add_pending = [&] {
      const RxNode &n = nodes_.back();
      if (n.type == kCClass) set.Merge(LetterSet((char)n.left));
      else set.Add(n.left);
      nodes_.pop_back();
      pending = false;
    };
    while (*p_ != ']') {
      if (*p_ == '-' && pending) {
        ++p_;
        const RxNode &n = nodes_.back();
        int lo = n.left;
        if (n.type != kChar || *p_ == '\0' || lo > *p_) return Fail("invalid range"), false;
        for (int c = lo; c <= *p_; ++c) set.Add(c);
        ++p_;
        nodes_.pop_back();
        pending = false;
      } else {
        if (pending) add_pending();
        CharNode(true);
        if (failed()) return false;
        pending = true;
      }
    }
    if (pending) add_pending();
    return true;
  }
};

}  // namespace sqstd_rex_parts

using namespace sqstd_rex_parts;

struct SQRex {
  std::vector<RxNode> nodes;
  std::vector<ByteSet> sets;  // the bracket classes
  int ncaptures = 0;
  std::vector<SQRexMatch> caps;
  const char *subject = nullptr;  // the text the captures point into
  const char *bol = nullptr, *eol = nullptr;
  int counter = 0;  // the capture a group may record: it records only when this equals its number
  long steps = 0;
  long budget = 0;  // the steps this match or search may take
  int depth = 0;
  bool exhausted = false;  // the last match gave up on its step or depth budget

  const char *Match(int ni, const char *str, int next);
  bool WordBoundary(const char *str) const;
  int At(const char *p) const { return p < eol ? (unsigned char)*p : 0; }
  void Begin(const char *text_begin, const char *text_end);
};

// A boundary is judged by white space alone, from the byte at the position and the one after.
bool SQRex::WordBoundary(const char *str) const {
  bool here = isspace(At(str)), after = isspace(At(str + 1));
  return (str == bol && !here) || (str == eol && !isspace(At(str - 1))) || (!here && after) || (here && !after);
}

const char *SQRex::Match(int ni, const char *str, int next) {
  if (++steps > budget || depth >= kMaxDepth) {
    exhausted = true;
    return nullptr;
  }
  const RxNode &n = nodes[ni];
  switch (n.type) {
    case kRepeat: {
      ++depth;
      int stop = n.next != -1 ? n.next : next;
      int count = 0;
      const char *s = str, *good = str;
      auto enough = [&] { return count >= n.min && (n.max == kUnbounded || count <= n.max); };
      // "No upper bound" still stops after 65536 items.
      while (count < n.max || count == kUnbounded) {
        s = Match(n.left, s, stop);
        if (!s) break;
        ++count;
        good = s;
        // Stop as soon as what follows could match here (a following repeat that may match
        // nothing is not asked).
        const RxNode *st = stop != -1 ? &nodes[stop] : nullptr;
        if (st && (st->type != kRepeat || st->min != 0)) {
          int after = st->next != -1 ? st->next : (next != -1 ? nodes[next].next : -1);
          if (Match(stop, s, after) && enough()) break;
        }
        if (s >= eol || exhausted) break;
      }
      --depth;
      return enough() && !exhausted ? good : nullptr;
    }
    case kOr: {
      ++depth;
      const char *result = nullptr;
      for (int side : {n.left, n.right}) {
        const char *s = str;
        int item = side;
        while ((s = Match(item, s, -1)) && nodes[item].next != -1) item = nodes[item].next;
        if (s) {
          result = s;
          break;
        }
      }
      --depth;
      return result;
    }
    case kGroup: {
      ++depth;
      int capture = -1;
      if (n.right != -1 && n.right == counter) {
        capture = counter++;
        caps[(size_t)capture].begin = str;
      }
      int saved = counter;
      const char *cur = str;
      for (int item = n.left; item != -1; item = nodes[item].next) {
        cur = Match(item, cur, nodes[item].next != -1 ? nodes[item].next : next);
        if (!cur) {
          if (capture != -1) caps[(size_t)capture] = SQRexMatch{nullptr, 0};
          --depth;
          return nullptr;
        }
      }
      counter = saved;
      if (capture != -1) caps[(size_t)capture].len = cur - caps[(size_t)capture].begin;
      --depth;
      return cur;
    }
    case kWordB:
    case kNWordB: return WordBoundary(str) == (n.type == kWordB) ? str : nullptr;
    case kBol: return str == bol ? str : nullptr;
    case kEol: return str == eol ? str : nullptr;
    default: break;
  }
  // The nodes that take one byte; none reaches past the text's end.
  if (str >= eol) return nullptr;
  bool ok;
  switch (n.type) {
    case kAny: ok = true; break;
    case kClass: ok = sets[(size_t)n.left].Has(*str); break;
    case kCClass: ok = InClass((char)n.left, *str); break;
    default: ok = (signed char)*str == n.left; break;
  }
  return ok ? str + 1 : nullptr;
}

// Starts a match over a text. Captures a previous match left stay while the text is the same
// one, as they did in 3.0; they are cleared for another text.
void SQRex::Begin(const char *text_begin, const char *text_end) {
  exhausted = false;
  steps = 0;
  long length = text_end - text_begin;
  budget = length > (LONG_MAX - step_budget) / kStepsPerByte ? LONG_MAX : step_budget + length * kStepsPerByte;
  depth = 0;
  bol = text_begin;
  eol = text_end;
  if (subject != text_end) {
    for (SQRexMatch &m : caps) m = SQRexMatch{nullptr, 0};
    subject = text_end;
  }
}

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error) {
  auto r = std::make_unique<SQRex>();  // freed if memory runs out on the way
  Parser parser(pattern, r->nodes, r->sets);
  r->ncaptures = parser.Parse();
  if (r->ncaptures < 0) {
    if (error) *error = parser.error();
    return nullptr;
  }
  r->caps.assign((size_t)r->ncaptures, SQRexMatch{nullptr, 0});
  return r.release();
}

void sqstd_rex_free(SQRex *exp) { delete exp; }

bool RexExhausted(SQRex *exp) { return exp->exhausted; }

void sqstd_rex_setstepbudget(SQInteger steps) { step_budget = steps > 0 ? (long)steps : 1; }

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text) {
  exp->Begin(text, text + strlen(text));
  exp->counter = 0;
  const char *end = exp->Match(0, text, -1);
  return end && end == exp->eol && !exp->exhausted ? SQTrue : SQFalse;
}

// Tries each start before the text's end (none at the end itself, so an empty text never
// matches).
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
                             const SQChar **out_begin, const SQChar **out_end) {
  exp->Begin(text_begin, text_end);
  for (const char *p = text_begin; p < text_end && !exp->exhausted; ++p) {
    exp->counter = 0;
    if (const char *end = exp->Match(0, p, -1)) {
      if (out_begin) *out_begin = p;
      if (out_end) *out_end = end;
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
