// Lexical structure: identifiers, literals, strings, comments and statement ends.
# a shell-style comment
/* a block
   comment */
local _a1 = 1, B_ = 2
local Foo = 3, foo = 4   // identifiers are case sensitive
print(_a1 + B_ + " " + Foo + " " + foo + "\n");
print(34 + " " + 0xFF00A120 + " " + 0x7fffffff + " " + 0753 + " " + 'a' + " " + '\n' + " " + '\'' + "\n");
print(1.52 + " " + 1.e2 + " " + 1.e-2 + " " + 2.5e3 + " " + 0.5 + "\n");
print("tab[\t] quote[\"] apos[\'] backslash[\\] hex[\x41\x62]\n");
local esc = "\a\b\n\r\v\f\0";
foreach (c in esc) print(c + " ");
print(esc.len() + "\n");
print(@"verbatim \n ""quoted""" + "\n");
print(@"two
lines" + "\n");
local x = 1; local y = 2
print(x + y
  + "\n")
local __LINE__ = "a plain name", constructor = "also one";  // neither is a keyword
print(__LINE__ + ", " + constructor + "\n");
print("zero[\0]byte".len() + "\n");
