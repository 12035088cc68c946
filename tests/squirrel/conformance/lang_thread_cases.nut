// Threads: call, suspend and wakeup with values, errors inside, wrong states, nesting.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"local t = newthread(function(a) { local b = suspend(a + 1); return b * 2; }); show(t.getstatus()); show(t.call(1)); show(t.getstatus()); show(t.wakeup(10)); show(t.getstatus());");
run(@"local t = newthread(function() { suspend(); }); t.call(); show(t.wakeup());");
run(@"local t = newthread(function() { suspend(1); }); t.call(); t.call();");
run(@"local t = newthread(function() { suspend(1); }); t.wakeup();");
run(@"local t = newthread(function() { throw ""terr""; }); try { t.call(); } catch (e) { show(""caught "" + e); } show(t.getstatus());");
run(@"local t = newthread(function() { suspend(1); throw ""werr""; }); t.call(); try { t.wakeup(); } catch (e) { show(""caught "" + e); } show(t.getstatus());");
run(@"local t = newthread(function() { local x = [1,2].map(function(v) { suspend(v); return v; }); }); t.call();");
run(@"local t = newthread(function() { local c = class { function _add(o) { suspend(1); return 1; } }; c() + 1; }); t.call();");
run(@"local t1 = newthread(function() { local t2 = newthread(function() { suspend(""inner""); return ""inner done""; }); show(t2.call()); suspend(""outer""); return t2.wakeup(); }); show(t1.call()); show(t1.wakeup());");
run(@"local t = newthread(function(...) { return vargv.len(); }); show(t.call(1, 2, 3));");
run(@"local t = newthread(function() { local s = suspend(""y""); return s; }); t.call(); show(t.wakeup());");
run(@"local t = newthread(function() { return this; }); show(typeof t.call());");
run(@"newthread(5);");
run(@"local t = newthread(function() {}); show(t.tostring().slice(0, 8));");
run(@"local t = newthread(function() { t.wakeup(); }); t.call();");
run(@"local t = newthread(function() { suspend(1); }); t.call(); local w = t.weakref(); t = null; show(typeof w.ref());");
run(@"local t = newthread(function() { local x = 1; suspend(x); x++; suspend(x); return x + 1; }); local s = """"; s += t.call(); s += t.wakeup(); s += t.wakeup(); show(s + t.getstatus());");
