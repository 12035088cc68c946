// Generators: resume, yield, status, foreach, errors inside, and closures over generator locals.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

function geny(n) {
  for (local i = 0; i < n; i += 1) yield i;
  return null;
}
local gtor = geny(3);
show(typeof gtor + " " + gtor.getstatus());
local x;
while ((x = resume gtor) != null) print(x + " ");
print("\n");
show(gtor.getstatus());
err(function() { resume gtor; });

// foreach resumes until the generator returns; the returned value is not iterated
function letters() { yield "a"; yield "b"; return "ignored"; }
foreach (i, l in letters()) print(i + ":" + l + " ");
print("\n");

// arguments, locals kept across yields, yield without value
function acc(start, step = 1) {
  local total = start;
  while (true) {
    yield total;
    total += step;
  }
}
local a = acc(10, 5);
show((resume a) + " " + (resume a) + " " + (resume a));
function bare() { yield; yield 1; }
local b = bare();
show(resume b);
show(resume b);

// a generator that throws dies
function bad() { yield 1; throw "generator failed"; }
local g = bad();
resume g;
err(function() { resume g; });
show(g.getstatus());
err(function() { resume g; });

// resuming a running generator is an error
local self_ref;
function selfresume() { yield resume self_ref; }
self_ref = selfresume();
err(function() { resume self_ref; });

// generators as methods and with 'this'
class Range {
  lo = 0; hi = 0;
  constructor(l, h) { lo = l; hi = h; }
  function each() { for (local i = lo; i < hi; i++) yield i * i; }
}
local range = Range(2, 5);
foreach (v in range.each()) print(v + " ");
print("\n");

// closures made inside a generator
function makers() {
  for (local i = 0; i < 2; i++) yield function() { return i; };
}
local fs = [];
foreach (f in makers()) fs.append(f);
show(fs.len());
err(function() { resume 5; });
