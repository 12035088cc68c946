// A container that copies from itself copies what it held before the copy. 3.0.4 grows a
// blob written into itself before it reads the bytes, so it copies freed memory: here the
// blob's own bytes go to the new place, as any other blob's would.
function bytes(b, from, to) {
  local s = b.len() + " :";
  for (local i = from; i < to && i < b.len(); i++) s += " " + b[i];
  return s;
}
function counting(n) {
  local b = blob(0);
  for (local i = 1; i <= n; i++) b.writen(i, 'c');
  return b;
}
dofile("lib_cases.inc");
// At its end: the blob doubles (3.0.4 prints bytes that change from run to run).
GROWN <- counting(40);
run(["GROWN.writeblob(GROWN)", "bytes(GROWN, 38, 44)", "GROWN.tell()"]);
// Over itself: the copy overlaps its source, with or without growing the blob.
INSIDE <- counting(10);
run(["INSIDE.seek(3)", "INSIDE.writeblob(INSIDE)", "bytes(INSIDE, 0, 13)"]);
BACK <- counting(10);
run(["BACK.seek(0)", "BACK.writeblob(BACK)", "bytes(BACK, 0, 10)", "BACK.tell()"]);
// An array extended by itself, a string added to itself.
ARR <- [1, 2, 3];
STR <- "ab";
run(["ARR.extend(ARR)", "ARR", "STR += STR", "STR + STR"]);
