// Generators: status, resume and foreach, yield values, errors inside, nesting, lifetime.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
function counter(n) { for (local i = 0; i < n; i++) yield i; }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"local g = counter(2); show(g.getstatus()); show(resume g); show(g.getstatus()); show(resume g); show(resume g); show(g.getstatus()); resume g;");
run(@"local g = counter(3); local s = """"; foreach (i, v in g) s += i + ""="" + v + "" ""; show(s);");
run(@"local g = counter(3); resume g; local s = """"; foreach (v in g) s += v; show(s);");
run(@"local g = counter(3); foreach (v in g) {} foreach (v in g) show(""again"");");
run(@"function rv() { yield 1; return 5; } local g = rv(); show(resume g); show(resume g); show(g.getstatus());");
run(@"function ry() { local x = yield 1; show(""got "" + x); } local g = ry(); resume g; resume g;");
run(@"function gargs(a, b = 2, ...) { yield a + b + vargv.len(); } show(resume gargs(1, 5, 6, 7));");
run(@"local g = counter(1); show(typeof g.getstatus);");
run(@"yield 5;");
run(@"function notgen() { return 1; } resume notgen();");
run(@"function g2() { yield; } local g = g2(); show(resume g); show(resume g);");
run(@"function inner() { yield 1; yield 2; } function outer() { foreach (v in inner()) yield v * 10; } local s = """"; foreach (v in outer()) s += v + "" ""; show(s);");
run(@"local g = counter(2); show(g.tostring().slice(0, 10));");
run(@"function gt() { try { yield 1; } catch (e) {} } local g = gt(); resume g; show(g.getstatus());");
run(@"function gerr() { yield 1; throw ""boom""; } local g = gerr(); resume g; try { resume g; } catch (e) { show(e + "" "" + g.getstatus()); }");
run(@"local g = counter(5); local n = 0; foreach (v in g) { n++; if (v == 2) break; } show(n + "" "" + g.getstatus()); show(resume g);");
run(@"function self() { yield resume g; } local g = self(); resume g;");
run(@"function mk() { local t = {a = 1}; yield t; t.a = 2; yield t; } local g = mk(); local t1 = resume g; resume g; show(t1.a);");
run(@"function gl() { for (local i = 0; i < 3; i++) { local sq = i * i; yield sq; } } local s = 0; foreach (v in gl()) s += v; show(s);");
run(@"function big() { local a = 1, b = 2, c = 3; yield a; yield b + c; } local g = big(); show(resume g + resume g);");
run(@"function gen_nested_fn() { local f = function() { yield 1; }; yield typeof f(); } show(resume gen_nested_fn());");
run(@"local g = counter(3); local w = g.weakref(); g = null; show(w.ref());");
run(@"local arr = []; foreach (v in counter(3)) arr.append(v); show(arr.len());");
run(@"function ds() { yield 1; } local g = ds(); resume g; resume g; foreach (v in g) show(v); show(""dead foreach"");");
run(@"function cl() { yield 1; } local c = clone cl();");
