// The cases of tools/sq-regex-table.sh: ordinary regexp searches over texts of a given size,
// and a few pathological ones. Runs under our sq runner and under 3.0.4 alike.
//
//   sq sq-regex-table.nut list          the names of the ordinary cases, one a line
//   sq sq-regex-table.nut slow          the names of the pathological cases
//   sq sq-regex-table.nut NAME SIZE     runs one case: "NAME|SIZE|result|CPU seconds"
//
// A result is "null", the match's "begin-end" and each capture's, or "error: ...".

// The texts, SIZE bytes long. None holds what the patterns that search them for nothing look
// for (a digit, ':', ',', ';', 'x', a capital, "ing", a '.').
function words(n) {
  local w = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"], s = "", i = 0;
  while (s.len() < n) s += w[i++ % w.len()] + " ";
  return s.slice(0, n);
}
// Words, then what a search finds at the end.
function wordsThen(n, tail) { return words(n - tail.len()) + tail; }
function logLines(n) {
  local s = "", i = 0;
  while (s.len() < n) { s += format("2011-05-%02d 12:%02d:%02d [info] scene %d loaded\n", i % 28 + 1, i % 60, i * 7 % 60, i); i++; }
  return s.slice(0, n);
}
function run(c, n) {
  local s = "";
  while (s.len() < n) s += s.len() ? s : c;
  return s.slice(0, n);
}

// name: [pattern, text maker]; the name says the pattern and the text.
cases <- [
  // Separators searched for where there is none: each place walks the rest of the text.
  ["sep .*: words", ".*:", words],
  ["sep [a-z ]*[0-9] words", "[a-z ]*[0-9]", words],
  ["sep [^,]*, words", "[^,]*,", words],
  ["sep \\s*; words", "\\s*;", words],
  ["sep (.*),(.*) words", "(.*),(.*)", words],
  ["sep [a-z ]+\\. words", "[a-z ]+\\.", words],
  // ... and where it is at the end.
  ["sep .*: words:", ".*:", @(n) wordsThen(n, ": 7")],
  ["sep [^:]*:(.*) words:", "[^:]*:(.*)", @(n) wordsThen(n, ": 7")],
  ["sep [a-z ]*[0-9] words7", "[a-z ]*[0-9]", @(n) wordsThen(n, " 7")],
  // .*x and the like.
  [".*x words", ".*x", words],
  [".+x words", ".+x", words],
  [".*error log", ".*error", logLines],
  ["^.*error log", "^.*error", logLines],
  // Classes.
  ["[A-Z][a-z]+ words", "[A-Z][a-z]+", words],
  ["[a-z]+ing words", "[a-z]+ing", words],
  ["\\w+: words", "\\w+:", words],
  ["\\d+\\.\\d+ log", "\\d+\\.\\d+", logLines],
  ["[^a-z]+x words", "[^a-z]+x", words],
  // Captures.
  ["(\\w+)=(\\w+) words", "(\\w+)=(\\w+)", words],
  ["^(\\w+) (\\w+) words", "^(\\w+) (\\w+)", words],
  ["log line", "(\\d+)-(\\d+)-(\\d+) (\\d+):(\\d+):(\\d+) \\[(\\w+)\\] (.*)", logLines],
  ["\\[error\\] (.*) log+error", "\\[error\\] (.*)", @(n) logLines(n - 19) + "[error] disk full\n"],
  ["(\\w+) (\\d+) loaded log", "(\\w+) (\\d+) loaded$", logLines],
  ["(a|b)*c a", "(a|b)*c", @(n) run("a", n)],
  // Runs of one character, longer than a repetition takes (65,536).
  ["a*$ a", "a*$", @(n) run("a", n)],
  ["a+b a", "a+b", @(n) run("a", n)],
  ["(a*) a", "(a*)", @(n) run("a", n)],
];
// Work that grows faster than the square of the text.
slow <- [
  ["a+(a+b) a", "a+(a+b)", @(n) run("a", n)],
  [".*(.*x) words", ".*(.*x)", words],
  [".+(.+(.+x)) words", ".+(.+(.+x))", words],
];

function range(b, e) { return b + "-" + e; }

function runCase(c, n) {
  local text = c[2](n), r = regexp(c[1]), result;
  local t = clock();
  try {
    local caps = r.capture(text);
    if (caps == null) {
      result = "null";
    } else {
      result = "";
      foreach (i, m in caps) result += (i ? " " : "") + range(m.begin, m.end);
    }
  } catch (e) {
    result = "error: " + e;
  }
  return result + "|" + format("%.2f", clock() - t);
}

if (vargv.len() == 1 && (vargv[0] == "list" || vargv[0] == "slow")) {
  foreach (c in vargv[0] == "list" ? cases : slow) print(c[0] + "\n");
} else if (vargv.len() == 2) {
  local all = clone cases, found = false;
  all.extend(slow);
  foreach (c in all) {
    if (c[0] != vargv[0]) continue;
    print(c[0] + "|" + vargv[1] + "|" + runCase(c, vargv[1].tointeger()) + "\n");
    found = true;
  }
  if (!found) print("no case " + vargv[0] + "\n");
} else {
  print("usage: sq sq-regex-table.nut list | slow | NAME SIZE\n");
}
