// Function and class statements name slots of the environment; a bound environment is 'this'
// for every call, a tail call included, and null once it is gone.
local draw = "the local";
function draw() { return "the slot"; }
print(draw + ", " + ::draw() + "\n");

local ns = { Inner = {} };
class ns.Sprite { function kind() { return "sprite"; } }
class ns.Inner.Label extends ns.Sprite { function kind() { return "label, a " + base.kind(); } }
print(ns.Inner.Label().kind() + "\n");
local failing = ["local L = 1; class L {}", "const K = 1; class K {}", "function f() { local L = 1; return function() { class L {} } }"];
foreach (src in failing) {
  try { compilestring(src); print("compiled\n"); } catch (e) { print(e + "\n"); }
}

function bound() {
  local env = { v = "bound env" };  // only this frame holds it
  local f = function() { return v; }.bindenv(env);
  return f();  // a tail call
}
print(bound() + "\n");
::holder <- { v = 1 };
local self = function() { return this; }.bindenv(::holder);
function peek() { local s = self(); return s == ::holder; }
print(peek() + " ");
::holder = null;
function scrub() { local a = 0, b = 0, c = 0, d = 0; }  // overwrites what peek's registers held
scrub();
function check() { return self() == null ? "null" : "not null"; }
print(check() + "\n");

// a byte that starts no token is a token of its own, refused where it stands
foreach (src in ["local a = $;", "x <- 1 $", "local a = \x01;"]) {
  try { compilestring(src); print("compiled\n"); } catch (e) { print(e + "\n"); }
}
