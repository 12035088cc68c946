// A chain of table delegates: a slot is looked up along the whole chain and a _get or _set of
// any level answers for its level ('this' is that level's table), while every other metamethod
// comes from the table's own delegate only.
function show(x) { print((x == null ? "null" : x) + "\n"); }
local d = { x = "dx", _add = function(o) { return "d add"; }, _get = function(k) { return "d get " + k; }, _tostring = function() { return "d str"; } };
local t = { y = "ty" }; t.setdelegate(d);
local u = {}; u.setdelegate(t);
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"show(u.x);");
run(@"show(u.y);");
run(@"show(u.zz);");
run(@"show(t.zz);");
run(@"show(u + 1);");
run(@"show(t + 1);");
run(@"show(""x"" in u);");
run(@"u.x = 5; show(d.x);");
run(@"u.q <- 1; show(t.rawin(""q"") + "" "" + u.rawin(""q""));");
run(@"local e = { _get = function(k) { return ""e get "" + k; } }; local f = {}; f.setdelegate(e); local g = { w = 1 }; g.setdelegate(f); show(g.zz);");
run(@"class C { function _get(k) { return ""cls get "" + k; } } local inst = C(); local tt = {}; tt.setdelegate(inst);");
run(@"local tt = {}; tt.setdelegate({ _call = function(s) { return ""dcall""; } }); local ww = {}; ww.setdelegate(tt); show(ww());");
run(@"local tt = {}; tt.setdelegate({ _typeof = function() { return ""dtype""; } }); local ww = {}; ww.setdelegate(tt); show(typeof ww);");
// Without a _cmp of its own delegate a table compares by its address, which differs from run to
// run: the case shows that the _cmp further up is not called.
run(@"local tt = {}; tt.setdelegate({ _cmp = function(o) { ::print(""cmp\n""); return 0; } }); local ww = {}; ww.setdelegate(tt); show(typeof (ww <= {}));");
run(@"local tt = {}; tt.setdelegate({ _newslot = function(k, v) { ::print(""ns\n""); } }); local ww = {}; ww.setdelegate(tt); ww.a <- 1; show(ww.rawin(""a""));");
run(@"local tt = {}; tt.setdelegate({ _set = function(k, v) { ::print(""set\n""); } }); local ww = {}; ww.setdelegate(tt); ww.a = 1;");
run(@"local tt = {}; tt.setdelegate({ _delslot = function(k) { ::print(""del\n""); } }); local ww = {}; ww.setdelegate(tt); delete ww.a;");
run(@"local tt = {}; tt.setdelegate({ _cloned = function(o) { ::print(""cloned\n""); } }); local ww = {}; ww.setdelegate(tt); clone ww;");
run(@"local tt = {}; tt.setdelegate({ _unm = function() { return ""unm""; } }); local ww = {}; ww.setdelegate(tt); show(-ww);");
run(@"local tt = {}; tt.setdelegate({ _nexti = function(p) { return null; } }); local ww = {a = 1}; ww.setdelegate(tt); foreach (k, v in ww) show(k);");
