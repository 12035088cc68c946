// Kept on purpose where 3.0.4 gives a plainly wrong result; each line names what 3.0.4 gives.
function try_(what, f) {
  try { local r = f(); print(what + ": " + (r == null ? "null" : r) + "\n"); } catch (e) { print(what + ": error: " + e + "\n"); }
}
// 3.0.4: no error, the target keeps whatever it held (5, null ...)
try_("5 % 0", function() { local a = 5, b = 0; return a % b; });
try_("5 %= 0", function() { local a = 5; a %= 0; return a; });
// 3.0.4 compares the bits of two floats first: -0.0 differs from 0.0 and orders above it, a NaN
// equals itself and orders above every number
local negzero = -0.0, zero = 0.0, nan = 0.0 / 0.0;
try_("-0.0 == 0.0", @() negzero == zero);
try_("-0.0 > 0.0", @() negzero > zero);
try_("-0.0 <= 0.0", @() negzero <= zero);
try_("0.0 * -1 == 0.0", @() zero * -1 == zero);
try_("NaN == NaN", @() nan == nan);
try_("NaN != NaN", @() nan != nan);
try_("NaN > 1", @() nan > 1.0);
try_("NaN <= NaN", @() nan <= nan);
// 3.0.4: a ?: in the increment of a for loop skips the rest of the increment when its condition
// holds (here i stays null)
local seen = "";
for (local i = null, n = 0; n < 4; i = i == null ? 0 : i + 1) {
  seen += (i == null ? "null" : i) + " ";
  n++;
}
print("for increment with ?: " + seen + "\n");
// 3.0.4 holds a generator's 'this' only while a leftover register of the caller happens to: a
// generator from a method of a temporary instance loses it after its first yield
class Range {
  lo = 0; hi = 0;
  constructor(l, h) { lo = l; hi = h; }
  function each() { for (local i = lo; i < hi; i++) yield i * i; }
}
try_("generator of a temporary instance", function() {
  local seen = "";
  foreach (v in Range(2, 5).each()) seen += v + " ";
  return seen;
});
local g = Range(1, 4).each();
try_("stored generator of a temporary instance", @() (resume g) + " " + (resume g));
function gthis() { yield typeof this; }
local gt = gthis.call({});
try_("generator called with a temporary 'this'", @() resume gt);
// 3.0.4 gives null from a closure that a generator made over its own local, once it has yielded
function makers() { local x = 1; yield @() x; x = 2; yield @() x; }
local mg = makers();
local first = resume mg;
try_("a generator's closure after a yield", first);
local second = resume mg;
try_("both closures later", @() first() + " " + second());
// 3.0.4: % on a value that is no number (nor has _modulo) is no error; the target keeps what it held
try_("{} % 1", @() {} % 1);
try_("1 % null", @() 1 % null);
try_("\"a\" % 2", @() "a" % 2);
