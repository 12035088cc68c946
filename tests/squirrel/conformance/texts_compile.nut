// Compile error texts, as compilestring reports them, and the forms that compile.
function f(...) { return vargv.len(); }
local failing = [
  "local x = ",               // the script ends where an expression belongs
  "local x = (1 + ;",
  "{ local a = 1",            // a block, a function body, an array or call left open
  "function g() { return 1",
  "local a = [1, 2",
  "local a = [1 ;]",
  "f(1 ;",
  "f(1, 2",
  "f(1, )",
  "local 5x = 1",             // a number then a name: no name where one belongs
  "local c = 'ab'",
  "local c = ''",
  "function g(a = 1, ...) {}",
  "function g(a = 1, b) {}",
  "function g(a b) {}",
  "local n = 0xFFFFFFFFF",
  "return 0xg",               // zero, then a name
];
foreach (src in failing) {
  try {
    compilestring(src);
    print("compiled: " + src + "\n");
  } catch (e) {
    print(e + "\n");
  }
}
local compiling = [
  "return 0x",                // no hex digits: zero
  "return [1 2 3].len()",     // the comma between items or arguments may be left out
  "return f(1 2 3)",
  "return 'a'",
  "function g(a = 1, b = 2) { return a + b; } return g()",
  "function g(a, ...) { return a + vargv.len(); } return g(1, 2, 3)",
];
foreach (src in compiling) {
  try {
    print(src + " -> " + compilestring(src)() + "\n");
  } catch (e) {
    print("error: " + e + "\n");
  }
}
