// regexp over texts of some kilobytes: searches whose pattern starts with a repetition walk
// the rest of the text from each place, so their work grows with the square of the text, and
// they answer; a repetition takes at most 65,536 items, so runs longer than that are searched
// as 3.0 searches them. (tools/sq-regex-table.sh compares such searches up to 64 KB.)
dofile("lib_cases.inc");

// n bytes of lower-case words, holding no digit, no punctuation and no 'x'.
function words(n) {
  local w = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"], s = "", i = 0;
  while (s.len() < n) s += w[i++ % w.len()] + " ";
  return s.slice(0, n);
}
function logLines(n) {
  local s = "", i = 0;
  while (s.len() < n) { s += format("2011-05-%02d 12:%02d:%02d [info] scene %d loaded\n", i % 28 + 1, i % 60, i * 7 % 60, i); i++; }
  return s.slice(0, n);
}
function rep(s, n) { local r = ""; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }
W <- words(5000);
L <- logLines(5000);
A <- rep("a", 66000);

// A separator or a class searched for where there is none.
run([
  @"regexp(`.*:`).search(W)", @"regexp(`[a-z ]*[0-9]`).search(W)", @"regexp(`[^,]*,`).search(W)",
  @"regexp(`(.*),(.*)`).capture(W)", @"regexp(`.*x`).search(W)", @"regexp(`.+x`).search(W)",
  @"regexp(`[a-z ]+\\.`).search(W)", @"regexp(`(a|b)*c`).search(rep(`a`, 4000))",
]);
// ... and where it comes at the end.
run([
  @"regexp(`.*:`).search(W + `: 7`)", @"regexp(`[^:]*:(.*)`).capture(W + `: 7`)",
  @"regexp(`[a-z ]*[0-9]`).search(W + `7`)", @"regexp(`.*x`).search(W + `x`)",
]);
// Log lines.
run([
  @"regexp(`(\\d+)-(\\d+)-(\\d+) (\\d+):(\\d+):(\\d+) \\[(\\w+)\\] (.*)`).capture(L)",
  @"regexp(`\\[error\\] (.*)`).capture(L + `[error] disk full`)", @"regexp(`.*error`).search(L)",
  @"regexp(`(\\w+) (\\d+) loaded$`).search(L)", @"regexp(`\\d+\\.\\d+`).search(L)",
]);
// Runs longer than a repetition takes.
run([
  @"regexp(`a*$`).search(A)", @"regexp(`(a*)`).capture(A)", @"regexp(`a*`).match(A)",
  @"regexp(`a*b`).search(A + `b`)", @"regexp(`^a+$`).match(A)",
]);
