// Classes: fields, methods, static members, constructors, inheritance, base, attributes.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

class Animal </ kind = "creature" /> {
  name = null;
  legs = 4;
  static count = [0];  // statics are read-only: a shared array counts
  </ doc = "the sound" />
  sound = "...";
  constructor(n) {
    name = n;
    Animal.count[0]++;
  }
  function speak() { return name + " says " + sound; }
  function getLegs() { return legs; }
}
class Bird extends Animal {
  sound = "tweet";
  constructor(n) {
    base.constructor(n);
    legs = 2;
  }
  function speak() { return "bird " + base.speak(); }
}
local a = Animal("cat");
local b = Bird("robin");
show(a.speak());
show(b.speak());
show(a.getLegs() + " " + b.getLegs());
show(Animal.count[0] + " " + a.count[0]);
show(b instanceof Bird);
show(b instanceof Animal);
show(a instanceof Bird);
show(b.getclass() == Bird);
show(typeof Animal + " " + typeof a);
show(Animal.getattributes(null).kind);
show(Animal.getattributes("sound").doc);
show(Animal.getattributes("legs"));
Animal.setattributes("legs", {unit = "count"});
show(Animal.getattributes("legs").unit);

// fields are per instance, defaults come from the class
local a2 = Animal("dog");
a2.legs = 3;
show(a.legs + " " + a2.legs);
err(function() { a.newfield <- 1; });
err(function() { a.missing = 1; });
err(function() { return a.missing; });

// members can be added only before the first instance
class Open { x = 1; }
Open.y <- 2;
Open.method <- function() { return x + y; };
local o = Open();
show(o.method());
err(function() { Open.z <- 3; });
Open.later <- function() { return "methods can still be added"; };
show(o.later());

// constructors with defaults and with rest arguments
class Point {
  x = 0; y = 0;
  constructor(px = 10, py = 0) { x = px; y = py; }
}
class Spread {
  x = 0; y = 0;
  constructor(...) { x = vargv[0]; y = vargv.len() - 1; }
}
local p1 = Point(), p2 = Spread(1, 2, 3);
show(p1.x + " " + p1.y + " " + p2.x + " " + p2.y);
class NoCtor { v = "plain"; }
show(NoCtor().v);
err(function() { NoCtor(1); });

// class without constructor inherits the base constructor
class Child extends Point {}
show(Child(7).x);

// static values are shared and readable through instances
class Counter {
  static shared = [];
  function add(v) { shared.append(v); return shared.len(); }
}
Counter().add(1);
show(Counter().add(2));

// instance() creates without calling the constructor
local raw = Animal.instance();
show((raw.name == null) + " " + raw.legs);

// rawget / rawset / rawin on classes and instances
show(Animal.rawin("speak") + " " + a.rawin("legs") + " " + a.rawin("nope"));
show(a.rawget("sound"));
a.rawset("legs", 5);
show(a.legs);

// iterating a class and an instance
local names = [];
foreach (k, v in Point) names.append(k);
names.sort();
foreach (n in names) print(n + " ");
print("\n");
local fields = 0;
err(function() { foreach (k, v in p2) if (typeof v == "integer") fields++; });  // only through _nexti
show(fields);

// newmember and class-level members added by name
class Dyn {}
Dyn.newmember("f", 5);
Dyn.newmember("m", function() { return f * 2; });
show(Dyn().m());

// methods see 'this'; a method can be taken and called with another this
local speak = a.speak;
show(speak.call(b));

// nested class declaration targets
ns <- {};
class ns.Inner { function hi() { return "inner"; } }
show(ns.Inner().hi());
err(function() { class Bad extends 5 {} });
