// A string byte read as a number is signed, as a C char: Shift-JIS lead bytes are below zero.
local s = "\x83\x41\xe0\x7f\x80\xff";
local read = "";
for (local i = 0; i < s.len(); i++) read += s[i] + " ";
print(read + "\n");
local walked = "";
foreach (i, b in s) walked += i + ":" + b + " ";
print(walked + "\n");
local leads = 0;
foreach (b in "\x93\xfa\x96\x7b") if (b < 0) leads++;
print(leads + "\n");
// character literals are signed bytes too, so a byte compares equal to its literal
print('\xe0' + " " + '\x7f' + " " + (s[2] == '\xe0') + " " + (s[0] == 0x83) + "\n");
// the usual test for a double-byte lead: the byte as unsigned
local text = "a\x82\xa0" + "b", chars = 0;
for (local i = 0; i < text.len(); i++) {
  local b = text[i] & 0xff;
  if ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) i++;
  chars++;
}
print(chars + "\n");
