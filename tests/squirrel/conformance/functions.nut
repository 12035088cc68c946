// Functions: parameters, defaults, rest arguments, free variables, 'this', bindenv, tail calls.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

function defaults(a, b = 2, c = "c") { return a + " " + b + " " + c; }
show(defaults(1));
show(defaults(1, 5));
show(defaults(1, 5, 6));
err(function() { defaults(); });
err(function() { defaults(1, 2, 3, 4); });
local offset = 100;
function defexpr(x = offset + 1) { return x; }
show(defexpr());

function rest(first, ...) {
  local s = first + ":";
  foreach (v in vargv) s += v;
  return s + ":" + vargv.len();
}
show(rest(1));
show(rest(1, 2, 3));
function onlyrest(...) { return vargv.len(); }
show(onlyrest() + " " + onlyrest(1, 2, 3, 4));

// closures capture outer locals by reference, shared between closures
function counterpair() {
  local n = 0;
  return {inc = function() { n++; return n; }, get = function() { return n; }};
}
local c1 = counterpair();
c1.inc(); c1.inc();
show(c1.get());
local c2 = counterpair();
show(c2.inc() + " " + c1.get());
local shared = 1;
local read = function() { return shared; };
shared = 5;
show(read());
local setter = function(v) { shared = v; };
setter(9);
show(shared);
local fns = [];
for (local i = 0; i < 3; i++) {
  local j = i;
  fns.append(function() { return j; });
}
show(fns[0]() + " " + fns[1]() + " " + fns[2]());
// a foreach value is one local for the whole loop: its closures see its last value
foreach (i, v in ["a", "b"]) fns[i] = @() v;
show(fns[0]() + fns[1]());
function nest() {
  local x = "x";
  return function() { return function() { return x + "!"; }; };
}
show(nest()()());

// 'this' and bindenv
local obj = {name = "obj", whoami = function() { return this.name; }};
show(obj.whoami());
local other = {name = "other"};
show(obj.whoami.call(other));
local bound = obj.whoami.bindenv(other);
show(bound());
obj.bound <- bound;
show(obj.bound());
name <- "root";
local free = obj.whoami;
show(free());
function envlookup() { return name; }
show(envlookup.call({name = "table env"}));
show(obj.whoami.acall([other]));
show(obj.whoami.pcall(other));

// calls through call/acall with arguments
function add3(a, b, c) { return a + b + c; }
show(add3.call(null, 1, 2, 3) + " " + add3.acall([null, 4, 5, 6]));

// tail calls do not grow the stack
function countdown(n) { if (n == 0) return "done"; return countdown(n - 1); }
show(countdown(1000000));
function ping(n) { if (n == 0) return "ping"; return pong(n - 1); }
function pong(n) { if (n == 0) return "pong"; return ping(n - 1); }
show(ping(300001));
// a tail call from a function that nothing else holds: the callee takes its frame
show(compilestring("return add3(1, 2, 3)")());

// recursion through a global and through a local
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
show(fib(20));

// functions are values
local ops = {add = @(a, b) a + b, mul = @(a, b) a * b};
show(ops.add(2, 3) + " " + ops.mul(2, 3));
function apply(f, x) { return f(x); }
show(apply(@(v) v + 1, 1));
local info = defaults.getinfos();
show(info.name + " " + info.parameters.len() + " " + info.defparams.len());
