// Every call the debug hook hears is paired with a return: a tail call is a call (and the frame
// it took over returns once for each call it stood for), an error leaving a function is a
// return, a generator is called and returns each time it runs. Errors inside the hook are
// dropped. Each line shows the events of one case, 'c' or 'r' and the function's name.
local events = "";
function hook(type, src, line, name) {
  if (name != "hook" && name != "run") events += " " + type.tochar() + (name == null ? "(anonymous)" : name);
}
function run(title, f) {
  events = "";
  setdebughook(hook);
  try { f(); } catch (e) events += " / caught " + e;
  setdebughook(null);
  print(title + ":" + events + "\n");
}
function leaf() { return 1; }
function viaTail() { return leaf(); }
function viaTwo() { local x = 1; return viaTail(); }
function boom() { throw "boom"; }
function mid() { boom(); return 2; }
function outer() { try { mid(); } catch (e) {} return 3; }
function tailBoom() { return boom(); }
function oneParam(a) { return a; }
function tailMisses() { return oneParam(); }
// Each frame here is a closure that only the frame itself holds: the tail call frees it.
function bound(n) { if (n > 0) return bound.bindenv(this)(n - 1); return leaf(); }
function boundMisses(n) { if (n > 0) return boundMisses.bindenv(this)(n - 1); return oneParam(); }
function mapThrows() { return [1, 2].map(function(x) { if (x == 2) throw "in map"; return x; }); }
function gen() { yield 1; yield 2; return 3; }
run("issue", function() { viaTail(); try { boom(); } catch (e) {} });
run("tail chain", viaTwo);
run("error caught above", outer);
run("tail call that throws", tailBoom);
run("tail call that cannot start", tailMisses);
run("tail calls of bound closures", @() bound(2));
run("bound closure's tail call that cannot start", @() boundMisses(2));
run("callback of a native", mapThrows);
run("generator", function() { local g = gen(); resume g; resume g; resume g; });
run("foreach over a generator", function() { foreach (v in gen()) leaf(); });
run("constructor", function() { class C { constructor() { leaf(); } } C(); });
// A thread gets the hook of the thread that made it; the error handler runs before the
// returns of the frames the error leaves.
run("thread", function() {
  ::seterrorhandler(function(e) { ::hook('h', "", 0, "handler"); });
  local t = ::newthread(mid);
  try { t.call(); } catch (e) {}
  ::seterrorhandler(null);
});
// A hook that throws: the code it watches runs on.
function throwing(type, src, line, name) { if (name == "leaf") throw "from the hook"; }
setdebughook(throwing);
print("throwing hook: " + viaTail() + "\n");
setdebughook(null);
// A line is heard once while the code stays on it, a call on it that returns included.
enabledebuginfo(true);
local code = compilestring("function f() {\n  return 1;\n}\nlocal x = f() + f();\nlocal y = x;\n", "lines");
enabledebuginfo(false);
local lines = "";
setdebughook(function(type, src, line, name) { lines += " " + type.tochar() + line; });
code();
setdebughook(null);
print("lines:" + lines + "\n");
// At the nesting limit: a function whose call the hook could not hear (the hook would have
// nested one level too deep) is not heard to return either.
local calls = 0, returns = 0;
class Deep { function _get(k) { return this[k + "x"]; } }
setdebughook(function(type, src, line, name) {
  if (name == "_get" && type == 'c') ++calls;
  if (name == "_get" && type == 'r') ++returns;
});
try { Deep().a; } catch (e) print("deep: " + e + "\n");
setdebughook(null);
print("deep: " + calls + " calls, " + returns + " returns\n");
