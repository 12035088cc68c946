// 'this' of a call: a bare name's function runs with the caller's 'this', a member's with its
// object, call() and a bound environment with theirs.
function show(x) { print((x == null ? "null" : x) + "\n"); }
function who() { return typeof this; }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"class C { function m() { return who(); } } show(C().m());");
run(@"local t = { function m() { return who(); } }; show(t.m());");
run(@"local t = { who = function() { return ""own""; }, function m() { return who(); } }; show(t.m());");
run(@"local lw = who; class C { function m() { return lw(); } } show(C().m());");
run(@"class C { function m() { local f = function() { return typeof this; }; return f(); } } show(C().m());");
run(@"class C { function m() { return ::who(); } } show(C().m());");
run(@"local t = {}; t.f <- function() { return (function() { return typeof this; })(); }; show(t.f());");
run(@"show((function() { return typeof this; }).call(5));");
run(@"show(who.call(null));");
run(@"show(who.call());");
run(@"function outer() { return who(); } show(outer.call([]));");
run(@"local t = { x = 1, f = function() { return x; } }; local g = t.f; show(g.call({x = 2}));");
