// The texts of run-time errors: arithmetic, comparison, calls, reads and writes of missing or
// refused slots, delete, clone, instanceof, resume, foreach, inheritance.
function t(f) { try { f(); print("no error\n"); } catch (e) print(e + "\n"); }
class C {}
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"t(@() 1 + null);");
run(@"t(@() null + 1);");
run(@"t(@() {} + {});");
run(@"t(@() [] - 1);");
run(@"t(@() ""a"" * ""b"");");
run(@"t(@() 1 / ""a"");");
run(@"t(@() -[]);");
run(@"t(@() -""s"");");
run(@"t(@() ~1.5);");
run(@"t(@() 1 & ""a"");");
run(@"t(@() 1.5 | 1);");
run(@"t(@() 1 << 1.5);");
run(@"t(@() 1 < ""a"");");
run(@"t(@() ""a"" > 1);");
run(@"t(@() [] < {});");
run(@"t(@() C() < C());");
run(@"t(@() null <= ""a"");");
run(@"t(@() 1.5 >= ""x"");");
run(@"t(@() print < print);");
run(@"t(@() 5());");
run(@"t(@() null());");
run(@"t(@() ""s""());");
run(@"t(@() [](1));");
run(@"t(@() C()());");
run(@"t(@() ({})());");
run(@"t(@() ::nosuch);");
run(@"t(@() nosuch);");
run(@"t(@() nosuch());");
run(@"t(@() {}.nosuch());");
run(@"t(@() [].nosuch);");
run(@"t(@() ""s"".nosuch);");
run(@"t(@() (5).nosuch);");
run(@"t(@() null.x);");
run(@"t(@() C().nosuch);");
run(@"t(@() C.nosuch);");
run(@"t(@() [1][1]);");
run(@"t(@() [1][""x""]);");
run(@"t(@() [1][null]);");
run(@"t(@() ""abc""[10]);");
run(@"t(@() ""abc""[""x""]);");
run(@"t(@() {}[null]);");
run(@"t(@() {}[1]);");
run(@"t(@() {}[1.5]);");
run(@"t(@() {}[true]);");
run(@"t(@() {}[""long key that goes on and on and on past fifty bytes of text here""]);");
run(@"t(@() {}[[]]);");
run(@"t(@() {}[{}]);");
run(@"t(@() {}[print]);");
run(@"t(function() { local a = [1]; a[5] = 1; });");
run(@"t(function() { local a = [1]; a[""x""] = 1; });");
run(@"t(function() { local a = [1]; a[1.5] = 1; });");
run(@"t(function() { local s = ""a""; s[0] = 1; });");
run(@"t(function() { local n = 5; n.x = 1; });");
run(@"t(function() { local n = null; n.x = 1; });");
run(@"t(function() { local n = null; n[1] <- 1; });");
run(@"t(function() { local n = 5; n.x <- 1; });");
run(@"t(function() { local a = []; a.x <- 1; });");
run(@"t(function() { local a = []; a[0] <- 1; });");
run(@"t(function() { C.x = 1; });");
run(@"t(function() { local i = C(); i.x <- 1; });");
run(@"t(function() { local i = C(); i.x = 1; });");
run(@"t(function() { delete C.x; });");
run(@"t(function() { delete C().x; });");
run(@"t(function() { delete [1][0]; });");
run(@"t(function() { delete ""s"".x; });");
run(@"t(function() { delete (5).x; });");
run(@"t(function() { delete {}.x; });");
run(@"t(function() { local g = (function() { yield 1; })(); g.x = 1; });");
run(@"t(function() { throw ""custom""; });");
run(@"t(@() 1 instanceof 5);");
run(@"t(@() C() instanceof C());");
run(@"t(@() clone 5);");
run(@"t(@() clone ""s"");");
run(@"t(@() clone print);");
run(@"t(@() clone C);");
run(@"t(@() clone (function() { yield 1; })());");
run(@"t(@() resume 5);");
run(@"t(@() typeof nosuch);");
run(@"t(@() (""x"" in 5));");
run(@"t(function() { foreach (x in C) {} });");
run(@"t(function() { class D extends 5 {} });");
run(@"t(function() { class D extends null {} });");
run(@"t(function() { local x = class extends C {}; });");
run(@"t(function() { C.newmember(); });");
