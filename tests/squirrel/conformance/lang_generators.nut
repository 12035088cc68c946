// Generators run in the interpreter loop: resuming them nests no native call, so chains of them
// go as deep as calls do, and foreach over nested generators keeps its count and values.
function chain(n) { yield n > 0 ? resume chain(n - 1) + 1 : 0; }
print(resume chain(1000) + "\n");
function evens(limit) { for (local i = 0; i < limit; i += 2) yield i; return "unused"; }
function scaled(limit) { foreach (i, v in evens(limit)) yield i + ":" + v * 10; }
local out = "";
foreach (k, v in scaled(7)) out += k + "=" + v + " ";
print(out + "\n");
local g = scaled(3);
print(resume g + " " + g.getstatus() + " " + resume g + " " + g.getstatus() + "\n");
