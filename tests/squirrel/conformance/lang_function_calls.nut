// Functions: defaults, varargs, wrong argument counts, declarations into tables, local
// recursion, free variables, deep recursion and tail calls, bound environments, names.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"function f(a, b = 2, c = a) { return a + b + c; } show(f(1));");
run(@"function f(a = 1, b) {}");
run(@"function f(a, b = 2, ...) {}");
run(@"function f(a, ...) { return vargv.len() + "":"" + (vargv.len() ? vargv[0] : ""-""); } show(f(1)); show(f(1, 2, 3));");
run(@"function f(...) { return typeof vargv; } show(f());");
run(@"function f(...) { vargv.append(1); return vargv.len(); } show(f(5));");
run(@"function f(a, b) {} f(1);");
run(@"function f(a, b) {} f(1, 2, 3);");
run(@"function f() { return; } show(f());");
run(@"function f() {} show(f());");
run(@"local f = function() { return arguments; }; f();");
run(@"function f(a, a) { return a; } show(f(1, 2));");
run(@"function f(this) {}");
run(@"function f(vargv) { return vargv; } show(f(3));");
run(@"function f(...) { local vargv = 1; return vargv; } show(f(3));");
run(@"local t = {}; function t::m() { return ""m""; } show(t.m());");
run(@"local t = {sub = {}}; function t::sub::m() { return ""deep""; } show(t.sub.m());");
run(@"function ::gl() { return ""gl""; } show(gl());");
run(@"local function lf(n) { return n <= 0 ? 0 : n + lf(n - 1); } show(lf(4));");
run(@"local lf2 = function(n) { return n <= 0 ? 0 : n + lf2(n - 1); }; show(lf2(4));");
run(@"function outer() { local x = 1; function inner() { return x; } return inner(); } show(outer());");
run(@"function outer() { local x = 1; local inner = function() { return x; }; x = 2; return inner(); } show(outer());");
run(@"function mk() { local n = 0; return function() { return ++n; }; } local c = mk(); c(); c(); show(c());");
run(@"local c1 = null, c2 = null; { local shared = 0; c1 = function() { shared++; return shared; }; c2 = function() { return shared; }; } c1(); c1(); show(c2());");
run(@"local fs = []; for (local i = 0; i < 3; i++) { local j = i; fs.append(@() j); } show(fs[0]() + "" "" + fs[1]() + "" "" + fs[2]());");
run(@"local fs = []; foreach (i, v in [7, 8]) fs.append(@() i + "":"" + v); show(fs[0]() + "" "" + fs[1]());");
run(@"function rec(n) { if (n == 0) return ""done""; return rec(n - 1); } show(rec(100000));");
run(@"function rec2(n, acc) { return n == 0 ? acc : rec2(n - 1, acc + 1); } show(rec2(200000, 0));");
run(@"local env = {v = 5}; local f = function() { return v; }.bindenv(env); show(f());");
run(@"local env = {v = 5}; local f = function() { return this.v; }.bindenv(env); show(f.call({v = 9}));");
run(@"local f = function() { return this; }.bindenv(5);");
run(@"local f = function() { return typeof this; }; show(f.bindenv([]).call(null));");
run(@"class K { v = 3; function m() { return v; } } local k = K(); local mm = k.m; show(mm.call(k)); show(mm.bindenv(k)());");
run(@"class K { v = 3; function m() { return v; } } local mm = K().m; mm();");
run(@"local f = function(a) { return a; }; show(f.acall([null, 7]));");
run(@"local f = @(a) a; show(f.pcall(null, 8));");
run(@"show((function(x) { return x * 2; })(21));");
run(@"local t = { f = @() this.v, v = 9 }; show(t.f());");
run(@"local t = { function f() { return v; }, v = 10 }; show(t.f());");
run(@"local t = { function f() { return ::gv; } }; ::gv <- 11; show(t.f());");
run(@"local x = 1; function nested() { return x; }");
run(@"local x = 1; local fn = function() { x = 5; }; fn(); show(x);");
run(@"local a = 1; local f = function() { local b = 2; return function() { return a + b; }; }; show(f()());");
run(@"function deep() { local a = 1; return function() { return function() { return function() { return a; }; }; }; } show(deep()()()());");
run(@"local f = function() {}; show(f.getinfos().name == null);");
run(@"function named() {} show(named.getinfos().name);");
run(@"local t = { function meth() {} }; show(t.meth.getinfos().name);");
run(@"local t = {}; t.x <- function() {}; show(t.x.getinfos().name == null);");
run(@"local t = { x = function() {} }; show(t.x.getinfos().name == null);");
run(@"class Q { function m() {} } show(Q.m.getinfos().name);");
run(@"local f = @() 1; show(f.getinfos().name == null);");
