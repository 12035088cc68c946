// Expressions: precedence, compound assignment on every kind of target, new slots, indexing,
// delete, in, clone, instanceof, typeof.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"show(1 + 2 * 3 - 4 / 2 % 3);");
run(@"show(2 * 3 << 1 + 1);");
run(@"show(1 < 2 == 2 > 1);");
run(@"show(1 | 2 ^ 3 & 4);");
run(@"show(1 == 1 && 2 || 0);");
run(@"show(0 || null);");
run(@"show(null || 0);");
run(@"show(0 && print(""no""));");
run(@"show(1 ? 2 : 3 ? 4 : 5);");
run(@"show(0 ? 2 : 3 ? 4 : 5);");
run(@"show(true ? false ? 1 : 2 : 3);");
run(@"show(-2 * -2);");
run(@"show(- -2);");
run(@"show(!!5);");
run(@"show(~~5);");
run(@"show(-5 % 3 * 2);");
run(@"show(1 - 2 - 3);");
run(@"show(100 / 10 / 5);");
run(@"show(2 << 1 << 1);");
run(@"show(1 + (2, 3));");
run(@"local a = (1, 2, 3); show(a);");
run(@"local x = 1; x += x += 2; show(x);");
run(@"local x = 10; x -= 2; x *= 3; x /= 4; x %= 4; show(x);");
run(@"local x = 1.5; x *= 2; show(x);");
run(@"local t = {v = 1}; t.v += 5; t.v *= 2; show(t.v);");
run(@"local arr = [1, 2]; arr[0] += 10; arr[1] -= 10; show(arr[0] + "" "" + arr[1]);");
run(@"g_x <- 5; g_x += 1; show(g_x);");
run(@"local x; x = 5; show(x);");
run(@"local x = 1, y = x + 1; show(y);");
run(@"local a = 1, b = 2; a = b = 7; show(a + b);");
run(@"local t = {}; t.a <- t.b <- 3; show(t.a + t.b);");
run(@"local t = {}; local r = (t.a <- 5); show(r);");
run(@"local t = {}; t.x <- 1; t.x <- 2; show(t.x);");
run(@"local t = {a = 1}; t.a = 2; show(t.a);");
run(@"local t = {}; t.a = 2;");
run(@"local a = [1]; a[5] = 2;");
run(@"local a = [1]; a[-1] = 2;");
run(@"local a = [1, 2, 3]; show(a[1.7]);");
run(@"local a = [1, 2, 3]; a[1.7] = 9; show(a[1]);");
run(@"local a = [1]; show(a[""0""]);");
run(@"local s = ""abc""; show(s[1]);");
run(@"local s = ""abc""; s[1] = 5;");
run(@"local s = ""abc""; show(s[3]);");
run(@"show(""abc""[1.9]);");
run(@"local n = 5; show(n[0]);");
run(@"local n = null; show(n.x);");
run(@"local n = null; n.x = 1;");
run(@"show(typeof delete {a = 1}.a);");
run(@"local t = {a = 1}; show(delete t.a); show(t.len());");
run(@"local t = {}; delete t.zz;");
run(@"local a = [1, 2]; delete a[0];");
run(@"local t = {a = 1}; show(""a"" in t); show(""b"" in t); show(0 in [5]); show(5 in [5]); show(1 in ""ab""); show(""len"" in {});");
run(@"local t = {}; t.setdelegate({x = 1}); show(""x"" in t); show(t.rawin(""x""));");
run(@"show(1 in 5);");
run(@"show(""a"" in null);");
run(@"class C { x = 1; static y = 2; function f() {} } show(""x"" in C); show(""y"" in C); show(""f"" in C); show(""x"" in C()); show(""constructor"" in C);");
run(@"show(typeof clone 5);");
run(@"local t = {a = {b = 1}}; local c = clone t; c.a.b = 2; show(t.a.b);");
run(@"local a = [[1]]; local c = clone a; c[0][0] = 5; show(a[0][0]); c.append(1); show(a.len());");
run(@"show(clone null);");
run(@"local f = function(a, b) { return a + b; }; show(f(1, 2));");
run(@"local f = @(a) a * 2; show(f(4));");
run(@"local f = @() this; show(typeof f());");
run(@"local f = @(a, b = 3) a + b; show(f(1));");
run(@"show((@(...) vargv.len())(1, 2, 3));");
run(@"show(1 < 2 < 3);");
run(@"show(""a"" < ""b"");");
run(@"show(""B"" < ""a"");");
run(@"show("""" < ""a"");");
run(@"show([1] == [1]);");
run(@"local t = {}; show(t == t);");
run(@"show(5 instanceof 5);");
run(@"class A {} class B extends A {} show(B() instanceof A); show(A() instanceof B); show(B instanceof A); show(null instanceof A);");
run(@"show(1 instanceof A);");
run(@"show(typeof 5 == ""integer"");");
run(@"show(typeof(5));");
run(@"show(typeof 5 + 1);");
run(@"show(- 5.5);");
run(@"show(+5);");
