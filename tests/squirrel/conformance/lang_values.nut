// Values and their types: typeof, float and integer arithmetic at the edges, what converts and
// what does not, truth values, equality.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
class C {} 
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"show(typeof typeof 1);");
run(@"show(1.5e300);");
run(@"show(-1.5e300 * 10);");
run(@"show(1e38 * 10);");
run(@"show(0.0 / 0.0);");
run(@"show(-(0.0 / 0.0));");
run(@"show(3.4028235e38);");
run(@"show(1.17549435e-38);");
run(@"show(1e-45);");
run(@"show(16777217.0);");
run(@"show(0.1 + 0.2);");
run(@"show(1.0 * 3);");
run(@"show(7 / 2.0);");
run(@"show(7 % 2.5);");
run(@"show(-7 % 3);");
run(@"show(7 / -2);");
run(@"show(2147483647 * 2);");
run(@"show(-2147483648 / 2);");
run(@"show(1 << 32);");
run(@"show(1 << 31);");
run(@"show(1 << -1);");
run(@"show(-1 >> 1);");
run(@"show(-1 >>> 1);");
run(@"show(-1 >>> 0);");
run(@"show(5 & 3 | 8 ^ 2);");
run(@"show(~0);");
run(@"show(~5.0);");
run(@"show(1.5 << 1);");
run(@"show(""a"" << 1);");
run(@"show(5 | null);");
run(@"show(true + 1);");
run(@"show(true + true);");
run(@"show(null + null);");
run(@"show([] + []);");
run(@"show({} + 1);");
run(@"show(""a"" + 1.5 + true + 3);");
run(@"show(1 + 2 + ""a"" + 1 + 2);");
run(@"show(""abc"" * 2);");
run(@"show(""abc"" - ""b"");");
run(@"show(-""abc"");");
run(@"show(-null);");
run(@"show(-true);");
run(@"show(!"""");");
run(@"show(!0.0);");
run(@"show(!-0.0);");
run(@"show(![]);");
run(@"show(!{});");
run(@"show(!null);");
run(@"show(1 == 1.0);");
run(@"show(""1"" == 1);");
run(@"show(null == false);");
run(@"show(0 == false);");
run(@"show(1 == true);");
run(@"show(true == true);");
run(@"show([] == []);");
run(@"show(print == print);");
run(@"show(1 != 1.0);");
run(@"show(2.5.tostring());");
run(@"show((2.5).tostring());");
run(@"show(5.tofloat());");
run(@"show(1.0e0);");
run(@"show(1.5e+10);");
run(@"show(123456.0);");
run(@"show(1234567.0);");
run(@"show(0.000123);");
run(@"show(0.0001);");
run(@"show(100.0);");
run(@"show(1e15);");
run(@"show(-0.5);");
run(@"show(2.5 * 2);");
