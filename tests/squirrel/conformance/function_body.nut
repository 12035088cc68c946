// A function declaration takes any statement as its body.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer

function max(x, y) return x > y ? x : y;
show(max(3, 5) + " " + max(9, 2));

function greet(name)
  print("hello " + name + "\n");
greet("squirrel");

function sign(x) if (x < 0) return -1; else if (x > 0) return 1; else return 0;
show(sign(-4) + " " + sign(0) + " " + sign(7));

function nothing() ;
show(nothing());

local sum = function(a) foreach (v in a) total += v;
total <- 0;
sum([1, 2, 3]);
show(total);

class Box {
  value = 2;
  function twice() return value * 2;
}
show(Box().twice());
function Box::thrice() return value * 3;
show(Box().thrice());

function describe(x) switch (typeof x) {
  case "integer": return "int";
  default: return "other";
}
show(describe(1) + " " + describe("a"));
