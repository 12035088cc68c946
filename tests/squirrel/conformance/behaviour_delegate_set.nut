// Setting a slot that only a table's delegate has sets it in the delegate; '<-' still makes the
// slot in the table itself, and a key nowhere in the chain goes to _set or is an error.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

local proto = { kind = "proto", count = 0 };
local obj = {};
obj.setdelegate(proto);
obj.kind = "own";
show(proto.kind + " " + obj.kind + " " + obj.rawin("kind"));
obj.count += 1;
obj.count++;
show(proto.count + " " + obj.rawin("count"));
obj["kind"] = "by key";
show(proto.kind);

// the slot in the table itself hides the delegate's from then on
obj.kind <- "mine";
obj.kind = "again";
show(proto.kind + " " + obj.kind + " " + obj.rawin("kind"));
obj.rawset("count", 10);
show(proto.count + " " + obj.count);

// a function whose environment is the table sets through its delegate too
local setter = function() { count = 7; };
local other = {}.setdelegate(proto);
setter.call(other);
show(proto.count + " " + other.rawin("count"));

// a chain of two delegates: the slot is set where it lives
local bottom = { level = 0 };
local mid = {}.setdelegate(bottom);
local leaf = {}.setdelegate(mid);
leaf.level = 2;
show(bottom.level + " " + mid.rawin("level") + " " + leaf.rawin("level"));

// a key no table of the chain has: _set takes it, else it is an error
err(function() { obj.missing = 1; });
show(obj.rawin("missing") + " " + proto.rawin("missing"));
local logged = {};
logged.setdelegate({ known = 1, _set = function(k, v) { ::print("_set " + k + " " + v + "\n"); } });
logged.known = 5;
logged.other = 6;
show(logged.getdelegate().known + " " + logged.rawin("known") + " " + logged.getdelegate().rawin("other"));
