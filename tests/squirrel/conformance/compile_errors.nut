// Compile errors from compilestring are catchable; each gives a message.
local sources = [
  "local x = ",
  "x = (1 + 2",
  "function f( { }",
  "local 5 = 3",
  "break",
  "continue",
  "a b",
  "\"unterminated",
  "local s = 'ab'",
  "/* never closed",
  "1 = 2",
  "local t = {a = 1 b}",
  "class { }",
  "enum E { A = x }",
  "const C = foo",
  "x++ ++",
  "0x",
  "delete x.",
  "local a; a <- 1",
  "return 1 +",
];
foreach (src in sources) {
  try {
    compilestring(src);
    print("compiled: " + src + "\n");
  } catch (e) {
    print("error: " + e + "\n");
  }
}
local f = compilestring("return 6 * 7", "snippet");
print(f() + "\n");
local deep = "";
for (local i = 0; i < 300; i++) deep += "(";
try { compilestring("return " + deep); } catch (e) { print("deep: " + e + "\n"); }
