// switch: default before a case, duplicate defaults, locals in cases; 'this' is a local that can
// be assigned (a constructor still gives its new instance).
function show(x) { print(x + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"switch (1) { default: show(""a""); default: show(""b""); }");
run(@"switch (1) { case 1: show(""a""); default: show(""b""); default: show(""c""); }");
run(@"switch (1) { show(""x""); }");
run(@"switch (1) case 1: show(""x"");");
run(@"switch 1 { }");
run(@"switch (1) { case 1 show(""x""); }");
run(@"switch (1) { case 1: local q = 5; show(q); case 2: show(q); }");
run(@"switch (1) { case 1: { local q = 5; } break; }");
run(@"this = 1; show(this);");
run(@"function f() { this = {v = 5}; return this.v; } show(f());");
run(@"function f() { this = {v = 5}; return v; } show(f());");
run(@"this.x <- 2; this = {}; show(typeof this);");
run(@"this++;");
run(@"this += 1;");
run(@"local t = {}; t.f <- function() { this = 3; return this; }; show(t.f());");
run(@"this <- 1;");
run(@"class C { constructor() { this = 5; } } show(typeof C());");
run(@"class C { constructor() { return 5; } } show(typeof C());");
run(@"function helper() { return 7; } class C { constructor() { return helper(); } } show(typeof C());");
run(@"class C { constructor() { return; } } show(typeof C());");
