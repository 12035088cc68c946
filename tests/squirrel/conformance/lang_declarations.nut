// Declarations: statics shared with derived classes, attributes, constants, enumerations,
// functions and classes declared inside functions, table and array literals, scopes.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : typeof x == "table" || typeof x == "instance" || typeof x == "array" || typeof x == "class" ? typeof x : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"class A { static list = []; } class B extends A {} B.list.append(1); show(A.list.len());");
run(@"class A { static v = 1; } class B extends A {} B.v = 2; show(A.v);");
run(@"class A { static v = 1; } class B extends A { static v = 5; } show(A.v + "" "" + B.v);");
run(@"class A </ name = ""a"", n = 5 /> { </ f = true /> function m() {} } show(A.getattributes(null).name + A.getattributes(""m"").f);");
run(@"class A { </ a = 1 /> static s = 2; } show(A.getattributes(""s"").a);");
run(@"class A { </ a = 1, b = [1, 2] /> x = 1; } show(A.getattributes(""x"").b.len());");
run(@"class A { </ a = x /> y = 1; }");
run(@"local x = 5; class A { </ a = x /> y = 1; } show(A.getattributes(""y"").a);");
run(@"class A { x = 1; } show(A.getattributes(""nosuch""));");
run(@"function f() { const L = 3; return L; } show(f());");
run(@"function f() { enum E { A = 7 } return E.A; } show(f());");
run(@"function f() { function inner() { return ""inner""; } return inner(); } show(f()); show(typeof inner);");
run(@"function f() { class Local {} return Local; } show(f()); show(typeof Local);");
run(@"class A { function f() { return ""A""; } } class B extends A { function f() { return base.f() + ""B""; } } class C extends B { function f() { return base.f() + ""C""; } } show(C().f());");
run(@"class A { constructor() { show(""A ctor""); } } class B extends A { } class C extends B { constructor() { base.constructor(); show(""C ctor""); } } C();");
run(@"class A { x = 1; } class B extends A { x = 2; } show(B().x + "" "" + A().x);");
run(@"class A { function f() { return typeof base; } } class B extends A { function g() { return base.f(); } } show(B().g());");
run(@"class A {} local a = A(); show(a instanceof A); class A2 extends A {} show(a instanceof A2);");
run(@"class A {} A.x <- 1; local a = A(); A.y <- 2;");
run(@"class A { function f() { return this.x; } x = 3; } local f = A().f; show(f.call(A()));");
run(@"local t = {");
run(@"local a = [");
run(@"show({a = 1}.a);");
run(@"show([1, 2, 3][1]);");
run(@"show(""abc"".len());");
run(@"show(::getroottable() == getroottable());");
run(@"local x = 1; { local x = 2; show(x); } show(x);");
run(@"local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); } show(fact(10));");
run(@"show((""a"" in {a = null}) + "" "" + ({a = null}.a == null));");
run(@"show(typeof getroottable().print);");
