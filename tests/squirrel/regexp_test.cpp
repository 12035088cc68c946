// The regexp class: every pattern and text ends in bounded time, with the answer or "too
// complex", whatever the size of its bracket classes and texts.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "sqstdlib.h"
#include "squirrel.h"

namespace {

std::string g_printed;

void Print(HSQUIRRELVM, const SQChar *fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  g_printed += buf;
}

class Regexp : public ::testing::Test {
 protected:
  void SetUp() override {
    v = sq_open(1024);
    sq_setprintfunc(v, Print, Print);
    sq_pushroottable(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
  }
  void TearDown() override {
    sq_close(v);
    sqstd_rex_setstepbudget(20000000);
  }

  // Runs `rep` (a string repeated) and the expression; what the expression prints as
  // text (a search's range as "begin-end"), or the error.
  std::string Eval(const std::string &expr) {
    const std::string src =
        "function rep(s, n) { local r = \"\"; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }\n"
        "function show(x) { return x == null ? \"null\" : typeof x == \"table\" ? x.begin + \"-\" + x.end : x + \"\"; }\n"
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
      {"regexp(\"x\").search(rep(\"a\", 100000) + \"x\")", "100000-100001"},
      {"regexp(\"[xy]z|q\").search(rep(\"a\", 100000) + \"yz\")", "100000-100002"},
      {"regexp(\"[xy]z|q\").search(rep(\"a\", 100000))", "null"},
      {"regexp(\"a*\").match(rep(\"a\", 60000))", "true"},
      {"regexp(\"[^\" + rep(\"b\", 100000) + \"]*c\").search(rep(\"a\", 3000) + \"c\")", "0-3001"},
  };
  for (const auto &c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

}  // namespace
