// Regular expressions as Squirrel 3.0's library has them: a node graph walked without
// backtracking. A repetition stops at the first count where the item after it could match, an
// alternation commits to the first branch that matches, and a group records its capture only
// when the capture counter reaches its number. Scripts met these rules, so they are kept.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sqstdlib.h"

// A named namespace: SQRex (declared in the public header) holds these types.
namespace sqstd_rex_parts {

// Every step of the matcher is one node tried at one place (a bracket class of any size is
// one test), so the count bounds the work. 3.0's matcher takes a time that grows with the same
// count, some 3 to 5 ns a step; here the usual repetition takes 1 to 2 ns, the rest about as
// much as there. A match or search may take kStepBudget steps, so that whatever 3.0 answers
// within some 10 to 20 seconds is answered here too: the usual search whose pattern starts
// with a repetition (".*:", "[a-z ]*[0-9]"), which walks the rest of its text from each place,
// on 64 KB of text where it finds nothing; a pattern whose work grows with the cube of the
// text on 2 KB. What would run on for minutes stops as too complex, here within some 5 to 30
// seconds. The allowance is a count, not a time, so the answer does not depend on the machine.
//
// A search over a long text also gets, for each byte, what one pass of its pattern over a
// place may take: a pattern without repetitions visits each node at most once there, and twice
// that leaves room for the short runs a repetition takes in ordinary text. So a search that
// tries its pattern once at each place of a text of any length runs to its end (300 words in
// an alternation, some 2,300 nodes, take about 620 steps a byte). The allowance a byte is
// capped, so that whatever the pattern a search ends within a bound of its text's length.
constexpr long kStepBudget = 5000000000;
long step_budget = kStepBudget;
constexpr long kStepsPerByte = 16;
constexpr long kStepsPerByteEachNode = 2;
constexpr long kMaxStepsPerByte = 1024;
constexpr long kStopCheckSteps = 1 << 16;  // how often a long match asks the stop hook
constexpr int kMaxDepth = 5000;            // bounds the recursion of the matcher
constexpr int kMaxNesting = 4000;          // nested groups: bounds the recursion of the parser
constexpr size_t kMaxNodes = 1000000;      // bounds the compiled form (24 bytes a node)
constexpr int kUnbounded = 0xFFFF;         // a repeat count of 0xFFFF means "no upper bound"
SQREXSTOPHOOK stop_hook = nullptr;

// The nodes up to kClass take one byte, those up to kNWordB test a place. A predefined class
// (kCClass) is a node only while a bracket class is read; elsewhere it is a kClass of its bytes.
enum NodeType { kChar, kAny, kClass, kBol, kEol, kWordB, kNWordB, kGroup, kOr, kRepeat, kCClass };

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
  // Not inlined, as the other steps off the recursion below: the frames of the recursion
  // (List, Chain, Element) stay small, so deep nesting fits the native stack.
  [[gnu::noinline]] int NewNode(NodeType t) {
    if (nodes_.size() >= kMaxNodes) return Fail("expression too big");
    nodes_.push_back(RxNode{t});
    return (int)nodes_.size() - 1;
  }
  bool Expect(char c) {
    if (*p_ != c) return Fail("expected paren"), false;  // the one text for every missing closer
    ++p_;
    return true;
  }

  // Branches separated by '|', each a leading '^' and a chain of elements. The branches hang
  // off each other's right side (a|b|c is a|(b|c)), built in a loop: any number of them.
  int List(int depth) {
    int first = -1, last_alt = -1;
    for (;;) {
      int head = -1;
      if (*p_ == '^') {
        ++p_;
        head = NewNode(kBol);
        if (failed()) return -1;
      }
      int chain = Chain(depth);
      if (failed()) return -1;
      if (head != -1) nodes_[head].next = chain;
      else head = chain;
      if (*p_ != '|') {
        if (last_alt == -1) return head;
        nodes_[last_alt].right = head;
        return first;
      }
      ++p_;
      int alt = NewNode(kOr);
      if (failed()) return -1;
      nodes_[alt].left = head;
      if (last_alt == -1) first = alt;
      else nodes_[last_alt].right = alt;
      last_alt = alt;
    }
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
        if (depth >= kMaxNesting) return Fail("expression too deeply nested");
        atom = NewNode(kGroup);
        if (failed()) return -1;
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
      case '[': atom = BracketClass(); break;
      case '$': ++p_; atom = NewNode(kEol); break;
      case '.': ++p_; atom = NewNode(kAny); break;
      default: atom = CharNode(false); break;
    }
    if (failed()) return -1;
    return Quantified(atom);
  }

  // A bracket class: a node with the set of its bytes.
  [[gnu::noinline]] int BracketClass() {
    ++p_;
    bool negated = *p_ == '^';
    if (negated) ++p_;
    ByteSet set;
    if (!Class(set)) return -1;
    if (negated) set.Invert();
    if (!Expect(']')) return -1;
    return SetNode(set);
  }

  // A node that takes one byte of a set.
  [[gnu::noinline]] int SetNode(const ByteSet &set) {
    int n = NewNode(kClass);
    if (failed()) return -1;
    nodes_[n].left = (int)sets_.size();
    sets_.push_back(set);
    return n;
  }

  // The atom, or a repeat of it when a quantifier follows.
  [[gnu::noinline]] int Quantified(int atom) {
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
    if (failed()) return -1;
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

  // The byte an escape's letter stands for.
  static char Escaped(char c) {
    switch (c) {
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case 'f': return '\f';
      case 'v': return '\v';
      default: return c;
    }
  }

  // One character, an escape or a predefined class; inside brackets "\b" is the letter b.
  [[gnu::noinline]] int CharNode(bool inclass) {
    if (*p_ == '\\') {
      ++p_;
      char c = *p_;
      int n;
      switch (c) {
        case '\0': return Fail("letter expected");
        case 'n': case 't': case 'r': case 'f': case 'v': c = Escaped(c); break;
        case 'b': case 'B':
          if (inclass) break;
          ++p_;
          return NewNode(c == 'b' ? kWordB : kNWordB);
        default:
          if (!IsClassLetter(c)) break;
          ++p_;
          if (inclass) {
            n = NewNode(kCClass);
            if (failed()) return -1;
            nodes_[n].left = c;
          } else {
            n = SetNode(LetterSet(c));
          }
          return n;
      }
      ++p_;
      n = NewNode(kChar);
      if (failed()) return -1;
      nodes_[n].left = c;
      return n;
    }
    if (!IsPrintable(*p_)) return Fail("letter expected");
    int n = NewNode(kChar);
    if (failed()) return -1;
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

  // Adds the range from the last node read to the end after the '-'. The ends compare as signed
  // bytes. The range is refused when its start lies above the byte after the '-' as it stands
  // (a backslash there), and an escaped end is the character the escape stands for (any
  // escaped letter as itself, "\d" the letter d), so that "[\t-\r]" is 9 to 13 and
  // "[!-\n]" takes nothing.
  bool Range(ByteSet &set) {
    const RxNode &n = nodes_.back();
    int lo = n.left;
    if (n.type != kChar || *p_ == '\0' || lo > *p_) return Fail("invalid range"), false;
    char hi = *p_;
    if (hi == '\\') {
      hi = Escaped(*++p_);
      if (hi == '\0') return Fail("letter expected"), false;
    } else if (!IsPrintable(hi)) {
      return Fail("letter expected"), false;
    }
    ++p_;
    for (int c = lo; c <= hi; ++c) set.Add(c);
    return true;
  }

  // Reads the members of a bracket class into a set. Each member is read as a node (the last
  // one, since it may start a range) and dropped once it is in the set.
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
        if (!Range(set)) return false;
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

// Whether a count of items is one a repetition accepts, and whether it may take another.
// "No upper bound" still stops after 65536 items, and accepts them.
inline bool Enough(const RxNode &n, int count) { return count >= n.min && (n.max == kUnbounded || count <= n.max); }
inline bool More(const RxNode &n, int count) { return count < n.max || count == kUnbounded; }

// The bytes a node that takes one byte takes.
ByteSet BytesOf(const std::vector<ByteSet> &sets, const RxNode &n) {
  ByteSet set;
  if (n.type == kClass) set = sets[(size_t)n.left];
  else if (n.type == kChar) set.Add(n.left);
  else set.Invert();  // any byte
  return set;
}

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
  long budget = 0;    // the steps this match or search may take
  long check_at = 0;  // the next step that asks for the budget or the stop hook
  int depth = 0;
  bool exhausted = false;  // the last match gave up on its step or depth budget, or was stopped
  bool stopped = false;    // the stop hook ended the last match
  HSQUIRRELVM caller = nullptr;  // the VM the stop hook is asked with

  // Counts a step; false once the match is to give up. Most steps only count: the budget and
  // the stop hook are looked at when check_at is reached.
  [[gnu::always_inline]] bool Step() { return ++steps < check_at || CheckStep(); }
  bool CheckStep();
  void GiveUp() {
    exhausted = true;
    check_at = 0;  // every later step fails too
  }
  // One step: node ni tried at str; where the match goes on from, or null. next is the node
  // that follows in an enclosing sequence, which a repetition at the end of its own asks.
  [[gnu::always_inline]] const char *Match(int ni, const char *str, int next) {
    if (!Step() || depth >= kMaxDepth) {
      GiveUp();
      return nullptr;
    }
    const RxNode &n = nodes[(size_t)ni];
    switch (n.type) {
      case kRepeat: return Repeat(n, str, next);
      case kOr: return Alternation(n, str);
      case kGroup: return Group(n, str, next);
      default: return Leaf(n, str);
    }
  }
  const char *Repeat(const RxNode &n, const char *str, int next);
  const char *RepeatItems(const RxNode &n, const char *str, int next, int stop);
  const char *RepeatBytes(const RxNode &n, const char *str, const RxNode *stop);
  int SkipRounds(const RxNode &n, int count, bool stops, long round_steps);
  const char *Alternation(const RxNode &n, const char *str);
  const char *Group(const RxNode &n, const char *str, int next);
  [[gnu::always_inline]] const char *Leaf(const RxNode &n, const char *str) const;
  const char *MatchChain(int item, const char *str);
  bool WordBoundary(const char *str) const;
  int At(const char *p) const { return p < eol ? (unsigned char)*p : 0; }
  void Begin(const char *text_begin, const char *text_end);
};

// A boundary is judged by white space alone, from the byte at the position and the one after.
bool SQRex::WordBoundary(const char *str) const {
  bool here = isspace(At(str)), after = isspace(At(str + 1));
  return (str == bol && !here) || (str == eol && !isspace(At(str - 1))) || (!here && after) || (here && !after);
}

// The step at check_at, or the first past it: past the budget the match gives up; every
// kStopCheckSteps steps the stop hook is asked.
bool SQRex::CheckStep() {
  if (exhausted) return false;
  if (steps > budget) {
    GiveUp();
    return false;
  }
  if (stop_hook && stop_hook(caller)) {
    stopped = true;
    GiveUp();
    return false;
  }
  check_at = std::min(budget + 1, steps + kStopCheckSteps);
  return true;
}

// Matches the nodes of a sequence one after another from item.
const char *SQRex::MatchChain(int item, const char *str) {
  while ((str = Match(item, str, -1)) && nodes[(size_t)item].next != -1) item = nodes[(size_t)item].next;
  return str;
}

// Part of Repeat, kept in its frame: each level of nested repetitions costs one frame less.
[[gnu::always_inline]] inline const char *SQRex::RepeatItems(const RxNode &n, const char *str, int next, int stop) {
  int after = stop == -1                      ? -1
              : nodes[(size_t)stop].next != -1 ? nodes[(size_t)stop].next
              : next != -1                     ? nodes[(size_t)next].next
                                               : -1;
  int count = 0;
  const char *s = str, *good = str;
  while (More(n, count)) {
    const char *from = s;
    long steps_before = steps;
    int counter_before = counter;
    s = Match(n.left, s, n.next != -1 ? n.next : next);
    if (!s) break;
    good = s;
    ++count;
    bool stops = stop != -1 && Match(stop, s, after);
    if (stops && Enough(n, count)) break;
    if (s >= eol || exhausted) break;
    if (s == from && counter == counter_before) {
      // The item took nothing and left the match as it found it ("(\b*)+", "(x?)*"): every
      // further round would take the same steps to the same end. They are counted, not taken.
      count = SkipRounds(n, count, stops, steps - steps_before);
      break;
    }
  }
  return Enough(n, count) && !exhausted ? good : nullptr;
}

// Counts the rounds a repetition would take at one place, each of round_steps, from count on;
// stops says whether what follows matches there. Returns the count it ends at: the first that
// the repetition accepts when what follows matches, else its limit.
int SQRex::SkipRounds(const RxNode &n, int count, bool stops, long round_steps) {
  int limit = n.max == kUnbounded ? kUnbounded + 1 : n.max;
  int end = stops ? std::min(std::max(count + 1, n.min), limit) : limit;
  if (end <= count) return count;
  if (round_steps > (budget - steps) / (end - count)) {
    GiveUp();  // the budget ends within these rounds
    return count;
  }
  steps += round_steps * (end - count);
  if (steps >= check_at) CheckStep();
  return end;
}

// The usual repetition: bytes of a set, followed by a byte of another, the end or nothing.
// It is walked here without the calls, taking the same steps as RepeatItems.
[[gnu::noinline]] const char *SQRex::RepeatBytes(const RxNode &n, const char *str, const RxNode *stop) {
  const ByteSet items = BytesOf(sets, nodes[(size_t)n.left]);
  const bool at_end = stop && stop->type == kEol;
  const ByteSet stops = stop && !at_end ? BytesOf(sets, *stop) : ByteSet{};
  long taken = steps;  // counted here, and in steps when the check is due
  auto step = [&] {
    if (++taken < check_at) return true;
    steps = taken;
    return CheckStep();
  };
  int count = 0;
  const char *s = str, *good = str;
  while (More(n, count)) {
    if (!step()) break;
    if (s >= eol || !items.Has(*s)) break;
    good = ++s;
    ++count;
    if (stop) {
      if (!step()) break;
      if ((at_end ? s == eol : s < eol && stops.Has(*s)) && Enough(n, count)) break;
    }
    if (s >= eol) break;
  }
  steps = taken;
  return Enough(n, count) && !exhausted ? good : nullptr;
}

// A repetition takes items until what follows it (stop) could match after one, and no
// further: the matcher does not try fewer. A following repetition that may match nothing is
// not asked.
const char *SQRex::Repeat(const RxNode &n, const char *str, int next) {
  int stop = n.next != -1 ? n.next : next;
  const RxNode *st = stop != -1 ? &nodes[(size_t)stop] : nullptr;
  if (st && st->type == kRepeat && st->min == 0) {
    st = nullptr;
    stop = -1;
  }
  ++depth;
  const char *end = depth < kMaxDepth && nodes[(size_t)n.left].type <= kClass &&
                            (!st || st->type <= kClass || st->type == kEol)
                        ? RepeatBytes(n, str, st)
                        : RepeatItems(n, str, next, stop);
  --depth;
  return end;
}

// The first branch that matches; the later branches are the right sides of a run of
// alternations, walked in a loop (each one a step) so that any number costs no stack.
const char *SQRex::Alternation(const RxNode &n, const char *str) {
  ++depth;
  const char *result = nullptr;
  for (const RxNode *alt = &n;;) {
    if ((result = MatchChain(alt->left, str)) || exhausted) break;
    const RxNode &right = nodes[(size_t)alt->right];
    if (right.type != kOr) {
      result = MatchChain(alt->right, str);
      break;
    }
    if (!Step()) break;
    alt = &right;
  }
  --depth;
  return result;
}

// A group records its capture only when the capture counter has reached its number.
const char *SQRex::Group(const RxNode &n, const char *str, int next) {
  ++depth;
  int capture = -1;
  if (n.right != -1 && n.right == counter) {
    capture = counter++;
    caps[(size_t)capture].begin = str;
  }
  int saved = counter;
  const char *cur = str;
  for (int item = n.left; item != -1; item = nodes[(size_t)item].next) {
    cur = Match(item, cur, nodes[(size_t)item].next != -1 ? nodes[(size_t)item].next : next);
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

// The nodes that test a place or take one byte; none reaches past the text's end.
inline const char *SQRex::Leaf(const RxNode &n, const char *str) const {
  switch (n.type) {
    case kWordB:
    case kNWordB: return WordBoundary(str) == (n.type == kWordB) ? str : nullptr;
    case kBol: return str == bol ? str : nullptr;
    case kEol: return str == eol ? str : nullptr;
    default: break;
  }
  if (str >= eol) return nullptr;
  bool ok;
  switch (n.type) {
    case kAny: ok = true; break;
    case kClass: ok = sets[(size_t)n.left].Has(*str); break;
    default: ok = (signed char)*str == n.left; break;
  }
  return ok ? str + 1 : nullptr;
}

// Starts a match over a text. Captures a previous match left stay while the text is the same
// one, as they did in 3.0; they are cleared for another text.
void SQRex::Begin(const char *text_begin, const char *text_end) {
  exhausted = stopped = false;
  steps = 0;
  long length = text_end - text_begin;
  long per_byte = std::min(kMaxStepsPerByte, kStepsPerByte + kStepsPerByteEachNode * (long)nodes.size());
  budget = length > (LONG_MAX / 2 - step_budget) / per_byte ? LONG_MAX / 2 : step_budget + length * per_byte;
  check_at = std::min(budget + 1, kStopCheckSteps);
  depth = 0;
  bol = text_begin;
  eol = text_end;
  if (subject != text_end) {
    for (SQRexMatch &m : caps) m = SQRexMatch{nullptr, 0};
    subject = text_end;
  }
}

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error) {
  try {
    auto r = std::make_unique<SQRex>();  // freed if memory runs out on the way
    Parser parser(pattern, r->nodes, r->sets);
    r->ncaptures = parser.Parse();
    if (r->ncaptures < 0) {
      if (error) *error = parser.error();
      return nullptr;
    }
    r->caps.assign((size_t)r->ncaptures, SQRexMatch{nullptr, 0});
    return r.release();
  } catch (std::bad_alloc &) {
    if (error) *error = "out of memory";
    return nullptr;
  }
}

void sqstd_rex_free(SQRex *exp) { delete exp; }

bool RexExhausted(SQRex *exp) { return exp->exhausted; }
bool RexStopped(SQRex *exp) { return exp->stopped; }
void RexSetCaller(SQRex *exp, HSQUIRRELVM v) { exp->caller = v; }

void sqstd_rex_setstophook(SQREXSTOPHOOK hook) { stop_hook = hook; }

void sqstd_rex_setstepbudget(SQInteger steps) { step_budget = steps > 0 ? (long)steps : kStepBudget; }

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
