// Statements: loops with break and continue, foreach over every kind of value, switch with
// fallthrough and odd cases, if/else, try/catch with return, break and continue inside.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"local s = """"; for (local i = 0; i < 3; i++) for (local j = 0; j < 3; j++) { if (j == 1) continue; if (i == 2) break; s += i + """" + j + "" ""; } show(s);");
run(@"local s = """"; foreach (i, v in [10, 20, 30]) { if (i == 1) continue; s += v + "" ""; } show(s);");
run(@"local s = """"; local i = 0; while (i < 5) { i++; if (i == 2) continue; if (i == 4) break; s += i; } show(s);");
run(@"local s = """"; local i = 0; do { i++; if (i == 2) continue; s += i; } while (i < 4); show(s);");
run(@"local s = """"; foreach (c in ""abc"") s += c.tochar(); show(s);");
run(@"local s = """"; foreach (k, v in ""ab"") s += k + "":"" + v + "" ""; show(s);");
run(@"local s = """"; foreach (x in 5) s += x; show(s);");
run(@"local s = """"; foreach (x in null) s += x; show(s);");
run(@"local s = """"; foreach (x in 1.5) s += x; show(s);");
run(@"local s = """"; foreach (x in true) s += x; show(s);");
run(@"local s = """"; foreach (x in print) s += x; show(s);");
run(@"local s = """"; foreach (k, v in {a = 1}.weakref()) s += k; show(s);");
run(@"local s = """"; local a = [1, 2, 3]; foreach (x in a) { s += x; if (x == 1) a.append(4); } show(s);");
run(@"local s = """"; local a = [1, 2, 3, 4]; foreach (x in a) { s += x; if (x == 1) a.pop(); } show(s);");
run(@"local s = """"; local t = {a = 1, b = 2}; foreach (k, v in t) { s += k; t.c <- 3; } show(s);");
run(@"local s = """"; local t = {a = 1, b = 2, c = 3}; foreach (k, v in t) { s += k; delete t[k]; } show(s + t.len());");
run(@"local x = 0; for (;;) { x++; if (x > 3) break; } show(x);");
run(@"local x = 0; for (local i = 0, j = 10; i < j; i++, j--) x++; show(x);");
run(@"for (local i = 0; i < 2; i++) local z = i; show(""ok"");");
run(@"local s = 0; for (local i = 0; i < 3; i++) { local q = 0; q++; s += q; } show(s);");
// A limit that is computed (a call, a member) is computed once per test, and only then.
run(@"local n = 0; local lim = function() { n++; return 3; }; local c = 0; for (local i = 0; i < lim(); i++) c++; show(c + "" "" + n);");
run(@"local t = { n = 0 }; local d = { _get = function(k) { t.n++; return 2; } }; local o = {}.setdelegate(d); local c = 0; for (local i = 0; i < o.lim; i++) c++; show(c + "" "" + t.n);");
run(@"switch (3) { case 1: show(""one""); case 3: show(""three""); case 4: show(""four""); break; default: show(""def""); }");
run(@"switch (9) { case 1: show(""one""); default: show(""def""); case 2: show(""two""); }");
run(@"switch (""b"") { case ""a"": show(""A""); break; case ""b"": show(""B""); break; }");
run(@"switch (1.0) { case 1: show(""int one""); break; default: show(""no""); }");
run(@"local k = 2; switch (2) { case k: show(""var case""); break; }");
run(@"switch (2) { case 1 + 1: show(""expr case""); break; }");
run(@"switch (2) { }");
run(@"switch (2) { default: show(""only default""); }");
run(@"switch (2) { case 2: case 3: show(""two or three""); }");
run(@"switch (null) { case null: show(""null case""); }");
run(@"switch (2) { case 2: show(""a""); case 2: show(""dup""); }");
run(@"switch (5) { default: show(""x""); break; case 5: show(""five""); }");
run(@"local s = """"; for (local i = 0; i < 4; i++) { switch (i) { case 1: continue; case 2: break; } s += i; } show(s);");
run(@"local s = """"; foreach (i in [1,2,3]) { switch (i) { case 2: break; default: s += i; } } show(s);");
run(@"if (0) show(""no""); else if (1) show(""elif""); else show(""else"");");
run(@"if (1) if (0) show(""a""); else show(""dangling else"");");
run(@"if (1) { } else { }");
run(@"local x = 1; if (x) local y = 2; show(x);");
run(@"try { throw ""e""; } catch (e) { show(""caught "" + e); }");
run(@"try { try { throw ""inner""; } catch (e) { throw e + ""!""; } } catch (e) { show(e); }");
run(@"try { throw {code = 5}; } catch (e) { show(e.code); }");
run(@"try { throw null; } catch (e) { show(e); }");
run(@"try { throw; } catch (e) { show(e); }");
run(@"function f() { try { return 1; } catch (e) {} } show(f());");
run(@"function f() { for (local i = 0; i < 3; i++) { try { if (i == 1) return i; } catch (e) {} } } show(f());");
run(@"function f() { try { throw ""a""; } catch (e) { return ""c"" + e; } } show(f());");
run(@"local s = """"; for (local i = 0; i < 3; i++) { try { if (i == 1) continue; s += i; } catch (e) {} } show(s);");
run(@"local s = """"; for (local i = 0; i < 3; i++) { try { if (i == 1) break; s += i; } catch (e) {} } show(s);");
run(@"local s = """"; while (true) { try { throw ""x""; } catch (e) { s += e; break; } } show(s);");
run(@"try { local a = 1; } catch (e) { } show(""empty try ok"");");
run(@"local e = 5; try { throw 7; } catch (e) { show(e); } show(e);");
run(@"try {} catch (e) {} ");
run(@"try show(1); catch (e) show(2);");
run(@"try { } catch e { }");
run(@"try { } catch (5) { }");
run(@"try { }");
