// Metamethods at their edges: what _get, _set, _newslot, _delslot, _cmp, _typeof, _tostring,
// _call, _nexti, _inherited and _newmember give or throw, and metamethods of table delegates.
function show(x) { print((x == null ? "null" : typeof x == "string" ? "[" + x + "]" : typeof x == "table" || typeof x == "instance" || typeof x == "array" ? typeof x : x) + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"class C { function _get(k) { return null; } } show(C().x);");
run(@"class C { function _get(k) { throw ""nope""; } } show(C().x);");
run(@"class C { function _get(k) { throw null; } } show(C().x);");
run(@"class C { function _get(k) { throw null; } } show(""x"" in C());");
run(@"class C { function _get(k) { return 1; } } show(""x"" in C());");
run(@"class C { function _get(k) { return 1; } } show(C().rawget(""x""));");
run(@"class C { function _set(k, v) { return 5; } } local c = C(); show(c.x = 3);");
run(@"class C { function _set(k, v) { throw null; } } local c = C(); c.x = 3;");
run(@"class C { function _newslot(k, v) { return 9; } } local c = C(); show(c.x <- 3);");
run(@"class C { function _delslot(k) { return ""deleted "" + k; } } local c = C(); show(delete c.x);");
run(@"class C { function _cmp(o) { return 2.5; } } show(C() < C());");
run(@"class C { function _cmp(o) { return -1; } } show(C() <=> C());");
run(@"class C { function _cmp(o) { return 1000; } } show(C() <=> C());");
run(@"class C { function _cmp(o) { return null; } } show(C() > C());");
run(@"class C { function _cmp(o) { return 0; } } show(C() == C());");
run(@"class C { function _typeof() { return 5; } } show(typeof C());");
run(@"class C { function _typeof() { throw ""t""; } } show(typeof C());");
run(@"class C { function _tostring() { return null; } } show(("""" + C()).slice(0, 10));");
run(@"class C { function _tostring() { return 5; } } show(("""" + C()).slice(0, 10));");
run(@"class C { function _call(...) { return vargv.len(); } } show(C()(1, 2, 3));");
run(@"class C { function _call(self, a) { return typeof self; } } show(C()(1));");
run(@"class C { function _call() { return ""none""; } } show(C()());");
run(@"class C { function _call() { return ""none""; } } show(C()(1));");
run(@"class C { function _unm() { return ""u""; } } show(-C());");
run(@"class C { function _add(o) { return o; } } show(C() + null);");
run(@"class C { function _add(o) { return o; } } show(null + C());");
run(@"class C { function _add(o) { return o; } } local c = C(); c += 5; show(c);");
run(@"class C { function _add(o) { return ""inc""; } } local c = C(); c++; show(c);");
run(@"class C { function _add(o) { return ""inc"" + o; } } local c = C(); c--; show(c);");
run(@"class C { function _sub(o) { return ""sub""; } } local c = C(); c--; show(c);");
run(@"class C { function _cloned(o) { throw ""noclone""; } } clone C();");
run(@"class C { function _nexti(p) { return p == null ? 0 : null; } function _get(k) { return ""v"" + k; } } foreach (k, v in C()) show(k + "" "" + v);");
run(@"class C { x = 1; function _nexti(p) { return p == null ? ""x"" : null; } } foreach (k, v in C()) show(k + "" "" + v);");
run(@"class C { function _nexti(p) { return ""missing""; } } foreach (k, v in C()) show(k);");
run(@"class C { function _nexti(p) { throw ""ni""; } } foreach (k, v in C()) show(k);");
run(@"class C { function _inherited(a) { show(""inh "" + typeof a); } } class D extends C </ z = 1 /> {} class E extends D {}");
run(@"class C { function _newmember(k, v, a, s) { show(""nm "" + k); this.rawnewmember(k, v, a, s); } } class D extends C { x = 5; } show(D.x);");
run(@"class C { static function _get(k) { return ""static get""; } } show(C.nosuch);");
run(@"class C { function _get(k) { return ""instance get""; } } show(C.nosuch);");
run(@"local t = {}; t.setdelegate({ _get = function(k) { return k; } }); show(t.len());");
run(@"local t = {}; t.setdelegate({ _get = function(k) { return ""g"" + k; } }); show(t.rawget(""x""));");
run(@"local t = {}; t.setdelegate({ _newslot = function(k, v) { this.rawset(k, v * 2); } }); t.x <- 2; show(t.x);");
run(@"local t = {}; t.setdelegate({ _set = function(k, v) { this.rawset(k, v); } }); t.x = 2; show(t.x);");
run(@"local t = {x = 1}; t.setdelegate({ _delslot = function(k) { return ""custom""; } }); show(delete t.x); show(t.x);");
run(@"local d = { _add = function(o) { return ""d""; } }; local t = {}; t.setdelegate(d); local u = {}; u.setdelegate(t); show(u + 1);");
run(@"local t = {}; t.setdelegate({ _call = function(self, ...) { return vargv.len(); } }); show(t(1, 2));");
run(@"local ud = blob(4); show(typeof ud);");
