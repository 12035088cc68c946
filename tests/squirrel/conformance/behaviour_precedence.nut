// 'in' and 'instanceof' bind as loosely as '&&' (the right side of '&&' takes them in), below the
// equality, relational, bitwise and arithmetic operators and above '||' and '?:'.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function err(f) { try { show(f()); } catch (e) { print("error: " + e + "\n"); } }

local t = { b = 1 };
show("c" in t == false);
show("b" in t == true);
local keyed = {};
keyed[true] <- "true key";
show(1 < 2 in keyed);
show(1 + 1 in [0, 0, 5]);
show(null && "b" in t);
show("b" in t || false);
show("b" in t ? "yes" : "no");
show("b" in t && "c" in t);

class C {}
local inst = C();
err(@() inst instanceof C == true);
show(inst instanceof C || false);
show(inst instanceof C ? "instance" : "other");
show(null && inst instanceof C);
local k = C;
show(inst instanceof k && "b" in t);
