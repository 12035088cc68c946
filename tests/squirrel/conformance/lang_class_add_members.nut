// Members added to a class once it has an instance: newmember and rawnewmember take methods and
// statics, a _newmember is asked first whatever the class's state, and an instance of a derived
// class fixes the fields of its bases too.
function try_(what, f) {
  try { local r = f(); print(what + ": " + (r == null ? "null" : r) + "\n"); } catch (e) { print(what + ": error: " + e + "\n"); }
}
class Logged {
  function _newmember(key, value, attrs, isstatic) {
    ::print("_newmember " + key + " " + typeof value + " " + (attrs == null ? "-" : attrs) + " " + isstatic + "\n");
  }
}
Logged();
try_("newmember of a field", @() Logged.newmember("x", 1));
try_("newmember of a method", @() Logged.newmember("f", @() 1, "at"));
try_("newmember of a static", @() Logged.newmember("s", 1, null, true));
try_("rawnewmember of a field", @() Logged.rawnewmember("x", 1));
try_("rawnewmember of a method", @() Logged.rawnewmember("g", @() "g"));
try_("rawnewmember of a static", @() Logged.rawnewmember("s", 5, "at", true));
try_("added", @() Logged().g() + " " + Logged.s + " " + Logged.getattributes("s") + " " + ("x" in Logged));

class Passing {
  function _newmember(key, value, attrs, isstatic) {
    ::print("passing " + key + "\n");
    this.rawnewmember(key, value, attrs, isstatic);
  }
}
local old = Passing();
try_("passed field", @() Passing.newmember("x", 1));
try_("passed method", @() Passing.newmember("f", @() "f"));
try_("passed static", @() Passing.newmember("s", 2, null, true));
try_("an older instance", @() old.f() + " " + old.s);

class Plain { x = 1; static s = 2; }
Plain();
try_("field", @() Plain.newmember("y", 1));
try_("existing field", @() Plain.newmember("x", 3));
try_("static", @() Plain.newmember("t", 4, null, true));
try_("existing static", @() Plain.newmember("s", 5, null, true));
try_("<- of a static", function() { Plain.s <- 6; });
try_("rawset of a static", @() Plain.rawset("s", 7));
try_("statics", @() Plain.t + " " + Plain.s);

class Base { x = 1; }
class Derived extends Base {}
class Leaf extends Derived {}
try_("a base before any instance", function() { Base.early <- 1; return Base.early; });
Leaf();
try_("a base after an instance of a derived class", function() { Base.y <- 2; });
try_("the middle class", function() { Derived.y <- 2; });
try_("rawset in a base", function() { Base.rawset("x", 5); return Base.x; });
try_("a method in a base", function() { Base.m <- @() "m"; return Leaf().m(); });
class Late extends Base { z = 3; }
try_("a class derived later", function() { Late.w <- 4; return Late.w; });
