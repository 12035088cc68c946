// Run-time errors are exceptions with a string value; an uncaught one reaches the error handler,
// which prints the message, the call stack and the locals of each level.
local cases = [
  function() { return 1 / 0; },
  function() { return null.x; },
  function() { return {}.missing; },
  function() { local t = {}; t.x = 1; },
  function() { return [1][5]; },
  function() { return "s" - 1; },
  function() { return 1 < []; },
  function() { local f = 5; f(); },
  function() { throw "custom"; },
  function() { assert(false); },
  function() { return [].pop(); },
  function() { local a = "x"; return a.nosuchmethod(); },
  function() { return (function(a) {})(); },
  function() { class C {} return C() instanceof 5; },
];
foreach (i, f in cases) {
  try {
    f();
    print(i + " no error\n");
  } catch (e) {
    print(i + " " + typeof e + ": " + e + "\n");
  }
}

function inner(a) {
  local b = a * 2;
  local s = "text";
  return b + undefinedvar;
}
function outer() {
  local x = 1.5;
  local r = inner(3);
  return r;
}
print("before\n");
outer(); print("not reached\n");
