// A name declared again in a class. A field stays a field whatever comes over it (a method, a
// static, a metamethod's or the constructor's name), in the class body, through inheritance or by
// newmember and rawnewmember: the new value only becomes its default, and instances made before
// keep what they hold. A method or static gives way to a field. A method or static function of a
// derived class is a copy of its own that knows the base; a field's function and a metamethod are
// kept as given.
function try_(what, f) {
  try { local r = f(); print(what + ": " + (r == null ? "null" : r) + "\n"); } catch (e) { print(what + ": error: " + e + "\n"); }
}
// The member's type on the class and on a new instance, and whether the instance takes a value.
function describe(c, name) {
  local i = c(), s = typeof c[name] + " " + typeof i[name];
  try { i[name] = "set"; s += " assignable"; } catch (e) { s += " fixed"; }
  return s;
}

class FieldMethod { x = 1; function x() { return "m"; } }
class FieldStatic { x = 1; static x = 5; }
class MethodField { function x() { return "m"; } x = 1; }
class StaticField { static x = 5; x = 1; }
class StaticFieldStatic { static x = 1; x = 2; static x = 3; }
class MethodFieldMethod { function x() { return 1; } x = 2; function x() { return 3; } }
class Base { x = null; name = "base"; function m() { return "m"; } static s = 1; }
class MethodOverBaseField extends Base { function x() { return "default click of " + name; } }
class StaticOverBaseField extends Base { static x = 4; }
class FieldOverBaseMethod extends Base { m = 5; s = 6; }
foreach (row in [
  ["field, then method", FieldMethod, "x"],
  ["field, then static", FieldStatic, "x"],
  ["method, then field", MethodField, "x"],
  ["static, then field", StaticField, "x"],
  ["static, field, static", StaticFieldStatic, "x"],
  ["method, field, method", MethodFieldMethod, "x"],
  ["method over a base's field", MethodOverBaseField, "x"],
  ["static over a base's field", StaticOverBaseField, "x"],
  ["field over a base's method", FieldOverBaseMethod, "m"],
  ["field over a base's static", FieldOverBaseMethod, "s"],
]) try_(row[0], @() describe(row[1], row[2]));
try_("the base keeps its field", @() describe(Base, "x"));
try_("defaults", @() FieldStatic().x + " " + StaticFieldStatic().x + " " + StaticField.x + " " + StaticOverBaseField().x);

local button = MethodOverBaseField();
try_("default handler", @() button.x());
try_("own handler", function() {
  button.x = function() { return "custom click of " + name; };
  return button.x() + ", another: " + MethodOverBaseField().x();
});

// newmember and rawnewmember over a field, the class having instances or not
class Fresh { x = 1; }
try_("static over a field", @() (Fresh.newmember("x", 5, { note = "on the field" }, true), describe(Fresh, "x")));
try_("its attributes", @() Fresh.getattributes("x").note);
class Used { x = 1; y = 2; function m() { return "m"; } }
local before = Used();
try_("rawnewmember static", @() (Used.rawnewmember("x", 9, null, true), before.x + " " + Used.x + " " + Used().x));
try_("newmember method", @() (Used.newmember("y", @() "fn"), before.y + " " + Used().y()));
try_("<- of a method", @() (Used.x <- @() "slot", typeof Used.x + " " + before.x));
try_("an older instance assigns", @() (before.x = 3, before.y = 4, before.x + " " + before.y));
try_("a field value", @() Used.newmember("x", 10));
try_("a field value over a method", @() Used.rawnewmember("m", 10));

// metamethod and constructor names over a field, and the other way round
class GetField { _get = 1; function _get(k) { return "from _get " + k; } }
try_("_get over a field", @() typeof GetField()._get + " " + GetField().nothing);
class GetMethod { function _get(k) { return "from _get " + k; } }
GetMethod.newmember("_get", 5);
try_("a field over _get", @() GetMethod()._get + " " + GetMethod().nothing);
class CtorField { }
CtorField.newmember("constructor", 1);
CtorField.newmember("constructor", function() { ::print("never called\n"); });
try_("constructor over a field", @() typeof CtorField().constructor);
class Ctor { constructor() { ::print("Ctor's constructor\n"); } }
Ctor.newmember("constructor", 3);
Ctor.newmember("constructor", function() { ::print("never called\n"); });
try_("a field over the constructor", @() typeof Ctor().constructor);
class CtorDerived extends Ctor { constructor() { ::print("never called\n"); } }
try_("derived", @() typeof CtorDerived().constructor);

// 'base' in what a class holds
class Left { function f() { return "left"; } }
class Right { function f() { return "right"; } }
local f = function() { return base == null ? "no base" : base.f(); };
class L1 extends Left { }
L1.newmember("k", f);
class R1 extends Right { }
R1.newmember("k", L1.k);
class Alone { }
Alone.newmember("k", f);
try_("a method's base", @() L1().k() + " " + R1().k() + " " + f() + " " + (L1.k == f) + " " + (Alone.k == f));
class L2 extends Left { static s = null; }
L2.newmember("s", f, null, true);
try_("a static's base", @() L2.s());
class L3 extends Left { k = null; }
L3.newmember("k", f);
class L4 extends Left { k = null; function k() { return base == null ? "no base" : base.f(); } }
try_("a field's function", @() L3().k() + " " + L4().k() + " " + (L3.k == f));
class L5 extends Left { function _get(k) { return base == null ? "no base" : base.f(); } }
try_("a metamethod", @() L5().missing);
