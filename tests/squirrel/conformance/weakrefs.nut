// Weak references: null as soon as the object is gone; containers give the object itself.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer

local t = {};
local a = ["first", "second", "third"];
t.thearray <- a.weakref();
show(t.thearray[0]);
show(typeof t.thearray);
a = 123;
show(typeof t.thearray);

local obj = {name = "obj"};
local w = obj.weakref();
show(typeof w + " " + w.ref().name);
local w2 = obj.weakref();
show(w == w2);
obj = null;
show(w.ref());
show(typeof w);

// value types give themselves
show((5).weakref() + " " + (1.5).weakref() + " " + true.weakref());

// an object that stays referenced elsewhere stays alive
local keep = [1, 2];
local holder = [keep];
local wk = keep.weakref();
keep = null;
show(wk.ref().len());
holder = null;
show(wk.ref());

// weak references in arrays and class fields
class Node { other = null; }
local n1 = Node();
local n2 = Node();
n1.other = n2.weakref();
show(n1.other == n2);
n2 = null;
show(n1.other);
local list = [];
local target = {v = 7};
list.append(target.weakref());
show(list[0].v);
target = null;
show(list[0]);

// a weak reference to a function, class and instance
local f = function() { return "alive"; };
local wf = f.weakref();
show(wf.ref()());
f = null;
show(wf.ref());
class K {}
local wkls = K.weakref();
local inst = K();
local winst = inst.weakref();
inst = null;
show((winst.ref() == null) + " " + (wkls.ref() == K));
