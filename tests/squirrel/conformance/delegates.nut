// Delegation and the default delegates of every type.
function text(x) { return x == null ? "null" : x; }  // null as "null", not as a pointer
function show(x) { print(text(x) + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

// setdelegate / getdelegate: lookups go through the delegate chain
local grand = {g = "grand"};
local parent = {p = "parent", shared = "from parent"}.setdelegate(grand);
local child = {shared = "own"};
show(child.setdelegate(parent) == child);
show(child.p + " " + child.g + " " + child.shared);
show(child.getdelegate() == parent);
show("p" in child);  // own slots only
show(child.rawin("p"));
err(function() { return child.rawget("p"); });
child.setdelegate(null);
show(child.getdelegate());
err(function() { return child.p; });
local methods = {describe = function() { return "I have " + this.len() + " slots"; }};
local obj = {a = 1, b = 2}.setdelegate(methods);
show(obj.describe());

// integer, float, bool
show((5).tofloat() + " " + (5).tostring() + " " + (5).tointeger() + " " + (65).tochar() + " " + (5).weakref());
show((2.7).tointeger() + " " + (-2.7).tointeger() + " " + (2.5).tofloat() + " " + (2.5).tostring() + " " + (66.6).tochar());
show(true.tointeger() + " " + false.tofloat() + " " + true.tostring() + " " + true.weakref());

// string
local s = "Hello World";
show(s.len() + " " + s.slice(6) + " " + s.slice(0, 5) + " " + s.slice(-5, -1));
show(s.find("o") + " " + s.find("o", 5) + " " + text(s.find("xyz")) + " " + s.find(""));
show(s.tolower() + " " + s.toupper() + " " + s.tostring());
show("42".tointeger() + 1);
show("-7".tointeger() + " " + "2.5".tofloat() + " " + "3".tofloat());
err(function() { return "abc".tointeger(); });
err(function() { return "abc".tofloat(); });
err(function() { return s.slice(20); });
show(typeof s.weakref());

// table
local t = {x = 1, y = 2};
show(t.len());
show(t.rawget("x"));
t.rawset("z", 3);
show(t.z);
show(t.rawdelete("x") + " " + text(t.rawdelete("nothing")) + " " + t.len());
show(t.rawin("y") + " " + t.rawin("x"));
show(t.tostring().slice(0, 7));
t.clear();
show(t.len());
show(typeof t.weakref());

// array
local a = [3, 1, 2];
a.append(4);
a.push(5);
a.extend([6, 7]);
show(a.len() + " " + a.top() + " " + a.pop() + " " + a.len());
a.insert(0, 0);
show(a[0] + " " + a.remove(0) + " " + a[0]);
a.resize(3);
show(a.len() + " " + a[2]);
a.resize(5, "f");
show(a[4]);
a.resize(3);
a.sort();
show(a[0] + "" + a[1] + "" + a[2]);
a.sort(@(x, y) y <=> x);
show(a[0] + "" + a[1] + "" + a[2]);
a.reverse();
show(a[0] + "" + a[1] + "" + a[2]);
local sl = [0, 1, 2, 3, 4].slice(1, -1);
show(sl.len() + " " + sl[0] + " " + sl[2]);
show([1, 2, 3].map(@(x) x * 10)[2]);
local ap = [1, 2, 3];
ap.apply(@(x) x + 1);
show(ap[0] + " " + ap[2]);
show([1, 2, 3, 4].reduce(@(acc, x) acc + x));
show([].reduce(@(acc, x) acc + x));
show([9].reduce(@(acc, x) acc + x));
local even = [1, 2, 3, 4, 5, 6].filter(@(i, x) x % 2 == 0);
show(even.len() + " " + even[0]);
show([5, 6, 7].find(6) + " " + text([5, 6].find(8)));
show(typeof [].tostring());
local cl = [1, 2];
cl.clear();
show(cl.len());
err(function() { return [].top(); });
err(function() { [1].insert(5, 1); });
err(function() { [1].remove(3); });
err(function() { [1, "a"].sort(); });
local mixed = [3, 1.5, 2];
mixed.sort();
show(mixed[0] + " " + mixed[2]);
local words = ["pear", "apple", "fig"];
words.sort();
show(words[0] + " " + words[2]);

// function
function f(a, b) { return this.offset + a + b; }
show(f.call({offset = 100}, 1, 2));
show(f.pcall({offset = 200}, 1, 2));
show(f.acall([{offset = 300}, 1, 2]));
show(f.pacall([{offset = 400}, 1, 2]));
local env = {offset = 500};
local bound = f.bindenv(env);
show(bound(1, 2));
show(f.getinfos().name + " " + f.getinfos().native + " " + print.getinfos().native);
show(typeof f.tostring() + " " + typeof f.weakref());
err(function() { f.call(null, 1); });

// class and instance
class C { v = 1; function m() { return v; } }
C.rawset("w", 2);
local i = C.instance();
show(i.m() + " " + i.getclass().rawin("m"));
show(C.rawget("w"));
show(typeof C.tostring() + " " + typeof i.tostring() + " " + typeof C.weakref() + " " + typeof i.weakref());

// generator and weak reference
function g() { yield 1; }
local gen = g();
show(gen.getstatus());
resume gen;
resume gen;
show(gen.getstatus());
local target = [];
local wr = target.weakref();
show(typeof wr.ref() + " " + typeof wr.weakref() + " " + typeof wr.tostring());
