// Memory: reference counting frees objects with their last reference; the cycle collector
// frees unreachable cycles on collectgarbage().
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer

// plain reference counting: no collection needed
local t = {};
local w = t.weakref();
t = null;
show(w.ref());

// a cycle survives reference counting until collected
local a = {};
local b = {other = a};
a.other <- b;
local wa = a.weakref();
a = null;
b = null;
show(typeof wa.ref());
show(collectgarbage() >= 2);
show(wa.ref());
show(collectgarbage());

// a self-referencing array, a closure capturing itself, a class instance cycle
local arr = [];
arr.append(arr);
local warr = arr.weakref();
arr = null;
local fn = null;
fn = function() { return fn; };
local wfn = fn.weakref();
fn = null;
class Holder { me = null; }
local h = Holder();
h.me = h;
local wh = h.weakref();
h = null;
show(typeof warr.ref() + " " + typeof wfn.ref() + " " + typeof wh.ref());
collectgarbage();
show((warr.ref() == null) + " " + (wfn.ref() == null) + " " + (wh.ref() == null));

// reachable cycles are kept
::rooted <- {};
::rooted.self <- ::rooted;
collectgarbage();
show(::rooted.self == ::rooted);

// resurrectunreachable reports cycles without freeing them
local x = [];
x.append(x);
x = null;
local found = resurrectunreachable();
show(typeof found + " " + (found.len() >= 1));
found = null;
show(collectgarbage() >= 1);
show(resurrectunreachable());

// many short-lived objects
local total = 0;
for (local i = 0; i < 10000; i++) {
  local tmp = {v = i, arr = [i]};
  total += tmp.arr[0];
}
show(total);
