// Metamethods on class instances, and on tables through their delegates.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

class Vec {
  x = 0; y = 0;
  constructor(a, b) { x = a; y = b; }
  function _add(o) { return Vec(x + o.x, y + o.y); }
  function _sub(o) { return Vec(x - o.x, y - o.y); }
  function _mul(k) { return Vec(x * k, y * k); }
  function _div(k) { return Vec(x / k, y / k); }
  function _modulo(k) { return Vec(x % k, y % k); }
  function _unm() { return Vec(-x, -y); }
  function _tostring() { return "(" + x + "," + y + ")"; }
  function _typeof() { return "vec"; }
  function _cmp(o) { return (x + y) <=> (o.x + o.y); }
  function _call(original_this, a) { return "called with " + a; }
  function _cloned(original) { x = original.x * 100; }
}
local v = Vec(1, 2), w = Vec(3, 4);
show(v + w);
show(w - v);
show(v * 3);
show(w / 2);
show(w % 3);
show(-v);
show(typeof v);
show(type(v));
show(v < w);
show(w <= v);
show(v > w);
show(v <=> w);
show(v == Vec(1, 2));
show(v("arg"));
local c = clone v;
show(c.x + " " + c.y + " " + v.x);
show("vector " + v);

class Bag {
  store = null;
  constructor() { store = {}; }
  function _get(k) {
    if (k in store) return store[k];
    throw null;  // not found: a clean failure
  }
  function _set(k, val) { store[k] <- val; return val; }
  function _delslot(k) { local old = store[k]; delete store[k]; return old; }
  function _nexti(prev) {
    local keys = [];
    foreach (k, v in store) keys.append(k);
    keys.sort();
    if (prev == null) return keys.len() ? keys[0] : null;
    local i = keys.find(prev);
    return i + 1 < keys.len() ? keys[i + 1] : null;
  }
}
local bag = Bag();
bag.apple = 3;
bag.pear = 5;
show(bag.apple + bag.pear);
err(function() { return bag.banana; });
show(delete bag.pear);
bag.kiwi = 1;
foreach (k, val in bag) print(k + "=" + val + " ");
print("\n");

// tables: metamethods through the delegate
local proto = {
  _get = function(k) { return "default:" + k; },
  _set = function(k, val) { throw "read-only " + k; },
  _newslot = function(k, val) { ::print("newslot " + k + "\n"); },
  _add = function(o) { return "added"; },
  _tostring = function() { return "custom table"; },
  _typeof = function() { return "special"; },
  _call = function(t, a, b) { return a * b; },
  _cloned = function(orig) { ::print("cloned\n"); },
  _delslot = function(k) { ::print("delslot " + k + "\n"); },
  _cmp = function(o) { return 0; },
  _unm = function() { return "negated"; },
};
local tab = {real = 1}.setdelegate(proto);
show(tab.real);
show(tab.virtual);
err(function() { tab.other = 2; });
tab.made <- 3;
show(tab.rawin("made"));
show(tab + 1);
show(tab);
show(typeof tab);
show(tab(6, 7));
local tc = clone tab;
delete tab.real;
show(tab.rawin("real"));
show(-tab);
show(tab <= {});

// _inherited and _newmember on classes
class Tracked {
  function _inherited(attrs) { ::print("inherited by a class, attrs " + (attrs == null ? "none" : attrs.tag) + "\n"); }
}
class Sub extends Tracked </ tag = "T" /> {}
class Sub2 extends Tracked {}
class Members {
  static log = [];
  function _newmember(key, value, attrs, isstatic) {
    log.append(key);
    this.rawnewmember(key, value, attrs, isstatic);
  }
}
class Derived extends Members {
  a = 1;
  function b() { return 2; }
}
show(Members.log.len() + " " + Members.log[0] + " " + Members.log[1]);
show(Derived().a + Derived().b());
