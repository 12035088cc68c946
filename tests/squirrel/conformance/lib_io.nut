// The io library: the file class and the stream methods on files, with edge arguments.
dofile("lib_cases.inc");

NAME <- "lib_io_test.tmp";
F <- file(NAME, "wb+");
// file(path, mode) takes exactly both; a mode the C library refuses cannot open the file.
run([
  "typeof F", "F.len()", "F.tell()", "F.eos()", "file(NAME)", "file(NAME, `zz`)", "file(NAME, `x`)", "file(NAME, ``)",
  "file(NAME, `rb`, 1)", "file(5, `r`)", "file(NAME, 5)", "file(`lib_io_no_such_dir/none.txt`, `r`)",
]);
// The stream methods behave as on blobs.
run([
  "F.writen(0x41424344, 'i')", "F.writen(-2, 's')", "F.writen(2.5, 'f')", "F.writen(1, 'z')", "F.len()", "F.tell()",
  "F.seek(0)", "F.readn('i')", "F.readn('s')", "F.readn('f')", "F.eos() != null", "F.readn('b')", "F.seek(-4, 'e')",
  "F.readn('f')", "F.seek(0, 'x')", "F.seek(1, 'c')", "F.tell()", "F.seek(0)", "F.readblob(0)",
  "F.readblob(3).len()", "F.readblob(100).len()", "F.readblob(1)", "F.writeblob(blob(2))", "F.len()", "F.flush()",
  "F.writeblob(5)", "F.readn(`i`)",
]);
F.close();
// A closed file refuses every method but close; methods called on other objects refuse too.
run([
  "F.close()", "F.len()", "F.tell()", "F.readn('i')", "F.writen(1, 'i')", "F.seek(0)", "F.eos()", "F.flush()",
  "file.len.call(blob(1))", "file.len.call(5)",
]);
RO <- file(NAME, "rb");
// Writing a number to a file open for reading only drops it; writing a blob reports it.
run(["RO.len()", "RO.readn('b')", "RO.writen(1, 'b')", "RO.tell()", "RO.writeblob(blob(1))", "RO.readn('b')", "RO.close()"]);
// Closing a standard stream leaves it open; closing a file never opened does nothing.
class NoFile extends file { constructor() {} }
run(["NoFile().close()", "NoFile().len()", "typeof NoFile()"]);
run(["stdout.close()", "stdout.writen('\\n', 'b')"]);
remove(NAME);
// writeclosuretofile gives the closure back; loadfile and dofile read it again. Default values
// are not written: read back, they are null.
function answer(x = 41) { return x + 1; }
function plain() { return 42; }
function withouter() { local x = 1; return @() x; }
run([
  "writeclosuretofile(NAME, answer) == answer", "loadfile(NAME)()", "loadfile(NAME)(1)", "writeclosuretofile(NAME, plain) == plain",
  "dofile(NAME)", "writeclosuretofile(NAME, 5)", "writeclosuretofile(NAME, print)", "writeclosuretofile(NAME, withouter())",
  "loadfile(`lib_io_missing.nut`)", "dofile(`lib_io_missing.nut`)", "loadfile()", "loadfile(NAME, 1)",
  "typeof stdout", "typeof stderr", "typeof stdin", "stdout.len.call(F)",
]);
remove(NAME);
// Source files: a UTF-8 mark and a first line starting "#!" are skipped; a UCS-2 text marked
// FE FF is read a unit a character, keeping each unit's low byte.
function source(bytes) {
  local f = file(NAME, "wb");
  foreach (b in bytes) f.writen(b, 'b');
  f.close();
  return NAME;
}
run([
  "dofile(source([0xEF, 0xBB, 0xBF, 'r', 'e', 't', 'u', 'r', 'n', ' ', '7']))",
  "dofile(source(['#', '!', 'x', '\\n', 'r', 'e', 't', 'u', 'r', 'n', ' ', '8']))",
  "dofile(source([0xFE, 0xFF, 0, 'r', 0, 'e', 0, 't', 0, 'u', 0, 'r', 0, 'n', 0, ' ', 0, '`', 0x30, 0x42, 0, 'x', 0, '`']))",
  "dofile(source([0xFE, 0xFF, 0, '1']))", "dofile(source([0xFE, 0xFF]))", "dofile(source([0xFE]))",
]);
remove(NAME);
