// The texts of a native's parameter checks, a mask naming closures and native closures.
function t(f) { try { f(); print("ok\n"); } catch (e) print(e + "\n"); }
// Each case compiles and runs on its own; a compile or run-time error is printed.
function run(src) {
  local f;
  try { f = compilestring(src); } catch (e) { print("compile error: " + e + "\n"); return; }
  try { f(); } catch (e) { print("error: " + (typeof e == "string" ? e : typeof e) + "\n"); }
}
run(@"t(@() newthread(5));");
run(@"t(@() {}.setdelegate(5));");
run(@"t(@() [].sort(5));");
run(@"t(@() ""a"".slice(""x""));");
run(@"t(@() array(""x""));");
run(@"t(@() compilestring(5));");
run(@"t(@() seterrorhandler(5));");
run(@"t(@() setdebughook(5));");
run(@"t(@() getstackinfos(""x""));");
run(@"t(@() format(5));");
run(@"t(@() regexp(5));");
run(@"t(@() blob(""x""));");
run(@"t(@() (function(){}).bindenv(5));");
run(@"t(@() (function(){}).acall(5));");
run(@"t(@() [].apply(5));");
run(@"t(@() split(5, """"));");
run(@"t(@() {}.rawget());");
run(@"t(@() assert());");
run(@"t(@() array(1, 2, 3));");
run(@"t(@() type(1, 2));");
