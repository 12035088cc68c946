// A suspended generator holds its 'this' weakly (a running one strongly); generators run in the
// interpreter loop, so resuming them nests no native call.
local owner = { name = "owner", gen = function() { yield this; yield this; } };
local g = owner.gen();
local watch = owner.weakref();
owner = null;
print(typeof watch.ref() + " " + resume g + "\n");
owner = { name = "kept", gen = function() { yield name; yield name + " again"; } };
g = owner.gen();
print(resume g + ", " + resume g + "\n");

// generators resuming generators, a thousand deep, and foreach over nested generators
function chain(n) { yield n > 0 ? resume chain(n - 1) + 1 : 0; }
print(resume chain(1000) + "\n");
function evens(limit) { for (local i = 0; i < limit; i += 2) yield i; return "unused"; }
function scaled(limit) { foreach (i, v in evens(limit)) yield i + ":" + v * 10; }
local out = "";
foreach (k, v in scaled(7)) out += k + "=" + v + " ";
print(out + "\n");
