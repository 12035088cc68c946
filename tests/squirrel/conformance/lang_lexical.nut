// Lexical matters: escapes, character and verbatim literals, number forms, comments, tokens
// written apart or together.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"show(""a\tb\\c\""d\'e"");");
run(@"show(""\a\b\f\v\r"".len());");
run(@"show(""\x41\x4a\x7e"");");
run(@"show(""\x414"");");
run(@"show(""\x0041Z"");");
run(@"show(""\x"");");
run(@"show(""\xzz"");");
run(@"show(""\q"");");
run(@"show(""\u0041"");");
run(@"show(""\0"".len());");
run(@"show(@""a\nb""""c"");");
run(@"show('a');");
run(@"show('\n');");
run(@"show('\x41');");
run(@"show('\'');");
run(@"show('ab');");
run(@"show('');");
run(@"show(0xFF + 0XFF);");
run(@"show(0x7FFFFFFF + 1);");
run(@"show(0xFFFFFFFF);");
run(@"show(017 + 010);");
run(@"show(1e2 + 1E2 + 1.5e-1);");
run(@"show(1.0);");
run(@"show(3.0 / 2);");
run(@"show(1e10);");
run(@"show(123456789.0);");
run(@"show(0.1);");
run(@"show(-0.0);");
run(@"show(1.0/3.0);");
run(@"show(100000.0);");
run(@"show(1000000.0);");
run(@"show(12345678.9);");
run(@"show(-1e-5);");
run(@"show(2147483647);");
run(@"show(-2147483648);");
run(@"show(- 2147483648);");
run(@"show(4294967296);");
run(@"show(99999999999);");
run(@"show(0x80000000);");
run(@"local a_1 = 1, _b = 2, A1 = 3; show(a_1 + _b + A1);");
run(@"show(1 /* inline */ + 2);");
run(@"show(1 // line comment");
run(@"+ 2);");
run(@"show(1 # hash comment");
run(@"+ 2);");
run(@"local x = 5; show(x---1);");
run(@"local x = 5; show(x+++1);");
run(@"local x = 5; show(x - -1);");
run(@"local x = 5; show(x--);");
run(@"show(1<=>2);");
run(@"show(1 <= > 2);");
run(@"show(5 ! = 5);");
run(@"local t = {}; t.a <- 1; show(t . a);");
run(@"show(::print == print);");
run(@"show(: : print);");
run(@"local é = 1;");
run(@"show(""é"".len());");
run(@"show(""\x82\x5c"".len());");
run(@"show(""\x82"");");
run(@"show(@""\x82"""""");");
