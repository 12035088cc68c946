// A foreach over a generator counts its key before it resumes the generator: the generator's
// step sees the key it is producing the value for, and so does the report of an error in it.
function run(f) { try { newthread(f).call(); } catch (e) {} }
function counter(n) {
  for (local k = 0; k < n; k++) {
    local loop = getstackinfos(2).locals;
    print("step " + k + ": key " + loop.i + ", value " + (loop.v == null ? "null" : loop.v) + "\n");
    yield k * 10;
  }
}
foreach (i, v in counter(3)) print("body " + i + " " + v + "\n");

function third() { yield "a"; yield "b"; throw "third step"; }
run(function() { local g = third(); foreach (i, v in g) {} });
run(function() { foreach (v in third()) {} });

// what the generator returns ends the loop; a generator walked before goes on counting from 0
function two() { yield 1; yield 2; return 3; }
local g = two();
foreach (v in g) break;
foreach (i, v in g) print("again " + i + " " + v + "\n");
function first() { local loop = getstackinfos(2).locals; throw "first step " + loop.i; yield 1; }
try { foreach (i, v in first()) {} } catch (e) print(e + "\n");
