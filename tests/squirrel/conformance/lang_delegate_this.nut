// A _get or _set reached through a delegate runs with that delegate's table as 'this'.
local d = { _get = function(k) { return "this has " + this.rawin("y") + " " + this.len(); }, _set = function(k, v) { ::print("set on " + this.len() + "\n"); } };
local t = { y = 1 }; t.setdelegate(d);
local u = {a = 1, b = 2}; u.setdelegate(t);
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"print(u.zz + ""\n"");");
run(@"print(t.zz + ""\n"");");
run(@"u.zz = 5;");
run(@"t.zz = 5;");
run(@"local e = {}; e.setdelegate({ _get = function(k) { throw null; } }); local f = {}; f.setdelegate(e); local g = {}; g.setdelegate(f); try { print(g.q); } catch (x) print(""err "" + x + ""\n"");");
run(@"local e2 = {}; e2.setdelegate({ _get = function(k) { return ""deep""; } }); local f2 = {}; f2.setdelegate(e2); f2.setdelegate(null); try { print(f2.q); } catch (x) print(""err "" + x + ""\n"");");
