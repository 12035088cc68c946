// A thread woken up after suspend() goes on as after any call: the values its code holds in
// registers past the call (parts of an expression, an array being built) stay as they are when
// it next calls a metamethod or when the debug hook hears it return.
class V {
  v = 0;
  constructor(x) { v = x; }
  function _add(o) { return V(v + o.v); }
  function _tostring() { return "V" + v; }
}
function sum(a) { local p = V(1), q = V(2); local x = ::suspend("s"); return "sum " + x + (p + q); }
function items(a) { local p = V(1), q = V(2); local x = ::suspend("s"); local r = [x, "k", p + q]; return r[0] + r[1] + r[2]; }
local getter = { _get = function(k) { return "get " + k; } };
function delegated(a) { local o = {}; o.setdelegate(getter); local x = ::suspend("s"); local r = [x, o.key, "m"]; return r[0] + r[1] + r[2]; }
function plain(a) { local x = ::suspend("s"); return "plain " + x; }
function twice(a) { local x = ::suspend("s1"); local y = ::suspend("s2"); return "twice " + x + y; }
function wake(name, f) {
  local t = ::newthread(f);
  local first = t.call(1), r;
  try {
    r = t.wakeup("X");
    if (t.getstatus() == "suspended") r = t.wakeup("Y");
  } catch (e) r = "error " + e;
  ::print(name + ": " + first + " -> " + r + "\n");
}
seterrorhandler(function(e) {});
wake("metamethod", sum);
wake("array", items);
wake("_get", delegated);
local heard = 0;
setdebughook(function(type, src, line, name) { if (type == 'r') heard++; });
wake("hooked", plain);
wake("hooked twice", twice);
setdebughook(null);
print("returns heard: " + heard + "\n");
