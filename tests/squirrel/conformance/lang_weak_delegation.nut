// Weak references, delegation through setdelegate, constants and enumerations, table keys of
// every kind (a float key by its bits, a NaN one too), array growth.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"local t = {}; local w = t.weakref(); show(w.ref() == t); t = null; show(w.ref());");
run(@"local w = 5.weakref(); show(typeof w);");
run(@"local t = {a = 1}; local w = t.weakref(); show(w.a);");
run(@"local t = {a = 1}; local w = t.weakref(); w.a = 2; show(t.a);");
run(@"local t = {a = 1}; local w = t.weakref(); show(""a"" in w);");
run(@"local keep = {v = 1}; local t = {}; t.w <- keep.weakref(); show(typeof t.w + "" "" + t.w.v);");
run(@"local keep = [1]; local a = [keep.weakref()]; show(typeof a[0]); foreach (x in a) show(typeof x);");
run(@"local t = {}; local w = t.weakref(); show(w == t);");
run(@"local t = {}; local w1 = t.weakref(), w2 = t.weakref(); show(w1 == w2);");
run(@"local f = function() { return 1; }; local w = f.weakref(); show(w());");
run(@"local t = {}; local w = t.weakref(); show(w.len());");
run(@"local base = {x = 1}; local t = {}; t.setdelegate(base); show(t.x); t.x = 5; show(base.x); show(t.rawin(""x""));");
run(@"local base = {x = 1}; local t = {}; t.setdelegate(base); t.x <- 7; show(base.x + "" "" + t.x);");
run(@"local base = {x = 1}; local t = {}; t.setdelegate(base); delete t.x;");
run(@"local a = {}; local b = {}; a.setdelegate(b); b.setdelegate(a);");
run(@"local a = {}; a.setdelegate(a);");
run(@"local base = {function f() { return this.v; }}; local t = {v = 3}; t.setdelegate(base); show(t.f());");
run(@"local t = {}; show(t.getdelegate());");
run(@"local d = {}; local t = {}.setdelegate(d); show(t.getdelegate() == d);");
run(@"local t = {}; t.setdelegate(null); show(t.getdelegate());");
run(@"const K1 = 5; show(K1);");
run(@"const K2 = ""str""; show(K2 + ""!"");");
run(@"const K3 = 1.5; show(K3 * 2);");
run(@"const K4 = K1; ");
run(@"enum E { A, B = 10, C }; show(E.A + "" "" + E.B + "" "" + E.C);");
run(@"enum E { A = -5, B }; show(E.B);");
run(@"enum E { A = 1.5, B }; show(E.B);");
run(@"enum E { A = ""s"", B };");
run(@"enum E { A }; show(typeof E);");
run(@"enum E { A }; show(E[""A""]);");
run(@"enum E { A }; local e = E; show(e.A);");
run(@"enum E { A } E.A = 5;");
run(@"enum E { A } const E = 2;");
run(@"const X = 1; enum X { A }");
run(@"const X = 1; const X = 2; show(X);");
run(@"enum E { A } enum E { B } show(E.B);");
run(@"show(getconsttable().len() >= 0);");
run(@"const Q = 3; function useq() { return Q; } show(useq());");
run(@"function earlier() { return LATE; } const LATE = 4; show(earlier());");
run(@"local t = { [1] = ""a"", [2.5] = ""b"", [""s""] = ""c"", [true] = ""d"" }; show(t[1] + t[2.5] + t.s + t[true]);");
run(@"local t = { [null] = 1 };");
run(@"local t = {}; t[null] <- 1;");
run(@"local t = {}; t[0.0 / 0.0] <- 1;");
run(@"local t = {}; t[1] <- ""i""; t[1.0] <- ""f""; show(t.len() + "" "" + t[1] + "" "" + t[1.0]);");
run(@"local t = {}; t[-0.0] <- ""n""; show(t[0.0]);");
run(@"local a = []; a.append(1); a.push(2); show(a.len() + "" "" + a.top());");
run(@"local a = [1, 2, 3]; show(a[-1]);");
run(@"local a = [1, 2, 3]; a.resize(5, ""x""); show(a[4]);");
run(@"local a = array(3, 0); show(a.len() + """" + a[2]);");
run(@"local a = [3, 1, 2]; a.sort(); show(a[0] + """" + a[1] + a[2]);");
run(@"local s = ""x""; s += s += ""y""; show(s);");
