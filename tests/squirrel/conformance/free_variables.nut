// Free variables refer to the outer local itself: reading sees its current value and
// writing changes it for the enclosing function and for every closure sharing it.
function show(x) { print(x + "\n"); }

// closures made in one foreach share its value variable and see its value after the loop
function makeAll() {
  local fns = [];
  foreach (v in [1, 2, 3]) fns.append(function() { return v; });
  return fns;
}
local out = "";
foreach (f in makeAll()) out += f() + " ";
show(out);

// the same with a key and value, read while the function still runs
function readInside() {
  local fns = [];
  foreach (k, v in ["a", "b", "c"]) fns.append(@() k + v);
  local s = "";
  foreach (f in fns) s += f() + " ";
  return s;
}
show(readInside());

// a closure that writes an outer local changes it for the enclosing function
function counter() {
  local n = 0;
  local inc = function() { n = n + 1; };
  inc();
  inc();
  inc();
  return n;
}
show(counter());

// two closures share one variable, also after the function returned
function pair() {
  local value = "start";
  return {
    get = @() value,
    set = function(x) { value = x; }
  };
}
local p = pair();
show(p.get());
p.set("changed");
show(p.get());

// the enclosing function sees a change made before it reads again
function later() {
  local x = 1;
  local f = function() { x *= 10; };
  f();
  local a = x;
  f();
  return a + " " + x;
}
show(later());

// a nested closure reaches two levels out
function outer() {
  local depth = 0;
  local mid = function() {
    local inner = function() { depth += 5; };
    inner();
  };
  mid();
  return depth;
}
show(outer());
