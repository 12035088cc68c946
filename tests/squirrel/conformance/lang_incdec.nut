// '++' is '+ 1' and '--' is '+ -1' on every value: a string grows, an instance's _add is asked,
// and the postfix forms give the value from before.
local s = "ab";
s++;
print(s + "\n");
s--;
print(s + "\n");
local before = s++, now = s;
print(before + " " + now + " " + (--s) + " " + s + "\n");
local t = {k = "t"}, a = ["a"];
t.k++;
++t.k;
local old = a[0]--;
print(t.k + " " + old + " " + a[0] + " " + (a[0]++) + " " + (++a[0]) + "\n");
g <- "g";
function bump() { g++; return --g; }
print(bump() + " " + g + "\n");
local captured = "c";
local f = function() { captured++; return captured--; };
print(f() + " " + captured + "\n");
local n = 5;
n = n++;
print(n + " " + (n--) + " " + n + "\n");
local x = 1.5;
x++;
print(x + "\n");
class Counter {
  v = 0;
  constructor(start) { v = start; }
  function _add(d) { print("_add(" + d + ") "); return Counter(v + d); }
  function _sub(d) { print("_sub(" + d + ") "); return Counter(v - d); }
}
local c = Counter(10);
c--;
local p = c++;
print(p.v + " " + c.v + "\n");
local errors = [function() { local z = null; z++; }, function() { local b = true; b--; }, @() [].x++, function() { local q = {}; --q; }];
foreach (e in errors) {
  try { e(); print("no error\n"); } catch (err) { print(err + "\n"); }
}
local r = "r";
try { local z = null; r = z++; } catch (err) { print(err + ", r is still " + r + "\n"); }
