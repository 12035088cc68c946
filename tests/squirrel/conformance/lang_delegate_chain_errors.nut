// An error from the _get or _set of a delegate's delegate means that level has no such key:
// the lookup goes on to the level above it and ends with "the index ... does not exist". The
// object's own delegate's _get and _set pass their errors on.
local deep = {
  function _get(k) { ::print("deep get " + k + "\n"); if (k == "num") throw 5; throw "deep " + k; }
  function _set(k, v) { ::print("deep set " + k + "\n"); throw "deep set " + k; }
};
local mid = {}.setdelegate(deep);
local obj = {}.setdelegate(mid);
local far = {}.setdelegate({}.setdelegate(mid));
// mid answers itself here, after deep failed for it.
local answering = {
  function _get(k) { ::print("answering get " + k + "\n"); if (k == "r") return "answered"; throw "answering " + k; }
  function _set(k, v) { ::print("answering set " + k + "\n"); if (k != "r") throw "answering set " + k; }
}.setdelegate(deep);
local obj2 = {}.setdelegate(answering);
local cases = [
  @() mid.a, @() obj.a, @() obj.num, @() obj["a"], @() far.a, @() mid.a = 1, @() obj.a = 1,
  @() obj2.r, @() obj2.a, @() obj2.r = 1, @() obj2.a = 1, @() "a" in obj
];
foreach (i, f in cases) {
  try { print(i + ": " + f() + "\n"); } catch (e) print(i + ": caught " + e + "\n");
}
obj.a;
