// The base library's global functions with edge arguments.
dofile("lib_cases.inc");

function handler(e) {}
run([
  "array(3)", "array(2, 7)", "array(1.9, 0)", "array(0)", "array(`3`)", "array()", "array(1, 2, 3)",
  "type(null)", "type(1)", "type(1.5)", "type(true)", "type(``)", "type({})", "type([])", "type(print)", "type(handler)",
  "type(blob())", "type(newthread(handler))", "type(handler.weakref())", "type()",
  "assert(1)", "assert(``)", "assert(0)", "assert(0.0)", "assert(false)", "assert(null)", "assert()",
  "compilestring(`return 1 + 2`)()", "compilestring(`return`, `named`).getinfos().src", "compilestring(`x = `)",
  "compilestring(5)", "compilestring(``, 5)", "compilestring(``)()",
  "callee().getinfos().name", "dummy()", "dummy(1, 2)", "getstackinfos(1).func", "getstackinfos(99)",
  "getstackinfos(`1`)", "seterrorhandler(5)", "seterrorhandler(handler)", "seterrorhandler()", "setdebughook(`x`)",
  "setdebughook(null)", "typeof getroottable()", "typeof getconsttable()", "collectgarbage() >= 0", "print()",
  "print(1, 2)", "error()", "_version_", "_versionnumber_", "_charsize_", "_intsize_", "_floatsize_",
  "`escape` in getroottable()",
]);
// Stack information: level 0 is the function that asks, natives show "NATIVE" and line -1.
function level(n) { local here = 1; return getstackinfos(n); }
function nativelevel() { local r; [1].apply(function(x) { r = getstackinfos(2); return x; }); return r; }
run([
  "level(0).func", "level(1).func", "level(1).line", "level(0).locals", "level(0.5).func", "level(1.9).func",
  "nativelevel()", "getstackinfos(0).func", "getstackinfos(0).src", "getstackinfos()", "getstackinfos(1, 2)",
  "getstackinfos(null)", "typeof getstackinfos(1).line",
]);
// Arguments the global functions take or refuse.
run([
  "collectgarbage(1, 2)", "typeof resurrectunreachable()", "resurrectunreachable(1)", "getroottable(1)",
  "getconsttable(1)", "setroottable(5)", "setroottable([])", "setroottable()", "setconsttable(null)",
  "setconsttable(5)", "setconsttable({}) != null", "typeof setconsttable(getconsttable())", "enabledebuginfo()",
  "enabledebuginfo(1, 2)", "enabledebuginfo(null)", "enabledebuginfo(true)", "newthread()", "newthread(5)",
  "newthread(handler, 1)", "typeof newthread(handler)", "newthread(@() 5).call()",
  "type(1, 2)", "dummy.getinfos().paramscheck", "typeof callee(1)", "array(2, 3, 4)", "array(2.5)", "array(null)",
  "array(true)", "array(3, null)", "assert(1, 2)", "assert(true)", "assert([])", "assert(0.5)",
  "compilestring(`return 5`, `name`, 3)()", "compilestring(`return vargv.len()`)(1, 2)", "compilestring(`return this`)() == getroottable()",
  "compilestring(`return 1`).getinfos().name", "compilestring(`}`)", "compilestring(`local x = `, `buf`)",
  "compilestring(null)", "print(`a`, `b`)", "typeof print", "print.getinfos().name", "typeof stream", "typeof blob",
  "blob() instanceof stream", "blob.getbase() == stream", "file.getbase() == stream", "stream.getbase()",
  "typeof stdout + typeof stdin + typeof stderr", "typeof stdout.len()", "typeof stdin.tell()", "stdout instanceof file",
]);
// suspend() in the main script suspends the whole run: nothing after it prints.
run(["suspend(2, 0)", "`not reached`"]);
