// Cases where the published 3.0.4 interpreter crashes, reads outside its memory or gives a
// plainly wrong result: this implementation's own sound answers.
dofile("lib_cases.inc");

// regexp: an empty pattern (3.0.4 crashes) and a trailing backslash (3.0.4 reads past the
// pattern) are refused; '.' and the negated classes never match past the text's end (3.0.4
// matches its terminating zero byte and reports an end past the text); bytes from 0x80 are
// literal characters (double-byte text); a repetition of what matches nothing, repeated,
// answers at once (3.0.4 runs on for some 40 seconds to the same answer); a group no match
// reached reads 0, 0 (3.0.4 keeps a position in a text searched before); a pattern of
// millions of items or groups nested 100,000 deep is refused as it compiles (3.0.4 overflows
// its C stack).
// Sizes below 0 are refused (3.0.4 crashes); a level below 0 has no stack information (3.0.4
// reads a frame past the stack's top); a string slice may not start before the string (3.0.4
// reads the bytes before it).
run(["array(-1)", "[1].resize(-1)", "blob().resize(-1)", "getstackinfos(-1)", "getstackinfos(-100)",
     "newthread(@() 1).getstackinfos(-1)", "`hello`.slice(-6)", "`abc`.slice(-4, 1)"]);
// A sort whose comparator takes items out of the array is refused (3.0.4 goes on over the
// released items).
SHRUNK <- [3, 1, 2];
run(["SHRUNK.sort(function(a, b) { SHRUNK.pop(); return a <=> b; })", "SHRUNK"]);
// map, apply, filter and reduce stop where a callback shortened the array (3.0.4 reads the
// released items past its end).
SHRINKING <- [1, 2, 3, 4];
run([
  "SHRINKING.map(function(x) { SHRINKING.pop(); return x; })", "SHRINKING", "SHRINKING.extend([3, 4])",
  "SHRINKING.apply(function(x) { SHRINKING.pop(); return x * 2; })", "SHRINKING", "SHRINKING.extend([3, 4])",
  "SHRINKING.filter(function(i, x) { SHRINKING.clear(); return true; })", "SHRINKING.extend([1, 2, 3, 4])",
  "SHRINKING.reduce(function(a, b) { SHRINKING.pop(); return a + b; })", "SHRINKING",
]);
// readblob of a negative size reads nothing (3.0.4 corrupts its heap or reads a file into a
// buffer too small for it); file methods refuse a
// blob (3.0.4 closes it as if it were a file) and constructors an instance of another class
// (3.0.4 gives a regexp a blob's insides, then crashes); a blob or regexp whose constructor
// never ran cannot be cloned or matched (3.0.4 crashes).
class Hollow extends blob { constructor() {} }
class NoRegexp extends regexp { constructor() {} }
run(["blob(4).readblob(-3)", "file.close.call(blob(1))", "blob.constructor.call(regexp(`a`), 5)",
     "clone Hollow()", "NoRegexp().match(`a`)", "NoRegexp().subexpcount()", "file(`lib_kept_crashes.nut`, `rb`).readblob(-1)"]);
// A compiled closure with a damaged byte is refused or runs soundly (3.0.4 crashes on some).
function damaged() {
  local name = "lib_sound_edges.tmp";
  writeclosuretofile(name, function() { local t = {sum = 1 + 2}; foreach (k, v in t) return k + "=" + v; });
  local data = file(name, "rb");
  local bytes = data.readblob(data.len());
  data.close();
  local refused = 0;
  for (local i = 4; i < bytes.len(); i += 3) {
    local copy = clone bytes;
    copy[i] = copy[i] ^ 0x5A;
    local out = file(name, "wb");
    out.writeblob(copy);
    out.close();
    try { loadfile(name)(); } catch (e) { refused++; }
  }
  remove(name);
  return refused > 0;
}
run(["damaged()"]);
// A thread running a native function (3.0.4 crashes when it is made).
run(["typeof newthread(print)", "newthread(print).getstatus()"]);

R <- regexp("(q)|(a)*(x)");
run([
  "regexp(``)", @"regexp(`\\`)", @"regexp(`a\\`)", "regexp(`a.`).search(`a`)", "regexp(`a[^b]`).search(`a`)",
  @"regexp(`a\\W`).search(`a`)", "regexp(`.*`).match(``)", "regexp(`\\xe0`).search(`a\\xe0`)",
  "regexp(`[\\x81-\\x9f]`).match(`\\x88`)", "regexp(`[a-\\xe0]`)", "regexp(`[\\xe0-a]`).match(`\\xf0`)",
  @"regexp(`(\\b*)+`).search(`b`)", "R.capture(`aax`)", "R.capture(`q`)",
]);
function rep(s, n) { local r = ""; while (n > 0) { if (n & 1) r += s; s += s; n = n >> 1; } return r; }
run(["regexp(rep(`a`, 2000000))", "regexp(rep(`(?:`, 100000) + `a` + rep(`)`, 100000))"]);
