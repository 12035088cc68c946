// The C interface: natives with parameter checks, native classes, stack handling, calls and
// handles, as a host or a plug-in uses them.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "print_capture.h"
#include "sqstdlib.h"
#include "squirrel.h"

namespace {

class Vm : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    v = sq_open(1024);
    sq_setprintfunc(v, capturePrint, capturePrint);
    sqstd_seterrorhandlers(v);
  }
  void TearDown() override { sq_close(v); }

  // Compiles and runs a script with the root table as 'this'; false on any error.
  bool Run(const std::string &src) {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQTrue))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_settop(v, top);
    return ok;
  }
  std::string LastError() {
    sq_getlasterror(v);
    const SQChar *s = "";
    sq_getstring(v, -1, &s);
    std::string r = s;
    sq_pop(v, 1);
    return r;
  }
  void Register(const char *name, SQFUNCTION f, SQInteger nparams, const char *mask) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v, nparams, mask)));
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }
  HSQUIRRELVM v;
};

SQInteger NativeAdd(HSQUIRRELVM v) {
  SQFloat a, b;
  sq_getfloat(v, 2, &a);
  sq_getfloat(v, 3, &b);
  if (sq_gettype(v, 2) == OT_INTEGER && sq_gettype(v, 3) == OT_INTEGER) {
    SQInteger x, y;
    sq_getinteger(v, 2, &x);
    sq_getinteger(v, 3, &y);
    sq_pushinteger(v, x + y);
  } else {
    sq_pushfloat(v, a + b);
  }
  return 1;
}

SQInteger NativeJoin(HSQUIRRELVM v) {
  // any number of strings or integers after 'this'
  std::string s;
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) {
    sq_tostring(v, i);
    const SQChar *p;
    sq_getstring(v, -1, &p);
    s += p;
    sq_pop(v, 1);
  }
  sq_pushstring(v, s.c_str(), (SQInteger)s.size());
  return 1;
}

TEST_F(Vm, NativeWithTypeMaskIsCalledAndWrongTypesRaiseTheParameterError) {
  Register("add", NativeAdd, 3, ".n n");
  Register("join", NativeJoin, -1, ".s|i");
  EXPECT_TRUE(Run("print(add(2, 3) + \" \" + add(1.5, 1) + \" \" + join(\"a\", 1, \"b\"))"));
  EXPECT_EQ(g_printed, "5 2.5 a1b");
  struct Case {
    const char *src, *error;
  } cases[] = {
      {"add(1, \"x\")", "parameter 2 has an invalid type 'string' ; expected: 'integer|float'"},
      {"add(1)", "wrong number of parameters"},
      {"add(1, 2, 3)", "wrong number of parameters"},
      {"join([])", "parameter 1 has an invalid type 'array' ; expected: 'integer|string'"},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    EXPECT_TRUE(Run(std::string("try { ") + c.src + " } catch (e) { print(e) }")) << c.src;
    EXPECT_EQ(g_printed, c.error) << c.src;
  }
  EXPECT_FALSE(Run("add(\"a\", \"b\")"));
  EXPECT_NE(g_printed.find("AN ERROR HAS OCCURED [parameter 1 has an invalid type"), std::string::npos);
}

TEST_F(Vm, MatchTypeMaskStringCountsTheMask) {
  Register("two", NativeAdd, SQ_MATCHTYPEMASKSTRING, ".ii");
  EXPECT_TRUE(Run("print(two(1, 2))"));
  EXPECT_FALSE(Run("two(1)"));
  EXPECT_EQ(LastError(), "wrong number of parameters");
  sq_newclosure(v, NativeAdd, 0);
  EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 2, "q")));
  sq_pop(v, 1);
}

// A native class: the constructor stores a C++ object in the instance, methods read it and a
// release hook frees it.
struct Counter {
  int value;
};
int g_released = 0;
const int kCounterTag = 0;

SQInteger CounterRelease(SQUserPointer p, SQInteger) {
  delete static_cast<Counter *>(p);
  ++g_released;
  return 1;
}
SQInteger CounterCtor(HSQUIRRELVM v) {
  SQInteger start = 0;
  if (sq_gettop(v) > 1) sq_getinteger(v, 2, &start);
  sq_setinstanceup(v, 1, new Counter{start});
  sq_setreleasehook(v, 1, CounterRelease);
  return 0;
}
Counter *Self(HSQUIRRELVM v) {
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, (SQUserPointer)&kCounterTag))) return nullptr;
  return static_cast<Counter *>(p);
}
SQInteger CounterAdd(HSQUIRRELVM v) {
  Counter *c = Self(v);
  if (!c) return sq_throwerror(v, "not a counter");
  SQInteger n;
  sq_getinteger(v, 2, &n);
  c->value += n;
  sq_push(v, 1);
  return 1;
}
SQInteger CounterGet(HSQUIRRELVM v) {
  Counter *c = Self(v);
  if (!c) return sq_throwerror(v, "not a counter");
  sq_pushinteger(v, c->value);
  return 1;
}

TEST_F(Vm, NativeClassWithConstructorAndMethods) {
  g_released = 0;
  sq_pushroottable(v);
  sq_pushstring(v, "Counter", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v, SQFalse)));
  sq_settypetag(v, -1, (SQUserPointer)&kCounterTag);
  struct Method {
    const char *name;
    SQFUNCTION f;
    SQInteger n;
    const char *mask;
  } methods[] = {{"constructor", CounterCtor, -1, "xi"}, {"add", CounterAdd, 2, "xi"}, {"get", CounterGet, 1, "x"}};
  for (const Method &m : methods) {
    sq_pushstring(v, m.name, -1);
    sq_newclosure(v, m.f, 0);
    sq_setparamscheck(v, m.n, m.mask);
    sq_newslot(v, -3, SQFalse);
  }
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_TRUE(Run("local c = Counter(10); c.add(5).add(1); print(c.get() + \" \" + Counter().get())"));
  EXPECT_EQ(g_printed, "16 0");
  EXPECT_EQ(g_released, 2);
  // a script class derived from the native one keeps its methods
  g_printed.clear();
  EXPECT_TRUE(Run("class Sub extends Counter { function twice() { add(get()); return get(); } }\n"
                  "print(Sub(4).twice())"));
  EXPECT_EQ(g_printed, "8");
  g_printed.clear();
  EXPECT_TRUE(Run("try { Counter.get.call({}) } catch (e) { print(e) }"));
  EXPECT_EQ(g_printed, "parameter 0 has an invalid type 'table' ; expected: 'instance'");
}

// Free variables of a native closure follow its parameters on the stack.
SQInteger WithFreeVars(HSQUIRRELVM v) {
  SQInteger arg, fv;
  sq_getinteger(v, 2, &arg);
  sq_getinteger(v, 3, &fv);
  sq_pushinteger(v, arg * fv);
  return 1;
}

TEST_F(Vm, CallsStackAndHandles) {
  sq_pushroottable(v);
  sq_pushstring(v, "scale", -1);
  sq_pushinteger(v, 7);
  sq_newclosure(v, WithFreeVars, 1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_TRUE(Run("function mul(a, b) { return a * b } print(scale(6))"));
  EXPECT_EQ(g_printed, "42");

  // calling a script function from C
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, "mul", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 6);
  sq_pushfloat(v, 0.5f);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 3, SQTrue, SQFalse)));
  SQFloat f;
  ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, -1, &f)));
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(sq_gettype(v, -2), OT_CLOSURE);
  sq_settop(v, top);

  // tables, arrays and sizes
  sq_newarray(v, 0);
  for (int i = 0; i < 3; ++i) {
    sq_pushinteger(v, i * 10);
    sq_arrayappend(v, -2);
  }
  EXPECT_EQ(sq_getsize(v, -1), 3);
  sq_pushinteger(v, 1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger n;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 10);
  sq_pop(v, 1);
  // a strong handle outlives the stack
  HSQOBJECT h;
  sq_getstackobj(v, -1, &h);
  sq_addref(v, &h);
  sq_pop(v, 1);
  EXPECT_TRUE(Run("collectgarbage()"));
  sq_pushobject(v, h);
  EXPECT_EQ(sq_getsize(v, -1), 3);
  sq_pop(v, 1);
  EXPECT_EQ(sq_getrefcount(v, &h), 1u);
  EXPECT_TRUE(sq_release(v, &h));
  EXPECT_EQ(sq_gettop(v), top);

  // errors: thrown by natives, caught by the host
  sq_pushroottable(v);
  sq_pushstring(v, "nosuch", -1);
  EXPECT_TRUE(SQ_FAILED(sq_get(v, -2)));
  sq_settop(v, top);
  EXPECT_FALSE(Run("throw \"host sees this\""));
  EXPECT_EQ(LastError(), "host sees this");

  // stack infos inside a native
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "local x = ", 10, "broken.nut", SQTrue)));
  EXPECT_NE(g_printed.find("broken.nut line = (1) column = (10) : error"), std::string::npos);
}

TEST_F(Vm, ErrorReportListsCallStackAndLocals) {
  EXPECT_FALSE(Run("function f(a) { local b = a + 1; return b.x; }\nlocal r = f(1);"));
  EXPECT_EQ(g_printed,
            "\nAN ERROR HAS OCCURED [the index 'x' does not exist]\n"
            "\nCALLSTACK\n*FUNCTION [f()] test line [1]\n*FUNCTION [main()] test line [2]\n"
            "\nLOCALS\n[b] 2\n[a] 1\n[this] TABLE\n[vargv] ARRAY\n[this] TABLE\n");
}

// A compile error names the line and column just after the offending token (where the
// lexer stopped), counted as 3.0 counts them: from 0 on the first line, and on across the line
// breaks of a block comment.
TEST_F(Vm, CompileErrorsPointJustAfterTheOffendingToken) {
  struct Case {
    const char *src, *report;
  };
  const Case cases[] = {
      {"local x = (1 + ;", "line = (1) column = (16) : error expression expected"},
      {"local value = 1 other", "line = (1) column = (21) : error end of statement expected (; or lf)"},
      {"local 5x = 1", "line = (1) column = (7) : error expected 'IDENTIFIER'"},
      {"local s = 'ab';", "line = (1) column = (14) : error constant too long"},
      {"x <- \"abc\ndef\"", "line = (1) column = (9) : error newline in a constant"},
      {"a <- 1;\n/* never\nclosed", "line = (3) column = (16) : error missing \"*/\" in comment"},
      {"function f() {\n  return 1;\n", "line = (3) column = (1) : error expression expected"},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, c.src, (SQInteger)strlen(c.src), "src", SQTrue)));
    EXPECT_EQ(g_printed, std::string("src ") + c.report + "\n") << c.src;
  }
}

TEST_F(Vm, ResumesAGeneratorFromC) {
  EXPECT_TRUE(Run("function gen() { yield 1; yield 2; } g <- gen();"));
  sq_pushroottable(v);
  sq_pushstring(v, "g", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger sum = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQTrue)));
    SQInteger n;
    sq_getinteger(v, -1, &n);
    sum += n;
    sq_pop(v, 1);
  }
  EXPECT_EQ(sum, 3);
  sq_pushinteger(v, 5);
  EXPECT_TRUE(SQ_FAILED(sq_resume(v, SQTrue, SQTrue)));
  sq_settop(v, 0);
}

TEST_F(Vm, SuspendInTheMainScriptReturnsToTheHostWhichWakesTheVmUp) {
  const std::string src = "print(\"before \"); local r = suspend(\"paused\"); print(\"after \" + r); return r + \"!\";";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "main", SQTrue)));
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_SUSPENDED);
  EXPECT_EQ(g_printed, "before ");
  const SQChar *s = "";
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "paused");
  sq_pop(v, 1);

  // The host may run other code meanwhile, but that code cannot suspend the VM a second time.
  EXPECT_TRUE(Run("print(\"meanwhile \");"));
  EXPECT_FALSE(Run("suspend(1);"));
  EXPECT_EQ(LastError(), "the vm is already suspended");
  g_printed = "before meanwhile ";

  sq_pushstring(v, "woken", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_wakeupvm(v, SQTrue, SQTrue, SQTrue, SQFalse)));
  EXPECT_EQ(sq_getvmstate(v), SQ_VMSTATE_IDLE);
  EXPECT_EQ(g_printed, "before meanwhile after woken");
  sq_getstring(v, -1, &s);
  EXPECT_STREQ(s, "woken!");
  sq_pop(v, 1);
  EXPECT_EQ(sq_gettop(v), top);  // the callee is left as after a call that never suspended
  EXPECT_EQ(sq_gettype(v, -1), OT_CLOSURE);
  EXPECT_TRUE(SQ_FAILED(sq_wakeupvm(v, SQFalse, SQFalse, SQTrue, SQFalse)));
  sq_settop(v, 0);
}

TEST_F(Vm, ExecutionBudgetStopsRunawayScripts) {
  sq_setexecutionbudget(v, 10000);
  EXPECT_FALSE(Run("while (true) {}"));
  EXPECT_EQ(LastError(), "the execution budget is exhausted");
  sq_setexecutionbudget(v, 10000);
  EXPECT_FALSE(Run("function f(n) { return f(n + 1) + 1; } f(0)"));
  EXPECT_EQ(LastError(), "the execution budget is exhausted");
  sq_setexecutionbudget(v, 10000);
  EXPECT_FALSE(Run("while (true) { try { while (true) {} } catch (e) {} }"));
  // Errors a lookup or the debug hook drops still stop the run once the budget is spent.
  sq_setexecutionbudget(v, 10000);
  EXPECT_FALSE(Run("local t = {}.setdelegate({}.setdelegate({ _get = function(k) { while (true) {} } })); t.x;"));
  EXPECT_EQ(LastError(), "the execution budget is exhausted");
  sq_setexecutionbudget(v, 10000);
  EXPECT_FALSE(Run("setdebughook(function(t, s, l, n) { while (true) {} }); function f() {} f();"));
  EXPECT_EQ(LastError(), "the execution budget is exhausted");
  sq_setnativedebughook(v, nullptr);  // takes the script hook away too
  sq_setexecutionbudget(v, -1);
  EXPECT_TRUE(Run("local n = 0; for (local i = 0; i < 20000; i++) n++;"));
}

std::string g_hooked;
void RecordHook(HSQUIRRELVM, SQInteger type, const SQChar *, SQInteger, const SQChar *name) {
  g_hooked += ' ';
  g_hooked += (char)type;
  g_hooked += name;
}

// The native hook hears calls and returns in pairs (a tail call, an error leaving a function),
// and a thread made from C hears its own through the hook of the thread that made it.
TEST_F(Vm, NativeDebugHookHearsPairedCallsAndReturnsInNewThreadsToo) {
  ASSERT_TRUE(Run("function leaf() { return 1; } function viaTail() { return leaf(); } function boom() { throw 1; }"));
  g_hooked.clear();
  sq_setnativedebughook(v, RecordHook);
  EXPECT_TRUE(Run("viaTail(); try { boom(); } catch (e) {}"));
  EXPECT_EQ(g_hooked, " cmain cviaTail cleaf rleaf rleaf cboom rboom rmain");
  HSQUIRRELVM t = sq_newthread(v, 64);
  g_hooked.clear();
  sq_pushroottable(t);
  sq_pushstring(t, "leaf", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(t, -2)));
  sq_pushroottable(t);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 1, SQFalse, SQTrue)));
  EXPECT_EQ(g_hooked, " cleaf rleaf");
  sq_setnativedebughook(v, nullptr);
  sq_pop(v, 1);
}

// A generator resumed from C hears one call for each resume, its first one too, and a return
// for each yield.
TEST_F(Vm, NativeDebugHookHearsOneCallForEachResumeFromC) {
  ASSERT_TRUE(Run("function gen() { yield 1; yield 2; } g <- gen();"));
  g_hooked.clear();
  sq_setnativedebughook(v, RecordHook);
  sq_pushroottable(v);
  sq_pushstring(v, "g", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(SQ_SUCCEEDED(sq_resume(v, SQTrue, SQTrue)));
    sq_pop(v, 1);
  }
  EXPECT_EQ(g_hooked, " cgen rgen cgen rgen");
  sq_setnativedebughook(v, nullptr);
  sq_settop(v, 0);
}

// A search's step budget covers all of its start points: a pattern that fails after some
// thousand steps at each of 2000 places gives up as a whole, where one place alone stays inside.
TEST_F(Vm, RegexpStepBudgetCoversAWholeSearch) {
  sq_pushroottable(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  sqstd_rex_setstepbudget(20000);
  const std::string text = "local s = \"\"; for (local i = 0; i < 2000; i++) s += \"a\";";
  EXPECT_FALSE(Run(text + "regexp(\"a*b\").search(s);"));
  EXPECT_EQ(LastError(), "regular expression too complex for the text");
  EXPECT_TRUE(Run(text + "assert(regexp(\"a*b\").search(s + \"b\").begin == 0);"));
  EXPECT_TRUE(Run(text + "assert(regexp(\"ab\").search(s + \"b\").begin == 1999);"));
  sqstd_rex_setstepbudget(0);
  EXPECT_TRUE(Run(text + "assert(regexp(\"a*b\").search(s) == null);"));
}

// Script text is double-byte: a lead byte (0x81-0xFF) takes the next byte as text, so a
// second byte that looks like a backslash, a quote or a line feed is part of the literal.
TEST_F(Vm, DoubleByteLiteralsKeepTheirSecondByte) {
  struct Case {
    std::string source;    // the expression after 'return'
    std::string expected;  // the string it gives, or the error for a compile failure
  };
  const Case cases[] = {
      {"\"\x95\x5C" "a\"", "\x95\x5C" "a"},            // second byte 0x5C escapes nothing
      {"\"\x95\x5C\\n\"", "\x95\x5C\n"},               // escapes after the character still work
      {"\"x\x82\"", "x\x82"},                          // lead byte right before the closing quote
      {"@\"\x82\"\"\"", "\x82\""},                     // verbatim: a doubled quote after a lead byte
      {"@\"\x95\x5C\"", "\x95\x5C"},                   // verbatim
      {"\"\x81\n\"", "\x81\n"},                        // a line feed as second byte is text
      {"\"\xFF\"", "\xFF"},                            // 0xFF is a lead byte; a quote still closes
      {"\"\x95\x5C" "\\q\"", "unrecognised escaper char"},
      {"\"\x82", "unfinished string"},
  };
  for (const Case &c : cases) {
    std::string src = "return " + c.source + ";";
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, src.data(), (SQInteger)src.size(), "test", SQFalse))) {
      EXPECT_EQ(LastError(), c.expected) << src;
      continue;
    }
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue))) << src;
    const SQChar *s = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &s))) << src;
    EXPECT_EQ(std::string(s, (size_t)sq_getsize(v, -1)), c.expected) << src;
    sq_settop(v, top);
  }
}

TEST_F(Vm, CaseChangesStepOverDoubleByteCharacters) {
  // 0x82 0x61 is one character whose second byte reads as 'a'.
  EXPECT_TRUE(Run("r <- \"ab\x82" "a\x95\x5C" "c\".toupper();"));
  sq_pushroottable(v);
  sq_pushstring(v, "r", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  const SQChar *s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_EQ(std::string(s), "AB\x82" "a\x95\x5C" "C");
  sq_settop(v, 0);
  EXPECT_TRUE(Run("r <- \"AB\x82" "A\x81\".tolower();"));  // a lone lead byte at the end
  sq_pushroottable(v);
  sq_pushstring(v, "r", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_getstring(v, -1, &s);
  EXPECT_EQ(std::string(s), "ab\x82" "A\x81");
  sq_settop(v, 0);
}

TEST_F(Vm, ClosureInfoCountsThisAndVargvAmongTheParameters) {
  ASSERT_TRUE(Run("fixed <- function(a, b) {}; rest <- function(a, ...) {}; "
                  "local x = 1; captures <- function() { return x; };"));
  std::string got;
  for (const char *name : {"fixed", "rest", "captures"}) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQUnsignedInteger nparams = 0, nfree = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v, -1, &nparams, &nfree)));
    got += std::string(name) + ":" + std::to_string(nparams) + "/" + std::to_string(nfree) + " ";
    sq_settop(v, 0);
  }
  EXPECT_EQ(got, "fixed:3/0 rest:3/0 captures:1/1 ");
}

TEST_F(Vm, StringBytesReachTheHostSigned) {
  sq_pushstring(v, "\x83\x41\xe0", 3);
  std::string got;
  for (SQInteger i = 0; i < 3; ++i) {  // sq_get with an index
    sq_pushinteger(v, i);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQInteger b = 0;
    sq_getinteger(v, -1, &b);
    got += std::to_string(b) + " ";
    sq_pop(v, 1);
  }
  sq_pushnull(v);  // sq_next walks the bytes too
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    SQInteger k = 0, b = 0;
    sq_getinteger(v, -2, &k);
    sq_getinteger(v, -1, &b);
    got += std::to_string(k) + ":" + std::to_string(b) + " ";
    sq_pop(v, 2);
  }
  EXPECT_EQ(got, "-125 65 -32 0:-125 1:65 2:-32 ");
  sq_settop(v, 0);
}

// Where this build follows the original 32-bit platform rather than the published interpreter
// as built here: rand() is that platform's C run-time generator (x * 214013 + 2531011, 15 bits),
// and a string's whole number reads through a 32-bit long, which stops at the range's ends.
TEST_F(Vm, RandAndStringNumbersFollowTheOriginalPlatform) {
  sq_pushroottable(v);
  sqstd_register_mathlib(v);
  sq_pop(v, 1);
  EXPECT_TRUE(Run("print(rand() + \" \" + rand() + \" \" + RAND_MAX + \" \"); srand(0); print(rand() + \" \" + rand())"));
  EXPECT_EQ(g_printed, "41 18467 32767 38 7719");
  g_printed.clear();
  EXPECT_TRUE(Run("foreach (s in [\"99999999999\", \"-99999999999\", \"2147483648\", \"4294967296\"]) "
                  "print(s.tointeger() + \" \"); print(\"99999999999\".tofloat() == 2147483647.0)"));
  EXPECT_EQ(g_printed, "2147483647 -2147483648 2147483647 2147483647 true");
  // A UCS-2 little-endian source is read a 16-bit unit a character, as a 16-bit wchar_t reads it
  // (the published interpreter here reads 32 bits a unit and garbles it).
  sq_pushroottable(v);
  sqstd_register_iolib(v);
  sq_pop(v, 1);
  const char *name = "capi_test_ucs2.nut";
  std::string units;
  for (char c : std::string("return \"x\" + 7;")) units += std::string(1, c) + '\0';
  FILE *f = fopen(name, "wb");
  ASSERT_TRUE(f);
  fwrite("\xFF\xFE", 1, 2, f);
  fwrite(units.data(), 1, units.size(), f);
  fclose(f);
  g_printed.clear();
  EXPECT_TRUE(Run(std::string("print(dofile(\"") + name + "\"))"));
  EXPECT_EQ(g_printed, "x7");
  remove(name);
}

}  // namespace
