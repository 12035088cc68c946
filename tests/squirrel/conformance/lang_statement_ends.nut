// Where a statement must end: after a statement on the line of an if's closing brace, a do
// body and a try body that are not blocks, and around line breaks inside expressions.
local sources = [
  "if (1) { } local x = 1",
  "if (1) x <- 1; else { } y <- 2",
  "if (1) { } else { } y <- 2",
  "if (1) { }\nelse { }\ny <- 2",
  "if (1) y <- 1 else y <- 2",
  "do x <- 1; while (0)",
  "do x <- 1 while (0)",
  "do x <- 1\nwhile (0)",
  "do { } while (0) y <- 1",
  "do { } while (0); y <- 1",
  "try x <- 1; catch (e) { }",
  "try x <- 1\ncatch (e) { }",
  "local t = {} t.a <- 1",
  "while (0) { } y <- 1",
  "foreach (v in []) { } y <- 1",
  "local f = function() { } f()",
  "x <- 1 y <- 2",
  "x <- 1 /* a comment\n over two lines */ y <- 2",
  "class A { a = 1; b = 2 }",
  "class A { a = 1, b = 2 }",
  "local t = { a = 1\n[2] = 3 }",
  "local t = { a = 1,\n[2] = 3 }",
  "local a = [1\n[2]]",
  "return (@(a) a * 2)\n(21)",
  "switch (1) { case 1: y <- 1 case 2: }",
];
foreach (src in sources) {
  local shown = src;
  foreach (from, to in {["\n"] = "\\n"}) {
    local at;
    while ((at = shown.find(from)) != null) shown = shown.slice(0, at) + to + shown.slice(at + 1);
  }
  try {
    local r = compilestring(src)();
    print(shown + " -> compiles" + (r == null ? "" : ", " + r) + "\n");
  } catch (e) {
    print(shown + " -> " + e + "\n");
  }
}
