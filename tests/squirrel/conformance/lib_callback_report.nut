// An error in the callback of a library function (a sort comparator, map, filter ...) is
// reported where it leaves that function: the report starts at the script that called it.
local data = [2, 1];
local cmp = function(a, b) { local inner = a; throw "bad order"; };
data.sort(cmp);
print("not reached\n");
