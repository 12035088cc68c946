// A foreach's iterator ("@ITERATOR@") is among the locals of error reports and getstackinfos,
// from the loop's first step on, only when the loop walks a local as it stands (the local, an
// assignment to it, a prefix ++ of it). Over any other expression the iterator is left out; when
// the loop's body is a bare 'local' statement, the last name it declares is left out instead.
// Over an instance, the key its _nexti gives is the key and the iterator before _get reads it.
function run(f) { try { newthread(f).call(); } catch (e) {} }
function names() {
  local a = [];
  foreach (k, v in getstackinfos(2).locals) a.append(k);
  a.sort();
  local s = "";
  foreach (n in a) s += n + " ";
  print(s + "\n");
}
Rows <- ["ab", "c!"];
class Grid {
  cells = null;
  constructor() { cells = [1]; }
  function scan() { foreach (c in this) {} }
  function scanCells() { foreach (c in cells) throw "bad cell"; }
}
function shown(x) { return x == null ? "null" : x; }
class Pages {
  function _nexti(prev) {
    local l = ::getstackinfos(2).locals;
    ::print("_nexti(" + ::shown(prev) + ") sees " + ::shown(l.k) + " " + ::shown(l["@ITERATOR@"]) + "\n");
    return prev == null ? "a" : prev == "a" ? "b" : null;
  }
  function _get(key) {
    local l = ::getstackinfos(2).locals;
    ::print("_get(" + key + ") sees " + l.k + " " + ::shown(l["@ITERATOR@"]) + "\n");
    return key == "b" ? key.nope : key + "!";
  }
}

run(function() { local rows = ["x"]; foreach (r in rows) throw "local"; });
run(function() { foreach (r in ["x"]) throw "literal"; });
run(function() { foreach (r in Rows) { foreach (i, ch in r) if (ch == '!') throw "global"; } });
run(function() { local rows = Rows; foreach (r in rows) foreach (i, ch in r.slice(0)) if (ch == '!') throw "nested"; });
run(function() { local list; foreach (v in list = [1]) throw "assigned"; });
run(function() { foreach (v in [1]) local a = 1, b = v.nope; });
run(function() { local n = 5; foreach (v in n) {} });
run(function() { foreach (v in 5) {} });
run(function() { Grid().scan(); });
run(function() { Grid().scanCells(); });
run(function() { local pages = Pages(); foreach (k, v in pages) ::print("body " + k + " " + v + "\n"); });

local list = [1];
foreach (v in list) names();
foreach (v in [1]) names();
foreach (v in (list)) { local w = v; names(); }
foreach (v in list.slice(0)) { local w = v; names(); }
