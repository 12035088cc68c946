// An instance's _get is asked about a missing member before the methods every instance has;
// a runaway chain of nested metamethod or native calls ends in "Native stack overflow", which
// a script catches like any error.
function show(x) { print(x + "\n"); }
function err(f) { try { show(f()); } catch (e) { print("error: " + e + "\n"); } }

class Dyn {
  field = "field";
  function method() { return "method"; }
  function _get(key) {
    if (key == "tostring" || key == "extra") return "_get " + key;
    throw null;
  }
}
local d = Dyn();
show(d.tostring);
show(d.extra);
show(d.field + " " + d.method());
show(typeof d.getclass + " " + (d.getclass() == Dyn));
err(@() d.nothing);
class Plain {}
show(typeof Plain().tostring);

// runaway chains
class DeepGet { function _get(key) { return this[key + "x"]; } }
err(@() DeepGet().a);
depth <- 0;
class Counting { function _get(key) { ::depth++; return this[key]; } }
err(@() Counting().a);
show(depth > 90 && depth <= 100);
local reports = 0;
seterrorhandler(function(e) { reports++; });  // call() reports at every level the error leaves
function viaCall(n) { return viaCall.call(this, n + 1); }
err(@() viaCall(0));
show(reports);
class Text { function _tostring() { return "<" + this + ">"; } }
err(@() "" + Text());

// fifty levels are fine, and the interpreter goes on working after an overflow
class Count {
  n = 0;
  constructor(x) { n = x; }
  function _get(key) { return n > 0 ? ::Count(n - 1)[key] : "bottom"; }
}
err(@() Count(50).anything);
err(@() DeepGet().b);
show("still running");
