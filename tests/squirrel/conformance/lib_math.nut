// The math library with edge arguments. rand() is the run-time library's generator: its numbers
// and RAND_MAX are the platform's, so only their properties are printed here.
dofile("lib_cases.inc");

function draws(n) {
  local a = [];
  for (local i = 0; i < n; ++i) a.append(rand());
  return a;
}
// Whether seed s gives the same numbers twice, and whether they lie in 0..RAND_MAX.
function repeats(s) {
  srand(s);
  local a = draws(20);
  srand(s);
  local b = draws(20);
  foreach (i, x in a) if (x != b[i] || x < 0 || x > RAND_MAX) return false;
  return true;
}
run([
  "repeats(1)", "repeats(0)", "repeats(-1)", "repeats(1.9)", "typeof rand()", "typeof RAND_MAX", "RAND_MAX >= 32767",
  "srand(5)", "srand(`1`)", "srand()", "rand(1)", "PI",
  "abs(-5)", "abs(5)", "abs(-2.7)", "abs(-2147483647 - 1)", "abs(`1`)", "abs()",
  "fabs(-2.5)", "fabs(-3)", "sqrt(16)", "sqrt(2)", "sqrt(-1) != sqrt(-1)", "sin(0)", "cos(0)", "tan(0)",
  "asin(1)", "acos(1)", "atan(1)", "atan2(1, 1)", "atan2(0, -1)", "atan2(1)", "log(1)", "log(0) < -1e30", "log10(1000)",
  "exp(0)", "exp(1)", "pow(2, 10)", "pow(2, 0.5)", "pow(-8, 1.0 / 3) != pow(-8, 1.0 / 3)", "pow(0, 0)", "pow(2)",
  "floor(2.7)", "floor(-2.5)", "floor(3)", "ceil(2.1)", "ceil(-2.5)", "sin(`0`)", "sqrt(1, 2)",
]);
