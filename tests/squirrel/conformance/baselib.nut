// The base library: global functions and version values.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

show(typeof _version_ + " " + _versionnumber_ + " " + _charsize_ + " " + _intsize_ + " " + _floatsize_);
show(_version_.slice(0, 11));

local arr = array(3);
show(arr.len() + " " + (arr[0] == null));
local filled = array(2, "x");
show(filled[0] + filled[1]);
show(array(0).len());

assert(true);
assert(1);
err(function() { assert(null); });
err(function() { assert(0); });

show(type(null) + " " + type(1) + " " + type("") + " " + type({}) + " " + type(print));
class T { function _typeof() { return "custom"; } }
show(typeof T() + " " + type(T()));

local code = compilestring("return \"compiled \" + vargv[0]", "buffer");
show(code("ok"));
local noargs = compilestring("x <- 5");
noargs();
show(x);
err(function() { compilestring("local = 1"); });

local root = getroottable();
show(root.x + " " + (root == ::getroottable()));
local other = {print = print, marker = "other root"};
local previous = setroottable(other);
::print(::marker + "\n");
setroottable(previous);
show(::x);

local consts = getconsttable();
consts.RUNTIME_CONST <- 99;
show(compilestring("return RUNTIME_CONST")());
local oldconsts = setconsttable({});
show(getconsttable().len());
setconsttable(oldconsts);

function where2() { local a = "localval"; local info = getstackinfos(1); return info.func + " " + info.locals.a; }
show(where2());
show(getstackinfos(1000) == null);

// collectgarbage and resurrectunreachable return counts and arrays
show(typeof collectgarbage() + " " + (resurrectunreachable() == null));

// seterrorhandler: a thread with its own handler reports an uncaught error
local th = newthread(function() {
  seterrorhandler(function(e) { ::print("handler got: " + e + "\n"); });
  throw "boom";
});
err(function() { th.call(); });

enabledebuginfo(true);
function whoami() { return callee(); }
show(whoami() == whoami);
show(typeof newthread(whoami) + " " + typeof suspend);
print(1); print(2.5); print(true); print("\n");

// setdebughook: calls, lines and returns reach the hook
local events = [];
function hook(type, src, line, name) { events.append(type.tochar() + line + name); }
function add(a, b) {
  return a + b;
}
setdebughook(hook);
local sum = add(1, 2);
setdebughook(null);
foreach (e in events) print(e + " ");
print("\n");
