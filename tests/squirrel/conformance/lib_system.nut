// The system library with edge arguments.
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

NAME <- "lib_system_test.tmp";
OTHER <- "lib_system_test2.tmp";
local f = file(NAME, "w");
f.close();
// date(time, format): the slots of that time, in UTC with 'u' (any other format is local time).
run([
  "date(0, 'u')", "date(86400 * 365 + 3661, 'u')", "date(1.9, 'u').sec", "typeof date().year", "typeof date(0).hour",
  "date(`0`)", "date(0, `u`)", "date(0, 'u', 1)", "typeof time()", "time(1)", "typeof clock()", "clock(1, 2) >= 0",
  "getenv(`LIB_SYSTEM_SURELY_UNSET`)", "typeof getenv(`PATH`)", "getenv()", "getenv(5)",
  "system(`exit 3`) != 0", "system()", "rename(NAME, OTHER)", "rename(NAME, OTHER)", "remove(OTHER)", "remove(OTHER)",
  "remove()", "rename(NAME)",
]);
