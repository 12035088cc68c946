// The function default delegate: calls with an explicit this, bound environments and getinfos.
dofile("lib_cases.inc");

function va(a, ...) { return vargv.len(); }
function two(a, b = 5) { return [this == getroottable(), a, b]; }
function ident() { return this; }
function fails() { throw "failed"; }
T <- { name = "T" };
// getinfos: a function with rest arguments lists them as "vargv" and "..."; a native without a
// type mask has no typecheck.
run([
  "va.getinfos()", "two.getinfos()", "ident.getinfos().parameters", "(@() 1).getinfos().name", "ident.getinfos(1)",
  "print.getinfos()", "array.getinfos()", "[].sort.getinfos()", "split.getinfos()", "getroottable.getinfos()",
  "blob.constructor.getinfos()", "T.len.getinfos().typecheck", "(1).tochar.getinfos().typecheck",
]);
// call and pcall take this first; acall and pacall take this and the arguments in an array.
// Without a this no script function can run.
run([
  "two.call(T, 1)", "two.call(T)", "two.call(T, 1, 2, 3)", "two.call()", "va.call(T, 1, 2, 3)", "ident.call(5)",
  "two.pcall(T, 1)", "two.pcall()", "fails.pcall(T)", "two.acall([T, 1])", "two.acall([T])", "two.acall([])",
  "ident.acall([7])", "va.acall([T, 1, 2])", "two.pacall([])", "fails.pacall([T])", "two.acall(5)", "two.acall()",
  "ident.acall([1], 2)", "print.acall([])", "callee.acall([]) != null", "dummy.call()", "dummy.acall([])",
]);
// bindenv: this is the bound table, class or instance whatever the call passes.
class C { name = "C" }
CI <- C();
CI.name = "CI";
run([
  "ident.bindenv(T)().name", "ident.bindenv(T).call(5).name", "ident.bindenv(C)().name", "ident.bindenv(CI)().name",
  "ident.bindenv(5)", "ident.bindenv([])", "ident.bindenv()", "print.bindenv(T) == print", "typeof print.bindenv(T)",
  "two.bindenv(T)(1)", "typeof va.tostring()", "va.tostring().slice(0, 11)", "va.weakref().ref() == va",
  "va.getinfos().src",
]);
