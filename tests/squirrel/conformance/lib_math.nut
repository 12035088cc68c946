// The math library with edge arguments; rand() is the run-time library's generator, seeded 1.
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

function draws(n) {
  local a = [];
  for (local i = 0; i < n; ++i) a.append(rand());
  return a;
}
run([
  "draws(5)", "srand(1)", "draws(3)", "srand(0)", "draws(3)", "srand(-1)", "draws(2)", "srand(1.9)", "draws(1)",
  "srand(`1`)", "srand()", "rand(1)", "RAND_MAX", "PI",
  "abs(-5)", "abs(5)", "abs(-2.7)", "abs(-2147483647 - 1)", "abs(`1`)", "abs()",
  "fabs(-2.5)", "fabs(-3)", "sqrt(16)", "sqrt(2)", "sqrt(-1) != sqrt(-1)", "sin(0)", "cos(0)", "tan(0)",
  "asin(1)", "acos(1)", "atan(1)", "atan2(1, 1)", "atan2(0, -1)", "atan2(1)", "log(1)", "log(0) < -1e30", "log10(1000)",
  "exp(0)", "exp(1)", "pow(2, 10)", "pow(2, 0.5)", "pow(-8, 1.0 / 3) != pow(-8, 1.0 / 3)", "pow(0, 0)", "pow(2)",
  "floor(2.7)", "floor(-2.5)", "floor(3)", "ceil(2.1)", "ceil(-2.5)", "sin(`0`)", "sqrt(1, 2)",
]);
