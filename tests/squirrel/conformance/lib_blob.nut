// The blob class and the stream methods blobs share with files, with edge arguments.
dofile("lib_cases.inc");

// Bytes of a blob from its start, whatever its read/write position.
function bytes(b) {
  local s = [];
  foreach (x in b) s.append(x);
  return s;
}
// resize() sets the room a blob has: the length stays until the room is cut below it.
R <- blob(3);
R[0] = 7;
run([
  "R.resize(8)", "R.len()", "R.tell()", "R.eos()", "R[3]", "R.seek(5)", "R.resize(2)", "R.len()", "bytes(R)",
  "R.seek(0, 'e')", "R.tell()", "R.writen(0x0201, 's')", "R.len()", "bytes(R)", "R.resize(2)", "R.tell()", "R.resize(6)",
  "R.len()", "R.writen(9, 'b')", "bytes(R)", "R.resize(`2`)", "R.resize()", "blob(3).resize(0)",
]);
// Construction, indexing and iteration: a float index counts by its integer part.
B <- blob(4);
run([
  "typeof B", "B.len()", "B.tell()", "bytes(blob())", "blob(2.9).len()", "blob(-1)", "blob(`1`)", "blob(1, 2).len()",
  "B[0] = 65", "B[1.9] = 300", "B[3] = -1", "bytes(B)", "B[1]", "B[1.5]", "B[4]", "B[-1]", "B[4] = 1", "B[-1] = 1",
  "B[0] = `x`", "B[`a`] = 1", "B[null]", "B[true] = 1", "B.nosuchmember", "B.tostring()", "B.getclass()", "`len` in B", "0 in B", "bytes(clone B)", "(clone B).tell()",
]);
// readn and writen of every kind; a failed read or unknown kind is an error.
S <- blob();
run([
  "S.writen(0x01020304, 'i')", "S.writen(-2, 's')", "S.writen(65535, 'w')", "S.writen(-1, 'c')", "S.writen(255, 'b')",
  "S.writen(1.5, 'f')", "S.writen(2.25, 'd')", "S.writen(-7, 'l')", "S.writen(2.9, 'i')", "S.writen(3, 'f')",
  "S.writen(70000, 's')", "S.writen(300, 'c')", "S.writen(1, 'z')", "S.writen(`1`, 'i')", "S.writen(1)", "S.len()",
  "S.seek(0)", "S.readn('i')", "S.readn('s')", "S.readn('w')", "S.readn('c')", "S.readn('b')", "S.readn('f')",
  "S.readn('d')", "S.readn('l')", "S.readn('i')", "S.readn('f')", "S.readn('s')", "S.readn('c')", "S.eos()",
  "S.readn('b')", "S.readn('z')", "S.seek(-1, 'e')", "S.readn('s')", "S.tell()",
]);
// seek gives 0, or -1 (the position unchanged) when the place is outside the blob.
K <- blob(4);
run([
  "K.seek(2)", "K.tell()", "K.seek(4)", "K.eos()", "K.seek(5)", "K.seek(-1)", "K.tell()", "K.seek(-4, 'e')", "K.tell()",
  "K.seek(-5, 'e')", "K.seek(1, 'e')", "K.seek(2, 'c')", "K.tell()", "K.seek(1, 'c')", "K.seek(-3, 'c')", "K.tell()",
  "K.seek(0, 'x')", "K.seek(1.5)", "K.seek()", "K.tell(1)", "K.flush()", "K.eos()",
]);
// readblob reads up to what is left; nothing left (or a size of 0 or less) is an error.
RB <- blob(6);
run([
  "RB.seek(4)", "RB.readblob(10).len()", "RB.readblob(1).len()", "RB.seek(0)", "RB.readblob(0)",
  "RB.readblob(2).len()", "RB.tell()", "RB.readblob(2147483647).len()", "RB.writeblob(blob(3))", "RB.len()",
  "RB.writeblob(5)", "RB.writeblob(regexp(`a`))", "blob().writeblob(blob())",
]);
// swap2 and swap4 swap the whole 2- and 4-byte groups; the global functions swap numbers.
SW <- blob(5);
foreach (i, x in [1, 2, 3, 4, 5]) SW[i] = x;
run([
  "SW.swap2()", "bytes(SW)", "SW.swap4()", "bytes(SW)", "blob(1).swap4()", "SW.swap2(1)",
  "castf2i(1.0)", "castf2i(-2)", "casti2f(0x40490fdb)", "casti2f(1.5)", "swap2(0x1234)", "swap2(0x12345678)",
  "swap4(0x12345678)", "swap4(-1)", "swapfloat(swapfloat(2.5))", "castf2i(`1`)", "swap4()",
]);
// Methods called on something that is not a blob.
run([
  "blob.len.call(regexp(`a`))", "blob.resize.call(regexp(`a`), 1)", "blob(1).len.call(5)",
]);
// stream is the base class of blob and file; a stream, or a blob whose constructor never ran,
// has no insides to work on.
class Hollow extends blob { constructor() {} }
class Three extends blob { constructor() { base.constructor(3); } }
H <- Hollow();
run([
  "typeof stream()", "stream().len()", "stream().readn('b')", "stream.len.call(blob(3))", "stream.len.call(regexp(`a`))",
  "blob.len.call(stream())", "H.len()", "H.resize(1)", "H.swap2()", "H[0]", "H[0] = 1", "typeof H", "Three().len()",
  "typeof Three()", "Three() instanceof blob", "Three() instanceof stream",
]);
