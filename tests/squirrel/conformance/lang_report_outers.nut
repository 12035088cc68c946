// A function's outer variables are listed first among its locals, in the order it took them,
// with the values they hold now, from the function's start: in error reports and getstackinfos.
function run(f) { try { newthread(f).call(); } catch (e) {} }
function locals(level) {
  local a = [];
  foreach (k, v in getstackinfos(level + 1).locals) if (k != "this") a.append(k + "=" + v);
  a.sort();
  local s = "";
  foreach (n in a) s += n + " ";
  return s;
}
function outer() {
  local a = 1, b = "two", c = 3;
  run(function() { throw "before using them"; return c + a; });
  run(function() { local q = 1; b = "changed"; if (q) throw "after"; return a + q; });
  run(function() { local inner = function() { throw "inner"; return b + a; }; return c + inner(); });
  run(function() { foreach (x in [a]) throw "in a loop"; });
  print((function() { local n = locals(1); return n + (a + c); })() + "\n");
  local g = (function() { yield locals(1); yield c; })();
  print(resume g + "\n");
}
outer();
