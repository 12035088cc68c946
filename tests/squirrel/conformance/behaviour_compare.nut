// Ordering of tables, instances and userdata: _cmp decides only between two values of the same
// kind; two arrays, tables or instances without _cmp order by identity instead of failing; values
// of different kinds (other than numbers and null) do not compare.
function show(x) { print(x + "\n"); }
function cmp(f) {
  try { show(f()); }
  catch (e) { show(e.find("comparison between") == 0 ? "comparison error" : "error: " + e); }
}

class Num {
  v = 0;
  constructor(x) { v = x; }
  function _cmp(o) { ::print("_cmp "); return v <=> o.v; }
}
cmp(@() Num(1) < Num(2));
cmp(@() Num(3) <=> Num(2));
cmp(@() Num(1) < 5);
cmp(@() 5 > Num(1));
cmp(@() Num(1) <= "1");
cmp(@() Num(1) >= {});
cmp(@() Num(1) > null);
local ordered = {}.setdelegate({ _cmp = function(o) { ::print("_cmp "); return 0; } });
cmp(@() ordered <= {});
cmp(@() ordered < Num(1));
cmp(@() ordered > 1.5);
local sorted = [Num(3), Num(1), Num(2)];
sorted.sort();
foreach (n in sorted) print(n.v + " ");
print("\n");

// identity order: consistent both ways round and equal only for the same value
function identity(a, b) {
  return ((a < b) != (b < a)) + " " + ((a < b) == (b > a)) + " " + ((a <=> b) == -(b <=> a)) + " " +
         ((a <=> b) != 0) + " " + (a <=> a) + " " + (a <= a) + " " + (a < a);
}
class Plain {}
show(identity([], []));
show(identity({}, {}));
show(identity(Plain(), Plain()));
show(identity(Plain, Num));
show(identity(show, cmp));
local lists = [[3], [1], [2], [1]];
lists.sort();
show(lists.len());
cmp(@() [] < {});
cmp(@() [] < "a");
cmp(@() Plain < Plain());
cmp(@() true < false);
cmp(@() true > 1);

// a value compared with itself is equal without asking its _cmp
local same = Num(1);
print((same <=> same) + " " + (same < same) + " " + (same <= same) + " " + (ordered <=> ordered) + "\n");
