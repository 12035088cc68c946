// The error report lists a foreach's index (named or "@INDEX@"), value and iterator as locals.
function scan(rows) {
  foreach (row in rows) {
    foreach (col, ch in row) {
      if (ch == '!') throw "bad cell";
    }
  }
}
scan(["ab", "c!"]);
