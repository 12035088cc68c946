// Kept on purpose: a calling frame is reported at the line of its call (3.0.4 says 7 here, not 6).
function where() { return getstackinfos(2).line; }
local v1 = 1;
local v2 = 2;
local v3 = 3;
local line = where();
print(line + "\n");
// The debug hook names lines by the same lookup: a call at the line of the function's first
// statement (3.0.4 names the line of the opening brace for some functions: 12 here, not 13),
// a generator's yield and its resume at the line of the yield (3.0.4 names the next line for
// both yields here: 22 and 24, not 21 and 23).
function hooked() {
  local p = 1, q = 2, r = 3;
  if (p) {
    q = 4;
  }
  return r;
}
function gen() {
  local x = 1;
  yield x;
  x = 2;
  yield x;
  return 3;
}
local heard = "";
setdebughook(function(type, src, line, name) { if (name != null) heard += " " + type.tochar() + name + line; });
hooked();
foreach (v in gen()) {}
setdebughook(null);
print("hooked:" + heard + "\n");
