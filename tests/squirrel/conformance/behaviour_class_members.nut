// A class's _newmember receives each member's attribute table; metamethods are kept apart from
// the ordinary members, so 'in', rawin and iteration do not see them, yet they still work.
function show(x) { print(x + "\n"); }
function err(f) { try { show(f()); } catch (e) { print("error: " + e + "\n"); } }

class Logged {
  function _newmember(key, value, attrs, isstatic) {
    ::print(key + " attrs " + (attrs == null ? "none" : attrs.note) + " static " + isstatic + "\n");
    this.rawnewmember(key, value, attrs, isstatic);
  }
}
class Child extends Logged {
  </ note = "first" /> a = 1;
  b = 2;
  </ note = "third" /> static c = 3;
  </ note = "fourth" /> function d() { return "d"; }
}
show(Child.getattributes("a").note + " " + (Child.getattributes("b") == null) + " " + Child.getattributes("d").note);
Child.newmember("e", 5, { note = "fifth" });
show(Child().a + " " + Child.c + " " + Child().d() + " " + Child.getattributes("e").note);

class M {
  function _add(o) { return "added " + o; }
  function _tostring() { return "an M"; }
  function plain() { return "plain"; }
}
show(("_add" in M) + " " + M.rawin("_tostring") + " " + ("plain" in M) + " " + M.rawin("plain"));
local m = M();
show(("_tostring" in m) + " " + m.rawin("_add") + " " + ("plain" in m));
show((m + 1) + ", " + m + ", " + m.plain());
err(@() m._tostring);
local names = "";
foreach (k, v in M) names += k + " ";
show(names);
err(@() M._add);
class Sub extends M { function _tostring() { return "a Sub"; } }
show(Sub() + " " + (Sub() + 2) + " " + ("_tostring" in Sub));
