// Kept on purpose: a calling frame is reported at the line of its call (3.0.4 says 7 here, not 6).
function where() { return getstackinfos(2).line; }
local v1 = 1;
local v2 = 2;
local v3 = 3;
local line = where();
print(line + "\n");
