// getstackinfos(level): level 0 is getstackinfos itself, 1 the function that called it, 2 that
// function's caller, and a level past the outermost call gives null.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function names(t) {
  local keys = [];
  foreach (k, v in t) keys.append(k);
  keys.sort();
  local s = "";
  foreach (k in keys) s += k + " ";
  return s;
}

function probe(a, b) {
  local sum = a + b;
  local own = getstackinfos(0);
  local caller = getstackinfos(1);
  local outer = getstackinfos(2);
  show(own.func + " " + own.src + " " + own.line + " [" + names(own.locals) + "]");
  show(caller.func + " " + caller.src + " " + caller.line + " [" + names(caller.locals) + "] " + caller.locals.sum);
  show(outer.func + " " + outer.src + " " + outer.line);
  show(getstackinfos(3).func + " " + getstackinfos(3).line);
  show(getstackinfos(4));
}

function wrapper() {
  local w = "in wrapper";
  local r = probe(1, 2);
  return r;
}
local tail = wrapper(); tail = null;  // a call that ends its line reads as its own line
show(getstackinfos(1).func + " " + getstackinfos(1).line);
