// A _get or _set that throws null says "no such member": the lookup fails as a missing index
// does, with the same error text, and the error report shows that text.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

class Dynamic {
  store = null;
  constructor() { store = {known = 42}; }
  function _get(idx) {
    if (idx in store) return store[idx];
    throw null;
  }
  function _set(idx, val) {
    if (idx in store) return store[idx] = val;
    throw null;
  }
}
local d = Dynamic();
show(d.known);
d.known = 7;
show(d.known);
err(@() d.nosuch);
err(function() { d.nosuch = 1; });
err(@() d[3]);

// a table's delegate with _get
local t = {};
t.setdelegate({ _get = function(idx) { if (idx == "virtual") return "v"; throw null; } });
show(t.virtual);
err(@() t.missing);

// another error inside _get stays that error
class Broken { function _get(idx) { throw "broken " + idx; } }
err(@() Broken().what);

// uncaught: the report names the missing index, never "[null]"
function lookup(obj) { return obj.nosuch; }
print("before\n");
lookup(d);
print("not reached\n");
