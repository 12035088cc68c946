// Operators as 3.0 evaluates them: '<=>' of two integers is their difference, a _cmp answer
// passes as it is, the right side of '&&' takes in 'in' and 'instanceof', '<-' on an instance
// only reaches _newslot, and a _tostring that gives no string leaves the plain form.
function try_(what, f) {
  try { local r = f(); print(what + ": " + (r == null ? "null" : r) + "\n"); } catch (e) { print(what + ": error: " + e + "\n"); }
}
class Score {
  v = 0;
  constructor(x) { v = x; }
  function _cmp(o) { return (v - o.v) * 10; }
}
class Loose {
  function _cmp(o) { return 0.5; }
}
local cmps = [
  ["5 <=> 3", @() 5 <=> 3], ["3 <=> 5", @() 3 <=> 5], ["7 <=> 7", @() 7 <=> 7],
  ["-2147483648 <=> 1", @() -2147483648 <=> 1], ["2147483647 <=> -1", @() 2147483647 <=> -1],
  ["-2147483648 < 1", @() -2147483648 < 1], ["2147483647 > -2147483648", @() 2147483647 > -2147483648],
  ["2.5 <=> 1", @() 2.5 <=> 1], ["1 <=> 2.5", @() 1 <=> 2.5], ["\"b\" <=> \"abc\"", @() "b" <=> "abc"],
  ["Score(3) <=> Score(1)", @() Score(3) <=> Score(1)], ["Score(3) > Score(1)", @() Score(3) > Score(1)],
  ["Loose() <=> Loose()", @() Loose() <=> Loose()],
];
foreach (c in cmps) try_(c[0], c[1]);

local t = { b = 1 };
class C {}
try_("null && \"b\" in t", @() null && "b" in t);
try_("1 && \"b\" in t", @() 1 && "b" in t);
try_("0 && C() instanceof C", @() 0 && C() instanceof C);
try_("\"b\" in t && \"c\" in t || \"b\" in t", @() "b" in t && "c" in t || "b" in t);

class Plain { field = 1; }
class Slotted {
  field = 1;
  function _newslot(k, v) { ::print("_newslot " + k + " " + v + "\n"); }
}
try_("<- on an instance's field", function() { Plain().field <- 2; });
try_("<- on an instance with _newslot", function() { Slotted().field <- 3; });
try_("<- on an array", function() { [].x <- 1; });
try_("<- on a string", function() { local s = "s"; s.x <- 1; });

class Quiet { function _tostring() { return 42; } }
try_("a _tostring that gives a number", @() ("" + Quiet()).find("(instance : 0x") == 0);
try_("delete of a local", @() compilestring("local x = {}; delete x"));
