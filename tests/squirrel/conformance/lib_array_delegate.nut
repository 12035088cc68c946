// The array default delegate with edge arguments, and the order sort leaves equal items in.
dofile("lib_cases.inc");

function sorted(a, ...) {
  local args = [a];
  args.extend(vargv);
  a.sort.acall(args);
  return a;
}
// Items holding a key and their place: sort compares the keys only.
function keyed(keys) {
  local a = [];
  foreach (i, k in keys) a.append({ k = k, i = i });
  return a;
}
function order(a) {
  local s = "";
  foreach (x in a) s += (s == "" ? "" : " ") + x.k + ":" + x.i;
  return s;
}
function bykey(x, y) { return x.k <=> y.k; }
// Sort is a heap sort: equal items do not keep their order.
run([
  "order(sorted(keyed([2, 0, 1, 2, 1, 0, 2, 1, 0, 1]), bykey))",
  "order(sorted(keyed([1, 1, 1, 1, 1]), bykey))", "order(sorted(keyed([1, 0, 1, 0]), bykey))",
  "order(sorted(keyed([3, 3, 1, 2, 2, 1, 3]), @(x, y) y.k <=> x.k))",
  "order(sorted(keyed([2, 1, 2, 1]), @(x, y) (x.k - y.k) * 0.9))",
]);
class Item {
  constructor(k, i) { this.k = k; this.i = i; }
  function _cmp(o) { return k <=> o.k; }
  k = 0; i = 0;
}
function items(keys) {
  local a = [];
  foreach (i, k in keys) a.append(Item(k, i));
  return a;
}
run([
  "order(sorted(items([2, 0, 1, 2, 1, 0, 2, 1, 0, 1])))", "sorted([3, 1.5, -2, 1, 0])", "sorted([`b`, `a`, `B`, ``])",
  "sorted([null, 2, null, 1])", "sorted([])", "sorted([1])",
]);
// The comparator's answer counts by its integer part; anything but a number, a failing
// comparator and one that contradicts itself stop the sort.
SORTED <- [4, 2, 3, 1];
GROWN <- [3, 1, 2];
run([
  "sorted([2, 1, 3], @(a, b) 0.5)", "sorted([2, 1], @(a, b) `1`)", "sorted([2, 1], @(a, b) true)", "sorted([2, 1], @(a, b) null)",
  "sorted([2, 1], function(a, b) { throw `bad`; })", "sorted([2, 1], function(a, b) { throw 5; })",
  "sorted([2, 1], function(a, b) { throw null; })", "sorted([2, 1], @(a, b) a.x)", "sorted([2, 1], @(a) 0)",
  "sorted([1, `a`])", "sorted([1, 2], @(a, b) -1)", "sorted([1, 2, 3], @(a, b) 1)",
  "sorted([1, 2, 3, 4], @(a, b) a == b ? -1 : a <=> b)", "sorted([3, 1], 5)", "[].sort(null)",
  "SORTED.sort(function(a, b) { if (a == 1) throw `stop`; return a <=> b; })", "SORTED",
  "sorted(GROWN, function(a, b) { GROWN.append(0); return a <=> b; })",
]);
// map, apply, filter and reduce visit the items there were when they started: items a callback
// appends are left alone.
GROWING <- [1, 2, 3];
run([
  "GROWING.map(function(x) { GROWING.append(x); return x * 2; })", "GROWING.len()",
  "GROWING.apply(function(x) { GROWING.append(0); return x + 1; })", "GROWING.len()", "GROWING.slice(0, 3)",
  "GROWING.filter(function(i, x) { GROWING.append(i); return i < 2; })", "GROWING.len()",
  "GROWING.reduce(function(a, b) { GROWING.append(b); return a + 1; })", "GROWING.len()",
]);
// Every other method.
APPLIED <- [1, 2, 3];
run([
  "[1, 2, 3].len()", "[].pop()", "[1, 2].pop()", "[].top()", "[1, 2].top()", "[1].append()", "[1].push(2, 3)",
  "[1, 2].insert(2, 9)", "[1, 2].insert(3, 9)", "[1, 2].insert(-1, 9)", "[1, 2].insert(1.5, 9)", "[1, 2].insert(`0`, 9)",
  "[1, 2].remove(2)", "[1, 2].remove(-1)", "[1, 2].remove(0.9)", "[1, 2].remove(`0`)",
  "[1].resize(3, 7)", "[1].resize(1.5)", "[1].resize(`2`)",
  "[1, 2, 3].slice()", "[1, 2, 3].slice(1)", "[1, 2, 3].slice(-1)", "[1, 2, 3].slice(3)", "[1, 2, 3].slice(4)",
  "[1, 2, 3].slice(1, 5)", "[1, 2, 3].slice(2, 1)", "[1, 2, 3].slice(0, -4)", "[1, 2, 3].slice(-5)", "[1, 2, 3].slice(-5, 1)",
  "[1, 2, 3].slice(-5, -4)", "[1, 2, 3].slice(null)",
  "[1, 2, 3].find(2.0)", "[1, 2, 3].find(`2`)", "[null].find(null)", "[].find(1)", "[1].find()",
  "[3, 1, 2].reduce(@(a, b) a + b)", "[].reduce(@(a, b) a + b)", "[5].reduce(@(a, b) a + b)", "[1, 2].reduce(5)",
  "[1, 2, 3].map(@(x) x * 2)", "[].map(@(x) x)", "[1, 2, 3].map(@(x, y) 0)", "[1, 2, 3].filter(@(i, x) x != 2)",
  "[1, 2, 3].filter(@(i, x) i)", "APPLIED.apply(@(x) x * 2)", "APPLIED", "[1, 2].extend([3])", "[1, 2].extend(5)",
  "[1, 2].reverse()", "[1, 2].clear()", "[1, 2].tostring().slice(0, 8)", "typeof [].weakref()",
]);
