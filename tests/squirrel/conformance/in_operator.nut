// 'in' and rawin on a table look at its own slots only; lookups and calls still go through
// the delegate chain.
function show(x) { print(x + "\n"); }

local proto = { kind = "animal", speak = function() { return "..." + name; } };
local obj = { name = "cat" };
obj.setdelegate(proto);
show(("kind" in obj) + " " + ("name" in obj) + " " + ("speak" in obj));
show(obj.rawin("kind") + " " + obj.rawin("name"));
show(obj.kind + " " + obj.speak());
show(("kind" in proto) + " " + ("len" in obj));

// a two-level chain
local top = { deep = 1 };
proto.setdelegate(top);
show(("deep" in obj) + " " + obj.deep);

// arrays, classes and instances
show((1 in [5, 6]) + " " + (2 in [5, 6]));
class C { field = 1; function m() {} }
class D extends C {}
show(("field" in C) + " " + ("m" in D) + " " + ("x" in C));
show(("field" in D()) + " " + ("getclass" in D()));
