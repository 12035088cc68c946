// A class takes members through '<-' (new fields only before its first instance) and through
// rawset, never through '='; statics are read-only. An instance iterates only through _nexti.
function try_(what, f) {
  try { local r = f(); print(what + ": " + (r == null ? "null" : r) + "\n"); } catch (e) { print(what + ": error: " + e + "\n"); }
}
class Sprite {
  x = 1;
  static layers = 3;
  function draw() { return "draw"; }
  function _newmember(key, value, attrs, isstatic) {
    ::print("_newmember " + key + "\n");
    this.rawnewmember(key, value, attrs, isstatic);
  }
}
class Blank {
  static _add = 5;  // a metamethod's name on a value that is no function is a plain member
  function relayer() { layers = 4; }
}
try_("= on a field", @() Sprite.x = 2);
try_("= on a method", @() Sprite.draw = @() "other");
try_("= on a static", @() Sprite.layers = 4);
try_("++ on a static", @() Sprite.layers++);
try_("<- on a field", @() Sprite.x <- 5);
try_("<- of a new field", @() Sprite.y <- 6);
try_("rawset of a field", @() Sprite.rawset("x", 7));
try_("fields now", @() Sprite.x + " " + Sprite.y);
local s = Sprite();
try_("= after an instance", @() Sprite.x = 8);
try_("<- of a field after an instance", @() Sprite.x <- 9);
try_("<- of a new field after an instance", @() Sprite.z <- 9);
try_("rawset of a field after an instance", @() Sprite.rawset("x", 10));
try_("rawset of a new field after an instance", @() Sprite.rawset("w", 10));
try_("fields after", @() Sprite.x + " " + ("w" in Sprite));
try_("<- of a method after an instance", function() { Sprite.hide <- @() "hide"; return "added"; });
try_("rawset of a method after an instance", @() Sprite.rawset("show", @() "show"));
try_("methods", @() s.hide() + " " + s.show());
try_("a static through 'this'", @() Blank.relayer());
try_("a plain member named _add", @() Blank._add + " " + ("_add" in Blank));

class Bag {
  items = null;
  constructor() { items = ["a", "b"]; }
}
class Walked extends Bag {
  function _nexti(prev) { return prev == null ? "items" : null; }
}
class Lying extends Bag {
  function _nexti(prev) { return prev == null ? "nothing" : null; }
}
try_("foreach over an instance", function() { foreach (k, v in Bag()) print(k); return "walked"; });
try_("foreach with _nexti", function() { local r = ""; foreach (k, v in Walked()) r += k + "=" + v.len(); return r; });
try_("foreach with a wrong _nexti", function() { foreach (k, v in Lying()) print(k); });
