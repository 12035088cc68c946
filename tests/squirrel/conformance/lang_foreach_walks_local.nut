// A foreach over a local walks the local itself: each step reads it again, so a body that assigns
// a new container to it goes on in that container from the step it has reached, and the old one
// is held no longer. A foreach over any other expression walks what the expression gave.
function walk(label, f) { print(label + ": "); try { f(); } catch (e) print("error: " + e); print("\n"); }
walk("array", function() { local a = [1, 2, 3]; foreach (x in a) { print(x + " "); a = [10, 20, 30]; } });
walk("parameter", function() { (function(a) { foreach (x in a) { print(x + " "); a = [7, 8, 9]; } })([1, 2, 3]); });
walk("in parentheses", function() { local a = [1, 2, 3]; foreach (x in (a)) { print(x + " "); a = [4, 5, 6]; } });
walk("assigned in the header", function() { local a, b = [1, 2, 3]; foreach (x in a = b) { print(x + " "); a = [4, 5, 6]; } });
walk("through a closure", function() { local a = [1, 2, 3]; local set = function() { a = [9, 9, 9]; }; foreach (x in a) { print(x + " "); set(); } });
walk("string", function() { local s = "abc"; foreach (c in s) { print(c + " "); s = "xyz"; } });
walk("array to string", function() { local a = [1, 2, 3, 4]; foreach (x in a) { print(x + " "); a = "abcdef"; } });
walk("array to table", function() { local a = [1, 2]; foreach (k, x in a) { print(k + "=" + x + " "); a = {a = 1, b = 2, c = 3}; } });
walk("table to array", function() { local t = {a = 1}; foreach (k, x in t) { print(k + "=" + x + " "); t = [10, 20, 30]; } });
walk("generators", function() {
  local g = (function() { yield 1; yield 2; yield 3; })();
  local n = 0;
  foreach (v in g) { print(v + " "); if (n++ < 2) g = (function() { yield 100; yield 200; yield 300; })(); }
});
walk("to null", function() { local a = [1, 2, 3]; foreach (x in a) { print(x + " "); a = null; } });
walk("a member", function() { local o = {list = [1, 2, 3]}; foreach (x in o.list) { print(x + " "); o.list = [4, 5, 6]; } });
walk("a global", function() { ::Shared <- [1, 2, 3]; foreach (x in Shared) { print(x + " "); ::Shared = [4, 5, 6]; } });
walk("the old one is let go", function() {
  local a = [1, 2];
  foreach (x in a) { local w = a.weakref(); a = [5, 6]; print((w.ref() == null) + " "); }
});
