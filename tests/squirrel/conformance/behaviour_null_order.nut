// Ordering with null: null orders below every other value, so a test on a value that is not
// set yet is false instead of an error, and an array holding nulls sorts.
function show(x) { print(x + "\n"); }
function items(a) {
  foreach (x in a) print((x == null ? "null" : x) + " ");
  print("\n");
}

// null against one value of each type, both ways round, in registers and in jumps
class C {}
local values = [1, -5, 0.5, "", "a", true, false, [], {}, C, C(), print, @() 1];
foreach (x in values) {
  local jumps = "";
  if (null < x) jumps += "<";
  if (x > null) jumps += ">";
  if (null >= x) jumps += "!";
  if (x <= null) jumps += "!";
  show(typeof x + ": " + (null < x) + " " + (null <= x) + " " + (null > x) + " " + (null >= x) + " " +
       (x > null) + " " + (x >= null) + " " + (x < null) + " " + (x <= null) + " " +
       (null <=> x) + " " + (x <=> null) + " " + jumps);
}
show("null and null: " + (null < null) + " " + (null <= null) + " " + (null > null) + " " + (null >= null) +
     " " + (null <=> null));

// the game script's test on a value it never set
local hp = null;
if (hp > 0) show("alive"); else show("not alive");
show(hp < 1 ? "below one" : "not below one");
local stats = {};
stats.hp <- null;
show(stats.hp >= 0);
local n = 0;
local i = null;
while (i < 3 && n < 10) {
  n++;
  i = i == null ? 0 : i + 1;
}
show(n);

// sorting arrays that hold nulls
local nums = [3, null, 1, null, 2];
nums.sort();
items(nums);
local words = ["b", null, "a"];
words.sort();
items(words);
local desc = [1, null, 5];
desc.sort(@(a, b) b <=> a);
items(desc);
