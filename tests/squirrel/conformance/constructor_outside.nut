// A class's constructor can be defined outside the class body like any other method.
function show(x) { print(x + "\n"); }

class Toggle {
  bool = null;
}
function Toggle::constructor(startstate) {
  bool = startstate;
}
function Toggle::flip() {
  bool = !bool;
  return this;
}
show(Toggle(true).bool);
show(Toggle(false).flip().bool);

class Base {
  name = null;
  constructor(n) { name = "base " + n; }
}
class Derived extends Base {
  extra = null;
}
function Derived::constructor(n, e) {
  base.constructor(n);
  extra = e;
}
local d = Derived("x", 5);
show(d.name + " " + d.extra);
show(Derived.rawin("constructor"));

// the constructor may be replaced until the class has an instance
class Counter { count = 0; }
Counter.constructor <- function() { count = 1; };
show(Counter().count);
