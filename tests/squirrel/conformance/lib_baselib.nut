// The base library's global functions with edge arguments.
dofile("lib_cases.inc");

function handler(e) {}
run([
  "array(3)", "array(2, 7)", "array(1.9, 0)", "array(0)", "array(-1)", "array(`3`)", "array()", "array(1, 2, 3)",
  "type(null)", "type(1)", "type(1.5)", "type(true)", "type(``)", "type({})", "type([])", "type(print)", "type(handler)",
  "type(blob())", "type(newthread(handler))", "type(handler.weakref())", "type()",
  "assert(1)", "assert(``)", "assert(0)", "assert(0.0)", "assert(false)", "assert(null)", "assert()",
  "compilestring(`return 1 + 2`)()", "compilestring(`return`, `named`).getinfos().src", "compilestring(`x = `)",
  "compilestring(5)", "compilestring(``, 5)", "compilestring(``)()",
  "callee().getinfos().name", "dummy()", "dummy(1, 2)", "getstackinfos(1).func", "getstackinfos(99)", "getstackinfos(-1)",
  "getstackinfos(`1`)", "seterrorhandler(5)", "seterrorhandler(handler)", "seterrorhandler()", "setdebughook(`x`)",
  "setdebughook(null)", "typeof getroottable()", "typeof getconsttable()", "collectgarbage() >= 0", "print()",
  "print(1, 2)", "error()", "_version_", "_versionnumber_", "_charsize_", "_intsize_", "_floatsize_",
  "`escape` in getroottable()",
]);
