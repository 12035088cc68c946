// The math library with edge arguments; rand() is the run-time library's generator, seeded 1.
dofile("lib_cases.inc");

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
