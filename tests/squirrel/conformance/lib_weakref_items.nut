// Weak references held by containers: which functions see the object a weak reference points at
// (as indexing and foreach do) and which see the weak reference itself.
function show(x) { print((x == null ? "null" : x) + "\n"); }
// What an array holds as it stands: pop gives an item without looking through it.
function held(a) {
  local s = "";
  for (local i = 0; i < a.len(); i++) {
    local c = [];
    c.extend(a);
    c.resize(i + 1);
    s += typeof c.pop() + " ";
  }
  return s;
}
function typesof(a) { local s = ""; foreach (x in a) s += typeof x + " "; return s; }

local T = {name = "T"};
local U = {name = "U"};
local list = [T.weakref(), 1, U.weakref()];

// the callbacks of map, apply, reduce and filter are given the objects
show("map " + typesof(list.map(@(v) typeof v)));
show("map keeps " + held(list.map(@(v) v)));
show("filter sees " + typesof(list.filter(function(i, v) { print(i + ":" + typeof v + " "); return true; })));
show("filter keeps " + held(list.filter(@(i, v) true)));
show("reduce " + [T.weakref(), U.weakref()].reduce(@(p, c) typeof p + "," + typeof c));
show("reduce one " + typeof [T.weakref()].reduce(@(p, c) p));
local applied = [T.weakref(), 2];
applied.apply(@(v) typeof v);
show("apply " + typesof(applied));
local same = [T.weakref(), 2];
same.apply(@(v) v);
show("apply keeps " + held(same));

// find compares the object
show("find object " + list.find(U));
show("find weakref " + (list.find(U.weakref()) == null ? "none" : "found"));

// slice and remove give the objects, top and pop the weak references
show("slice " + held(list.slice(0)));
show("remove " + typeof [T.weakref()].remove(0));
show("top " + typeof [T.weakref()].top() + ", pop " + typeof [T.weakref()].pop());

// sort's comparator, extend, reverse, insert, resize and array() leave them as they are
local sorted = [T.weakref(), U.weakref()];
sorted.sort(function(a, b) { print(typeof a + "/" + typeof b + " "); return 0; });
show("sort");
local grown = [0];
grown.extend([T.weakref()]);
grown.insert(0, U.weakref());
grown.resize(4, T.weakref());
grown.reverse();
show("grown " + held(grown));
show("array() " + held(array(2, T.weakref())));

// a weak reference whose object is gone reads as null in every callback; filter drops it
local dead = [{}.weakref(), {}.weakref(), 5];
show("dead map " + dead.map(@(v) v == null ? "null" : typeof v).reduce(@(p, c) p + " " + c));
show("dead filter " + dead.filter(@(i, v) v != null).len() + " of " + dead.len());
show("dead filter keeps " + held(dead.filter(@(i, v) true)));
show("dead find " + dead.find(null));
show("dead reduce " + dead.reduce(@(p, c) p == null ? "null" : p));
dead.apply(@(v) v == null ? "gone" : v);
show("dead apply " + dead[0] + " " + dead[2]);

// tables: rawdelete and delete give what reading the slot gave
show("rawdelete " + typeof {a = T.weakref()}.rawdelete("a"));
local tb = {a = T.weakref()};
show("delete " + typeof delete tb.a);
show("rawget " + typeof {a = T.weakref()}.rawget("a"));

// classes: a field's default reads as its object, a static (or method) as the weak reference
class Holder { field = T.weakref(); static shared = T.weakref(); function get() { return [field, shared]; } }
show("class " + typeof Holder.field + " " + typeof Holder.shared);
show("rawget " + typeof Holder.rawget("field") + " " + typeof Holder.rawget("shared"));
show("instance " + typeof Holder().field + " " + typeof Holder().shared + " " + typeof Holder().rawget("shared"));
show("method " + held(Holder().get()));
local members = [];
foreach (k, v in Holder) if (k != "get") members.append(k + ":" + typeof v);
members.sort();
show("foreach " + members[0] + " " + members[1]);
