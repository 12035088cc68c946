// Statements: blocks, branches, loops, switch, locals, function and class declarations,
// constants, enumerations and exceptions.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer

// blocks and scope
local v = "outer";
{
  local v = "inner";
  show(v);
}
show(v);

// if / else
foreach (n in [0, 5, 10]) {
  if (n < 5) show("small");
  else if (n < 10) show("medium");
  else show("large");
}

// while, do-while, for with break and continue
local i = 0;
while (true) {
  i++;
  if (i % 2) continue;
  if (i > 6) break;
  print(i + " ");
}
print("\n");
local d = 10;
do d++ while (d < 3);
show(d);
for (local j = 0, k = 10; j < k; j += 3, k -= 1) print(j + ":" + k + " ");
print("\n");
local total = 0;
for (;;) { total++; if (total == 4) break; }
show(total);
for (local a = 0; a < 3; a++) {
  for (local b = 0; b < 3; b++) {
    if (b == 1) break;
    print(a + "" + b + " ");
  }
}
print("\n");

// foreach over arrays, tables, strings
foreach (idx, val in ["a", "b"]) print(idx + "=" + val + " ");
foreach (val in [7, 8]) print(val + " ");
print("\n");
local tsum = 0;
foreach (key, val in {x = 1, y = 2, z = 3}) tsum += val;
show(tsum);
foreach (i, c in "hi") print(i + ":" + c.tochar() + " ");
print("\n");
foreach (x in []) show("never");

// switch with any case expressions, fall-through and default
function classify(x) {
  local out = "";
  switch (x) {
    case 1: out += "one ";
    case 2: out += "one-or-two "; break;
    case "s" + "tr": out += "string "; break;
    case 2 * 5: out += "ten "; break;
    default: out += "other ";
  }
  return out;
}
foreach (x in [1, 2, "str", 10, 99]) print(classify(x));
print("\n");
switch (5) { case 1: show("no"); }
local sw = 0;
for (local q = 0; q < 3; q++) {
  switch (q) { case 1: continue; default: sw += q; }
}
show(sw);

// locals with several names
local l1, l2 = 2, l3 = l2 * 2;
show((l1 == null) + " " + l2 + " " + l3);

// function declarations
function plain() { return "plain"; }
ns <- {};
ns.inner <- {};
function ns::inner::deep() { return "deep"; }
function ns::top() { return "top"; }
show(plain() + " " + ns.inner.deep() + " " + ns.top());
local function loc(n) { return n * 24; }
show(loc(5));

// class declarations
class Base { function name() { return "base"; } }
class Derived extends Base { function name() { return "derived"; } }
holder <- {};
class holder.Member { function name() { return "member"; } }
show(Base().name() + " " + Derived().name() + " " + holder.Member().name());

// const and enum
const ANSWER = 42;
const NAME = "const";
const NEG = -1.5;
enum Color { red, green = 10, blue }
enum Mixed { a = "x", b = 2.5 }
show(ANSWER + " " + NAME + " " + NEG);
show(Color.red + " " + Color.green + " " + Color.blue + " " + Mixed.a + " " + Mixed.b);
show(getconsttable().ANSWER);
show(getconsttable().Color.blue);

// try / catch / throw with any value
try { throw "text"; } catch (e) { show("caught " + e); }
try { throw 42; } catch (e) { show(typeof e + " " + e); }
try { throw {code = 7}; } catch (e) { show(e.code); }
try { throw null; } catch (e) { show(e); }
function thrower() { throw "deep"; }
function middle() { thrower(); return "not reached"; }
try { middle(); } catch (e) { show(e); }
try {
  try { throw "inner"; } catch (e) { throw e + " rethrown"; }
} catch (e) {
  show(e);
}
local count = 0;
for (local n = 0; n < 5; n++) {
  try {
    if (n == 1) continue;
    if (n == 3) break;
    count += 10;
  } catch (e) {}
}
show(count);
function tryreturn() { try { return "from try"; } catch (e) {} return "after"; }
show(tryreturn());
try { local z = 1 / 0; } catch (e) { show(e); }
show("end");
