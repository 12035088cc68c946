// Limits and hostile input: overflow edges, deep recursion, huge allocations.
function err(f) { try { local r = f(); print("result " + r + "\n"); } catch (e) { print("error: " + e + "\n"); } }
local MIN = -2147483647 - 1;
err(@() 5 / 0);
err(@() 5.0 / 0 > 1000000);
err(@() (1e20).tointeger());
err(@() (-1e20).tointeger());
err(@() (3.9).tointeger());
err(@() (-3.9).tointeger());
err(@() 2147483647 + 1);
err(@() MIN * -1);
local t = {};
t.self <- t;
err(@() t.self.self.self == t);
local s = "ab";
for (local i = 0; i < 16; i++) s += s;
err(@() s.len());
err(@() s.slice(5, 2));
err(@() "abc".slice(-2));
err(@() "abc".slice(1, 10));
err(@() "12abc".tointeger());
err(@() " 12".tointeger());
err(@() "-12".tointeger() + "0x10".len());
err(@() (1 << 31) >> 31);
err(@() (1 << 31) >>> 31);
print("done\n");
