// Our Squirrel VM against liblua5.2 on the same small programs, run side by side. The counter
// "vs_lua" is Lua's time / ours: 1 means as fast as Lua 5.2, 0.5 twice as slow.
#include <benchmark/benchmark.h>
#include <lua5.2/lauxlib.h>
#include <lua5.2/lua.h>
#include <lua5.2/lualib.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bench_paired.h"
#include "sqstdlib.h"
#include "squirrel.h"

namespace {

struct Pair {
  const char *name;
  const char *squirrel;  // the body of a function run once per iteration
  const char *lua;
};

const Pair kPrograms[] = {
    {"CountingLoop",
     "local s = 0; for (local i = 0; i < 1000000; i++) s += i; return s;",
     "local s = 0; for i = 0, 999999 do s = s + i end return s"},
    {"FibThroughGlobal",
     "return fib(27);",
     "return fib(27)"},
    {"StringKeyedTable",
     "local t = {}; for (local i = 0; i < 100000; i++) t[\"k\" + i] <- i;\n"
     "local s = 0; for (local i = 0; i < 100000; i++) s += t[\"k\" + i]; return s;",
     "local t = {} for i = 0, 99999 do t[\"k\" .. i] = i end\n"
     "local s = 0 for i = 0, 99999 do s = s + t[\"k\" .. i] end return s"},
    {"ArrayAppendAndSum",
     "local a = []; for (local i = 0; i < 1000000; i++) a.append(i);\n"
     "local s = 0; foreach (v in a) s += v; return s;",
     "local a = {} for i = 1, 1000000 do a[#a + 1] = i - 1 end\n"
     "local s = 0 for _, v in ipairs(a) do s = s + v end return s"},
    {"StringBuilding",
     "local n = 0; for (local i = 0; i < 200000; i++) { local s = \"item \" + i + \": \" + (i * 2); n += s.len(); }\n"
     "return n;",
     "local n = 0 for i = 0, 199999 do local s = \"item \" .. i .. \": \" .. (i * 2) n = n + #s end return n"},
    {"MethodCalls",
     "local p = Point(1, 2); local s = 0; for (local i = 0; i < 300000; i++) s += p.sum(i); return s;",
     "local p = Point.new(1, 2) local s = 0 for i = 0, 299999 do s = s + p:sum(i) end return s"},
};

const char kSquirrelSetup[] =
    "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
    "class Point { x = 0; y = 0; constructor(a, b) { x = a; y = b; } function sum(k) { return x + y + k; } }\n";
const char kLuaSetup[] =
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "Point = {} Point.__index = Point\n"
    "function Point.new(a, b) return setmetatable({x = a, y = b}, Point) end\n"
    "function Point:sum(k) return self.x + self.y + k end\n";

void Check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "bench_squirrel: %s failed\n", what);
    abort();
  }
}

struct SquirrelRun {
  HSQUIRRELVM v;
  HSQOBJECT fn;
  explicit SquirrelRun(const char *body) {
    v = sq_open(1024);
    Check(SQ_SUCCEEDED(sq_compilebuffer(v, kSquirrelSetup, sizeof kSquirrelSetup - 1, "setup", SQFalse)), "setup");
    sq_pushroottable(v);
    Check(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQFalse)), "setup run");
    sq_pop(v, 1);
    Check(SQ_SUCCEEDED(sq_compilebuffer(v, body, (SQInteger)strlen(body), "bench", SQFalse)), "compile");
    sq_getstackobj(v, -1, &fn);
    sq_addref(v, &fn);
    sq_pop(v, 1);
  }
  ~SquirrelRun() {
    sq_release(v, &fn);
    sq_close(v);
  }
  void operator()() {
    sq_pushobject(v, fn);
    sq_pushroottable(v);
    Check(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)), "run");
    benchmark::DoNotOptimize(sq_gettype(v, -1));
    sq_pop(v, 2);
  }
};

struct LuaRun {
  lua_State *L;
  int ref;
  explicit LuaRun(const char *body) {
    L = luaL_newstate();
    luaL_openlibs(L);
    Check(luaL_dostring(L, kLuaSetup) == 0, "lua setup");
    Check(luaL_loadstring(L, body) == 0, "lua compile");
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~LuaRun() { lua_close(L); }
  void operator()() {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    Check(lua_pcall(L, 0, 1, 0) == 0, "lua run");
    lua_pop(L, 1);
  }
};

void BM_Program(benchmark::State &state, const Pair *p) {
  SquirrelRun sq(p->squirrel);
  LuaRun lua(p->lua);
  // Processor time of this thread: other processes' load does not inflate either side.
  runPaired(state, "vs_lua", lua, sq, threadCpuSeconds);
}

// Memory of a 1M-integer array built by script, per item, measured from the allocator's count.
void BM_ArrayMemory(benchmark::State &state) {
  HSQUIRRELVM v = sq_open(1024);
  const char body[] = "local a = []; for (local i = 0; i < 1000000; i++) a.append(i); return a;";
  double perItem = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    Check(SQ_SUCCEEDED(sq_compilebuffer(v, body, sizeof body - 1, "mem", SQFalse)), "compile");
    sq_pushroottable(v);
    Check(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)), "run");
    size_t after = mallinfo2().uordblks;
    perItem = (double)(after - before) / 1e6;
    sq_pop(v, 2);
  }
  state.counters["bytes_per_item"] = perItem;
  sq_close(v);
}

// Regexp searches with the default allowance, timed as a game waits for them: one that walks
// the rest of 32 KB of words from each place and answers (1,000,000,000 steps), one that takes
// two steps more a place, and one whose work grows with the cube of its text, which stops as
// too complex after 5,000,000,000 steps.
struct RegexpCase {
  const char *name;
  const char *pattern;  // as written in a Squirrel string
  const char *text;     // a Squirrel expression
  const char *expected;
};

const RegexpCase kRegexpCases[] = {
    {"RegexpSeparatorOver32KB", ".*:", "rep(\"alpha beta \", 2979)", "null"},
    {"RegexpAlternationOver16KB", "(a|b)*c", "rep(\"a\", 16384)", "null"},
    {"RegexpCubicGivesUp", "a+(a+b)", "rep(\"a\", 4096)", "too complex"},
};

void BM_Regexp(benchmark::State &state, const RegexpCase *c) {
  HSQUIRRELVM v = sq_open(1024);
  sq_pushroottable(v);
  sqstd_register_stringlib(v);
  sq_pop(v, 1);
  const std::string body =
      std::string("function rep(s, n) { local r = \"\"; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }\n"
                  "local t = ") + c->text + ", r = regexp(\"" + c->pattern + "\");\n"
      "try { return r.search(t) == null ? \"null\" : \"found\"; } catch (e) { return \"too complex\"; }\n";
  Check(SQ_SUCCEEDED(sq_compilebuffer(v, body.data(), (SQInteger)body.size(), "regexp", SQFalse)), "compile");
  for (auto _ : state) {
    sq_push(v, -1);
    sq_pushroottable(v);
    Check(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQFalse)), "run");
    const SQChar *answer = "";
    sq_getstring(v, -1, &answer);
    Check(strcmp(answer, c->expected) == 0, c->name);
    sq_pop(v, 2);
  }
  sq_close(v);
}

struct Registrar {
  Registrar() {
    for (const Pair &p : kPrograms)
      benchmark::RegisterBenchmark((std::string("BM_") + p.name).c_str(), BM_Program, &p)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ArrayMemory", BM_ArrayMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
    for (const RegexpCase &c : kRegexpCases)
      benchmark::RegisterBenchmark((std::string("BM_") + c.name).c_str(), BM_Regexp, &c)
          ->Iterations(1)
          ->Unit(benchmark::kSecond);
  }
} registrar;

}  // namespace

BENCHMARK_MAIN();
