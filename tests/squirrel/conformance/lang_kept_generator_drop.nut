// Kept on purpose: 3.0.4 reads freed memory (and crashes) when a generator's own code drops the
// last other reference to it; here the running generator stays alive until it yields or returns.
// a generator whose code drops the last other reference to it runs on to its yield or return
local dropping;
dropping = (function() { dropping = null; yield "kept alive"; })();
print(resume dropping + "\n");
local sum = 0;
local walked;
walked = (function() { walked = null; yield 5; yield 6; })();
// the loop walks the local itself: the generator runs on to its yield, the next step finds null
try { foreach (x in walked) sum += x; } catch (e) print(e + "\n");
print(sum + "\n");
local ending;
ending = (function() { ending = null; if (0) yield 0; return "returned"; })();
print(resume ending + "\n");
