// An uncaught error that is not a string is reported as "unknown".
class Failure { function _tostring() { return "failure"; } }
local check = function(v) { if (v < 0) throw Failure(); };
print("before\n");
check(-1); print("not reached\n");
