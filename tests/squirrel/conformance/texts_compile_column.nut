// A compile error points just after the offending token, here the name "count".
print("never printed\n");
local total = 12345 count;
