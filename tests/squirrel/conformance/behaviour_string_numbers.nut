// string.tointeger() and tofloat() read the decimal number at the front of the string, so a
// number read from a text line keeps working with the line end or a unit after it; a string
// with no number at its front is an error.
function conv(f) { try { return f(); } catch (e) { return "error: " + e; } }
local cases = ["12", "12 ", "12\n", " 12", "\t-3 \n", "100px", "3.7.1", "0x10", "-7abc", "+5", "1e3",
               "1e", "2.5e-1x", ".5", "5.", "1.5e3", "2147483647",
               "007", "-", ".", "abc", "", " ", "px100", "e5", "inf", "nan"];
foreach (s in cases) {
  local shown = s.len() > 0 && s[s.len() - 1] == '\n' ? s.slice(0, s.len() - 1) + "<eol>" : s;
  print("[" + shown + "] " + conv(@() s.tointeger()) + " | " + conv(@() s.tofloat()) + "\n");
}
print(typeof "3.7".tointeger() + " " + typeof "3".tofloat() + "\n");
local line = "42\n";
print((line.tointeger() + 1) + "\n");
