// A chunk's 'return f()' (the script's own, a compilestring's) is an ordinary call: the chunk's
// frame and its locals stay on the stack while f runs. A function's 'return f()' is a tail call
// that leaves the caller's frame.
function frames() {
  local s = "";
  for (local i = 1; getstackinfos(i) != null; i++) {
    local info = getstackinfos(i);
    s += info.func;
    if ("chunkvar" in info.locals) s += "(chunkvar " + info.locals.chunkvar + ")";
    s += " ";
  }
  return s;
}
function viaTail() { return frames(); }
print(viaTail() + "\n");
print(compilestring("local chunkvar = 1; return frames();")() + "\n");
print(compilestring("local chunkvar = 2; if (chunkvar) return frames(); return 0;")() + "\n");
print(compilestring("function inner() { return frames(); } local chunkvar = 3; return inner();")() + "\n");
function boom(a) { throw "boom " + a; }
local chunkvar = 4;
return boom(chunkvar);
