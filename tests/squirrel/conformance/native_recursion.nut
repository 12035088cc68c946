// Recursion that passes through native code on every round (metamethods, call, acall, pcall,
// sort comparators, _tostring) ends in a "Native stack overflow" error a script can catch, and
// the interpreter goes on working afterwards. Generators run in the interpreter loop: resuming
// them 100,000 deep is no deeper than so many calls.
function err(name, f) {
  try { f(); print(name + ": no error\n"); } catch (e) { print(name + ": " + e + "\n"); }
}

function chain(n) { if (n > 0) yield resume chain(n - 1); else yield 0; }
err("generators", @() resume chain(100000));
err("shallow generators", @() print((resume chain(20)) + "\n"));

class DeepGet { function _get(idx) { return this[idx + "x"]; } }
err("_get", @() DeepGet().a);
class DeepSet { function _set(idx, val) { this[idx + "x"] = val; } }
err("_set", function() { DeepSet().a = 1; });
class DeepAdd { function _add(o) { return this + o; } }
err("_add", @() DeepAdd() + 1);
class DeepCall { function _call(env, n) { return this(n + 1); } }
err("_call", @() DeepCall()(0));
local mixed = {};
mixed.setdelegate({ _get = function(idx) { return this * 2; }, _mul = function(o) { return this.more; } });
err("_get into _mul", @() mixed.start);

// call() and acall() report the error to the error handler at every level they leave
local reports = 0;
seterrorhandler(function(e) { reports++; });
function viaCall(n) { return viaCall.call(this, n + 1); }
err("call", @() viaCall(0));
print("reports " + reports + "\n");
function viaAcall(n) { return viaAcall.acall([this, n + 1]); }
err("acall", @() viaAcall(0));
print("reports " + reports + "\n");
function viaPcall(n) { return viaPcall.pcall(this, n + 1); }
err("pcall", @() viaPcall(0));
print("reports " + reports + "\n");

function cmp(a, b) { [2, 1].sort(cmp); return a <=> b; }
err("sort", @() [2, 1].sort(cmp));

class Text { function _tostring() { return "<" + this + ">"; } }
err("_tostring", @() "" + Text());

// a class whose constructor is the class itself (not called)
class Self {}
Self.constructor <- Self;
err("class constructing itself", @() Self());

// still working: a moderate recursion through metamethods succeeds
class Count {
  n = 0;
  constructor(x) { n = x; }
  function _get(idx) { return n > 0 ? ::Count(n - 1)[idx] : "bottom"; }
}
err("fifty levels", @() print(Count(50).anything + "\n"));
