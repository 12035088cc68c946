// A syntax error is reported with the source name, line and column, and nothing runs.
print("never printed\n");
local ok = 1;
local x = (1 + ;
