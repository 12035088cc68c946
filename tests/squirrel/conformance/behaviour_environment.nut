// Names a function statement looks up in the environment (this, then the root table): inside a
// 'local function f' body, f is not the local being declared, and in 'function t::m()' the
// owner t is never a local.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

function f() { return "environment f"; }
local function f() { return "local f, calling " + f(); }
show(f());
local function g(n) { return n > 0 ? g(n - 1) : "done"; }
err(@() g(2));
::g <- function(n) { return "environment g " + n; };
show(g(2));
local loop = null;
loop = function(n) { return n > 0 ? loop(n - 1) : "captured local"; };
show(loop(3));

// function t::m(): t comes from the environment, even when a local t is in scope
t <- { name = "root t" };
local t = { name = "local t" };
function t::m() { return name; }
show(::t.m() + " " + ("m" in t));
local only = {};
err(function() { function only::m() {} });
show("m" in only);
local holder = { inner = { name = "inner" } };
local scope = function() { function inner::get() { return name; } };
scope.call(holder);
show(holder.inner.get());
