// Cases where the published 3.0.4 interpreter crashes, reads outside its memory or gives a
// plainly wrong result: this implementation's own sound answers.
dofile("lib_cases.inc");

// regexp: an empty pattern (3.0.4 crashes) and a trailing backslash (3.0.4 reads past the
// pattern) are refused; '.' and the negated classes never match past the text's end (3.0.4
// matches its terminating zero byte and reports an end past the text); bytes from 0x80 are
// literal characters (double-byte text); a pattern whose work explodes stops with an error
// (3.0.4 runs on for minutes); a group no match reached reads 0, 0 (3.0.4 keeps a position in
// a text searched before).
// Sizes below 0 are refused (3.0.4 crashes); a level below 0 has no stack information (3.0.4
// reads a frame past the stack's top).
run(["array(-1)", "[1].resize(-1)", "blob().resize(-1)", "getstackinfos(-1)", "getstackinfos(-100)"]);
// A thread running a native function (3.0.4 crashes when it is made).
run(["typeof newthread(print)", "newthread(print).getstatus()"]);

R <- regexp("(q)|(a)*(x)");
run([
  "regexp(``)", @"regexp(`\\`)", @"regexp(`a\\`)", "regexp(`a.`).search(`a`)", "regexp(`a[^b]`).search(`a`)",
  @"regexp(`a\\W`).search(`a`)", "regexp(`.*`).match(``)", "regexp(`\\xe0`).search(`a\\xe0`)",
  "regexp(`[\\x81-\\x9f]`).match(`\\x88`)", "regexp(`[a-\\xe0]`)", "regexp(`[\\xe0-a]`).match(`\\xf0`)",
  @"regexp(`(\\b*)+`).search(`b`)", "R.capture(`aax`)", "R.capture(`q`)",
]);
