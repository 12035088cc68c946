// The base library's global functions with edge arguments.
// Each case is an expression (` stands for a double quote); run() prints what it gives.
function repr(x) {
  switch (typeof x) {
    case "string": {
      local s = "`";
      foreach (c in x) {
        c = c & 0xFF;
        s += c < 32 || c >= 127 || c == '`' || c == '\\' ? format("\\x%02x", c) : c.tochar();
      }
      return s + "`";
    }
    case "array": {
      local s = "[";
      foreach (i, v in x) s += (i ? ", " : "") + repr(v);
      return s + "]";
    }
    case "table": {
      local keys = [];
      foreach (k, v in x) keys.append(k);
      keys.sort();
      local s = "{";
      foreach (i, k in keys) s += (i ? ", " : "") + k + "=" + repr(x[k]);
      return s + "}";
    }
    case "float": return "float " + x;
    default: return x + "";
  }
}
function run(cases) {
  foreach (src in cases) {
    local code = "";
    foreach (c in src) code += (c == '`' ? '"' : c).tochar();
    local r;
    try {
      r = repr(compilestring("return " + code)());
    } catch (e) {
      r = "error: " + e;
    }
    print(src + " -> " + r + "\n");
  }
}

function handler(e) {}
run([
  "array(3)", "array(2, 7)", "array(1.9, 0)", "array(0)", "array(-1)", "array(`3`)", "array()", "array(1, 2, 3)",
  "type(null)", "type(1)", "type(1.5)", "type(true)", "type(``)", "type({})", "type([])", "type(print)", "type(handler)",
  "type(blob())", "type(newthread(handler))", "type(handler.weakref())", "type()",
  "assert(1)", "assert(``)", "assert(0)", "assert(0.0)", "assert(false)", "assert(null)", "assert()",
  "compilestring(`return 1 + 2`)()", "compilestring(`return`, `named`).getinfos().src", "compilestring(`x = `)",
  "compilestring(5)", "compilestring(``, 5)", "compilestring(``)()",
  "callee().getinfos().name", "dummy()", "dummy(1, 2)", "getstackinfos(1).func", "getstackinfos(99)", "getstackinfos(-1)",
  "getstackinfos(`1`)", "seterrorhandler(5)", "seterrorhandler(handler)", "seterrorhandler()", "setdebughook(`x`)",
  "setdebughook(null)", "typeof getroottable()", "typeof getconsttable()", "collectgarbage() >= 0", "print()",
  "print(1, 2)", "error()", "_version_", "_versionnumber_", "_charsize_", "_intsize_", "_floatsize_",
  "`escape` in getroottable()",
]);
