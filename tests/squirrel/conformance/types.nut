// Value types, their typeof names, and which values count as false.
class C {}
function gen() { yield 1; }
local arr = [];
local values = [null, 1, 1.5, true, "s", {}, [], print, gen, C, C(), gen()];
foreach (v in values) print(typeof v + " ");
local w = arr.weakref();
print(typeof w + "\n");
print(typeof function() {} + " " + typeof (@(x) x) + "\n");
foreach (v in [null, 0, 0.0, false, 1, -1, 0.5, true, "", "0", {}, []]) print((v ? "T" : "F"));
print("\n");
print(_intsize_ + " " + _floatsize_ + " " + _charsize_ + "\n");
print((2147483647 + 1) + " " + (-2147483648 - 1) + "\n");
print(1.0 + " " + 0.1 + " " + 1e10 + " " + (1.0 / 3) + " " + 100000.0 + " " + 1000000.0 + "\n");
print(type(C()) + " " + type(1) + "\n");
