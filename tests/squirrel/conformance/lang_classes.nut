// Classes: fields, statics, constructors and base calls, attributes, every metamethod of an
// instance and of a table's delegate, late members.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : x) + "\n"); }
class A { x = 1; static s = 10; arr = []; constructor(v = 1) { x = v; } function get() { return x; } function _tostring() { return "A" + x; } }
class B extends A { y = 2; constructor() { base.constructor(5); y = 3; } function get() { return base.get() + y; } }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"show(A().x + "" "" + A(7).x + "" "" + A.s + "" "" + A().s);");
run(@"show(B().get());");
run(@"show(B().x);");
run(@"local a1 = A(), a2 = A(); a1.arr.append(1); show(a2.arr.len());");
run(@"A.s = 11; show(A().s);");
run(@"local a = A(); a.s = 12; show(A.s);");
run(@"local a = A(); a.newf <- 1;");
run(@"local a = A(); a.x = ""changed""; show(a.x);");
run(@"local a = A(); a.nosuch = 1;");
run(@"show(typeof A.x);");
run(@"show(A.x);");
run(@"A.x = 5;");
run(@"class A { }");
run(@"class C { function f() { return ""C.f""; } } class D extends C { function f() { return ""D.f+"" + base.f(); } } show(D().f());");
run(@"class C { constructor() { show(""C ctor""); } } class D extends C { } D();");
run(@"class C { constructor() { show(""C ctor""); } } class D extends C { constructor() { show(""D ctor""); } } D();");
run(@"class C { constructor(a) { show(""C "" + a); } } class D extends C { constructor() { base.constructor(""from D""); } } D();");
run(@"class C {} class D extends C {} show(D.getbase() == C); show(C.getbase());");
run(@"class C { function f() { return typeof base; } } show(C().f());");
run(@"class C { x = 1 } local c = C(); show(c.getclass() == C);");
run(@"class C { </ attr = 1 /> x = 1; } show(C.getattributes(""x"").attr);");
run(@"class C </ cls = 2 /> { } show(C.getattributes(null).cls);");
run(@"class C { x = 1; function _get(k) { return ""get "" + k; } } local c = C(); show(c.x + "" "" + c.y);");
run(@"class C { function _set(k, v) { show(""set "" + k + ""="" + v); } } local c = C(); c.y = 5;");
run(@"class C { x = 1; function _set(k, v) { show(""set "" + k); } } local c = C(); c.x = 5; show(c.x);");
run(@"class C { function _newslot(k, v) { show(""newslot "" + k); } } local c = C(); c.y <- 5;");
run(@"class C { function _delslot(k) { show(""delslot "" + k); } } local c = C(); delete c.y;");
run(@"class C { v = 0; constructor(x) { v = x; } function _add(o) { return C(v + o.v); } function _sub(o) { return C(v - o.v); } function _mul(o) { return C(v * o); } function _div(o) { return C(v / o); } function _modulo(o) { return C(v % o); } function _unm() { return C(-v); } } local r = C(7) + C(3); show(r.v); show((C(7) - C(3)).v); show((C(7) * 2).v); show((C(7) / 2).v); show((C(7) % 4).v); show((-C(7)).v);");
run(@"class C { function _typeof() { return ""mytype""; } } show(typeof C());");
run(@"class C { function _cmp(o) { return 0; } } show(C() == C()); show(C() <= C()); show(C() < C());");
run(@"class C { function _call(t, a) { return ""called "" + a; } } show(C()(5));");
run(@"class C { v = 1; function _cloned(o) { show(""cloned from "" + o.v); v = 2; } } local c = clone C(); show(c.v);");
run(@"class C { idx = 0; function _nexti(prev) { if (prev == null) return ""a""; if (prev == ""a"") return ""b""; return null; } function _get(k) { return k + ""!""; } } foreach (k, v in C()) show(k + ""="" + v);");
run(@"class C { function _tostring() { return ""str""; } } show(""x"" + C()); show(C().tostring());");
run(@"class C { function _inherited(attr) { show(""inherited""); } } class D extends C {}");
run(@"class C { function _newmember(k, v, a, s) { show(""newmember "" + k); } } class D extends C { q = 1; }");
run(@"local t = {}; t.setdelegate({ _add = function(o) { return ""tadd""; } }); show(t + 1);");
run(@"local t = {}; t.setdelegate({ _get = function(k) { return ""tget "" + k; } }); show(t.zz);");
run(@"local t = {}; t.setdelegate({ _set = function(k, v) { show(""tset "" + k); } }); t.zz = 1;");
run(@"local t = {zz = 0}; t.setdelegate({ _set = function(k, v) { show(""tset "" + k); } }); t.zz = 1; show(t.zz);");
run(@"local t = {}; t.setdelegate({ _newslot = function(k, v) { show(""tnewslot "" + k); } }); t.zz <- 1; show(t.len());");
run(@"local t = {}; t.setdelegate({ _delslot = function(k) { show(""tdel "" + k); } }); delete t.zz;");
run(@"local t = {}; t.setdelegate({ _call = function(self, a) { return ""tcall "" + a; } }); show(t(3));");
run(@"local t = {}; t.setdelegate({ _typeof = function() { return ""ttype""; } }); show(typeof t);");
run(@"local t = {}; t.setdelegate({ _tostring = function() { return ""tstr""; } }); show("""" + t);");
run(@"local t = {}; t.setdelegate({ _cloned = function(o) { show(""tcloned""); } }); local c = clone t;");
run(@"local t = {}; t.setdelegate({ _cmp = function(o) { return 1; } }); show(t > {});");
run(@"local t = {}; t.setdelegate({ _unm = function() { return ""tunm""; } }); show(-t);");
run(@"local t = {}; t.setdelegate({ _nexti = function(p) { return null; } }); foreach (k in t) show(k); show(""walked"");");
run(@"local t = {}; t.setdelegate({ _modulo = function(o) { return ""tmod""; } }); show(t % 2);");
run(@"local t = {}; t.setdelegate({ _div = function(o) { return ""tdiv""; } }); show(t / 2);");
run(@"show(1 + A());");
run(@"show(A() + 1);");
run(@"class C { function _add(o) { return ""add "" + o; } } show(5 + C());");
run(@"class C { function _add(o) { return ""add""; } } show(C() + C());");
run(@"local i = A(); i.x = 99; local j = clone i; show(j.x);");
run(@"class C { static function sf() { return ""static "" + typeof this; } } show(C.sf()); show(C().sf());");
run(@"class C { function f() { return this; } } local c = C(); show(c.f() == c);");
run(@"class C { x = 1; } show(C.rawget(""x"")); show(C().rawget(""x""));");
run(@"class C {} C.rawset(""y"", 2); show(C.y);");
run(@"class C { x = 1; } local c = C(); c.rawset(""x"", 5); show(c.x); c.rawset(""z"", 1);");
run(@"class C {} show(C.instance() instanceof C);");
run(@"class C { function f() {} } C.f <- function() { return ""replaced""; }; show(C().f());");
run(@"class C {} local c = C(); C.g <- function() { return ""late""; }; show(c.g());");
