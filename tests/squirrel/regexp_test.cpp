// The regexp class: every pattern and text ends in bounded time, with the answer or "too
// complex", whatever the size of its bracket classes and texts.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "print_capture.h"
#include "sqstdlib.h"
#include "squirrel.h"

namespace {

class Regexp : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(1024);
    sq_setprintfunc(v, capturePrint, capturePrint);
    sq_pushroottable(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
  }
  void TearDown() override {
    sq_close(v);
    sqstd_rex_setstepbudget(0);
    sqstd_rex_setstophook(nullptr);
  }

  // Runs the helpers and the expression; what the expression prints as text (a search's
  // range as "begin-end"), or the error.
  std::string Eval(const std::string &expr) {
    const std::string src =
        // A string repeated n times.
        "function rep(s, n) { local r = \"\"; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }\n"
        "function show(x) { return x == null ? \"null\" : typeof x == \"table\" ? x.begin + \"-\" + x.end : x + \"\"; }\n"
        // w0|w1|...: n words, joined in pairs, so a long one is made at once.
        "function alts(w, n) { local a = []; for (local i = 0; i < n; i++) a.append(w + i);\n"
        "  while (a.len() > 1) { local b = [];\n"
        "    for (local i = 0; i < a.len(); i += 2) b.append(i + 1 < a.len() ? a[i] + \"|\" + a[i + 1] : a[i]);\n"
        "    a = b; }\n"
        "  return a[0]; }\n"
        // The bytes 1 to 255 a pattern matches alone, as runs: \"9-13,45\".
        "function members(p) { local r = regexp(p), s = \"\";\n"
        "  for (local c = 1; c < 256; c++) { if (!r.match(format(\"%c\", c))) continue; local lo = c;\n"
        "    while (c < 255 && r.match(format(\"%c\", c + 1))) c++;\n"
        "    s += (s == \"\" ? \"\" : \",\") + (lo == c ? lo + \"\" : lo + \"-\" + c); }\n"
        "  return s; }\n"
        "try { print(show(" + expr + ")); } catch (e) { print(\"error: \" + e); }\n";
    g_printed.clear();
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQTrue))) return "compile error";
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue))) g_printed = "failed";
    sq_settop(v, top);
    return g_printed;
  }
  HSQUIRRELVM v;
};

// A byte is tested against a class of any size in one step, so classes of 100,000 members,
// repeated over a text, answer at once. (Each case walked every member for each byte tried:
// minutes.)
TEST_F(Regexp, HugeBracketClassesAnswerAtOnce) {
  const struct {
    std::string expr;
    std::string expected;
  } cases[] = {
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").search(rep(\"a\", 1000))", "null"},
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").search(rep(\"a\", 1000) + \"c\")", "0-1001"},
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").match(rep(\"a\", 1000) + \"bc\")", "false"},
      {"regexp(\"x[\" + rep(\"b-d\", 50000) + \"]+y\").search(rep(\"xcd\", 400) + \"xdy\")", "1200-1203"},
      {"regexp(\"([\" + rep(\"\\\\d\", 50000) + \"]|a)*!\").search(rep(\"a1\", 500))", "null"},
      {"regexp(\"[-\" + rep(\"\\\\w\", 50000) + \"]+\").capture(rep(\" \", 1000) + \"ab-z_9 \")[0]",
       "1000-1006"},
      {"regexp(\"[^\" + rep(\"a-c\", 50000) + \"]*d\").search(rep(\"e\", 1000))", "null"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// The budget counts the steps the matcher takes: a search whose work grows with the square
// of its text stops as too complex, however large its classes; a search that takes a few
// steps at each place of its text is linear and runs to its end, however long the text.
TEST_F(Regexp, BudgetStopsOnlyWorkThatOutgrowsTheText) {
  sqstd_rex_setstepbudget(1000);
  const struct {
    std::string expr;
    std::string expected;
  } cases[] = {
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").search(rep(\"a\", 3000))",
       "error: regular expression too complex for the text"},
      {"regexp(\"a*b\").search(rep(\"a\", 3000))", "error: regular expression too complex for the text"},
      // Cubic work: minutes on a text of 10,000 bytes, were it not stopped.
      {"regexp(\"a+(a+b)\").search(rep(\"a\", 10000))", "error: regular expression too complex for the text"},
      {"regexp(\"x\").search(rep(\"a\", 100000) + \"x\")", "100000-100001"},
      {"regexp(\"[xy]z|q\").search(rep(\"a\", 100000) + \"yz\")", "100000-100002"},
      {"regexp(\"[xy]z|q\").search(rep(\"a\", 100000))", "null"},
      {"regexp(\"a*\").match(rep(\"a\", 60000))", "true"},
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").search(rep(\"a\", 3000) + \"c\")", "0-3001"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // Without a budget set (0 sets the default again), a search whose pattern starts with a
  // repetition walks the rest of a text of kilobytes from each place, and answers.
  sqstd_rex_setstepbudget(0);
  EXPECT_EQ(Eval("regexp(\".*:\").search(rep(\"alpha beta \", 500))"), "null");
  EXPECT_EQ(Eval("regexp(\"(a|b)*c\").search(rep(\"a\", 4000))"), "null");
}

// A repetition whose item matched nothing and changed nothing would go round the same way up to
// 65,536 times: the rounds are counted against the budget, not walked. So a search 3.0 takes
// 40 seconds over answers at once, as 3.0 answers it, and one it would take days over stops at
// once. (Each round was walked: (\b*)+ took 65,536 squared steps.)
TEST_F(Regexp, RoundsThatTakeNothingAreCountedNotWalked) {
  const struct {
    std::string expr;
    std::string expected;
  } cases[] = {
      {"regexp(\"(\\\\b*)+\").search(\"b\")", "0-0"},
      {"regexp(\"(x?)*y\").search(rep(\"b\", 2000) + \"y\")", "2000-2001"},
      {"regexp(\"(a?)*b\").search(rep(\"a\", 1000) + \"cab\")", "1001-1003"},
      {"regexp(\"(a*)+c\").capture(rep(\"a\", 1000) + \"b\")", "null"},
      {"regexp(\"(a*)+c\").search(rep(\"a\", 100) + \"bac\")", "101-103"},
      {"regexp(\"((\\\\b*)+)+\").search(\"b\")", "error: regular expression too complex for the text"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  sqstd_rex_setstepbudget(1000);
  EXPECT_EQ(Eval("regexp(\"(\\\\b*)+\").search(\"b\")"), "error: regular expression too complex for the text");
}

// What a search may take at each byte grows with its pattern: an alternation tries each of
// its branches at every place, so 20 letters or 100 words searched over a long text where
// they are missing answer (they took more than the 16 steps a byte small patterns need, and
// were too complex). A pattern of thousands of nodes still gets at most 1,024 steps a byte,
// so any search ends within a bound of its text's length.
TEST_F(Regexp, AllowanceAByteGrowsWithThePatternUpToABound) {
  sqstd_rex_setstepbudget(1000);
  const struct {
    std::string expr;
    std::string expected;
  } cases[] = {
      {"regexp(\"(a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t)\").search(rep(\"z\", 20000))", "null"},
      {"regexp(\"(a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t)x\").search(rep(\"z\", 20000) + \"tx\")", "20000-20002"},
      {"regexp(\"(\" + alts(\"name\", 100) + \")\").search(rep(\"the quick brown fox \", 1000))", "null"},
      {"regexp(\"(\" + alts(\"name\", 100) + \")\\\\.\").search(rep(\"the quick brown fox \", 1000) + \"name7.\")",
       "20000-20006"},
      {"regexp(\"[a-z]+ing\").search(rep(\"walked and talked \", 1000) + \"sing\")", "18000-18004"},
      // Some 2,000 steps a byte for 5,000 nodes: more than the bound.
      {"regexp(alts(\"x\", 1000)).search(rep(\"a\", 2000))", "error: regular expression too complex for the text"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// A range in brackets ends at the character its escaped end stands for, as in 3.0.4; the
// start is checked against the backslash itself, and a range that ends below its start is
// empty. (The end was the backslash, and the escaped letter a member of its own.)
TEST_F(Regexp, ARangeEndsAtItsEscapedEnd) {
  const struct {
    const char *pattern;  // as written in a Squirrel string
    std::string members;
  } cases[] = {
      {R"([\\t-\\r])", "9-13"},
      {R"([\\n-\\r]+)", "10-13"},
      {R"([^\\t-\\r])", "1-8,14-255"},
      {R"([\\t-\\r-z])", "9-13,45,122"},
      {R"([ -\\~])", "32-126"},
      {R"([!-\\/])", "33-47"},
      {R"([A-\\\\])", "65-92"},
      {R"([!-\\]])", "33-93"},
      {R"([A-\\d])", "65-100"},  // an escaped class letter ends a range as the letter
      {R"([A-\\B])", "65-66"},
      {R"([!-\\n])", ""},
      {R"([\\f-\\v])", ""},
      {R"([a-\\t])", "error: invalid range"},
      {R"([\\t-\\])", "error: letter expected"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Eval(std::string("members(\"") + c.pattern + "\")"), c.members) << c.pattern;
}

// Any number of alternatives, and groups nested thousands deep, compile and match. Past the
// limits that keep the native stack and the compiled form small the pattern is refused
// with a message, at once: no crash, however large the pattern.
TEST_F(Regexp, LargePatternsCompileOrAreRefusedAtOnce) {
  const struct {
    std::string expr;
    std::string expected;
  } cases[] = {
      {"regexp(alts(\"w\", 300)).search(\"xx w299 \")", "3-5"},
      {"regexp(alts(\"w\", 20000) + \"|z\").search(\"xx z\")", "3-4"},
      {"regexp(rep(\"(\", 201) + \"a\" + rep(\")\", 201)).capture(\"xa\").len()", "202"},
      {"regexp(rep(\"(?:\", 4000) + \"a\" + rep(\")\", 4000)).search(\"xa\")", "1-2"},
      {"regexp(rep(\"(b|\", 1000) + \"a\" + rep(\")\", 1000)).search(\"xa\")", "1-2"},
      {"regexp(rep(\"(\", 4001) + \"a\" + rep(\")\", 4001))", "error: expression too deeply nested"},
      {"regexp(rep(\"(\", 1000000))", "error: expression too deeply nested"},
      {"regexp(\"x\" + rep(\"a\", 100000)).search(\"xx\" + rep(\"a\", 100000))", "1-100002"},
      {"regexp(rep(\"a|\", 600000) + \"b\")", "error: expression too big"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

// A long match or search asks the host's stop hook now and then, with the VM of the script
// that runs it: a true answer ends it with an error, a false one leaves its answer alone.
TEST_F(Regexp, AStopHookEndsALongSearch) {
  static HSQUIRRELVM asked_with;
  static int asked;
  asked_with = nullptr;
  asked = 0;
  sqstd_rex_setstophook([](HSQUIRRELVM vm) -> SQBool {
    asked_with = vm;
    return ++asked == 3;
  });
  // Quadratic work: hundreds of millions of steps, were it not stopped.
  EXPECT_EQ(Eval("regexp(\"a*c\").search(rep(\"a\", 50000))"), "error: regular expression stopped");
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(asked_with, v);
  EXPECT_EQ(Eval("regexp(\"a*c\").match(rep(\"a\", 1000000))"), "false");  // asked, went on
  EXPECT_GT(asked, 3);
  EXPECT_EQ(Eval("regexp(\"(a|b)*c\").search(rep(\"ab\", 30000) + \"c\")"), "0-60001");
}

}  // namespace
