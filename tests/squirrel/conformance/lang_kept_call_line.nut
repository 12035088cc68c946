// Kept on purpose: a calling frame is named at its statement's line (3.0.4 says 7 here, not 6).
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
// A call whose statement it ends, over several lines: here the line where its statement begins
// (3.0.4 says 38 here, the next statement's line, not 35).
function note(x) { return getstackinfos(2).line; }
local r = note(
  v1
  );
local after = r;
print(r + "\n");
// The parts of a statement that come after a statement nested in it are named at the line where
// they begin: a for's step, a do-while's condition and the value of a case after the first.
// 3.0.4 names the last statement before them, which has ended: 48, 52 and 57 here, not 46, 53
// and 58.
local lines = [];
function mark(x) { lines.append(getstackinfos(2).line); return x; }
for (local i = 0; i < 1; i = mark(i + 1)) {
  v1 = 1;
  v2 = 2;
}
do {
  v1 = 1;
  v2 = 2;
} while (mark(false));
switch (v1) {
  case 0:
    v2 = 2;
    break;
  case mark(1):
    v3 = 3;
}
foreach (l in lines) print(l + " ");
print("\n");
