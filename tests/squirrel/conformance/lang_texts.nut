// Run-time error texts in 3.0's words.
class C {}
local long = "a_key_whose_name_runs_on_for_well_over_fifty_bytes_and_more";
local cases = [
  @() clone "s",
  @() clone 1,
  @() clone null,
  @() clone C,
  @() clone print,
  function() { local a = [1]; a["x"] = 2; },
  function() { local a = [1]; a.len = 2; },
  @() resume 5,
  @() resume print,
  @() 5 instanceof "x",
  @() C() instanceof null,
  @() {}[long],
  @() {}[0.1],
  @() {}[-3],
  @() long < 1,
  @() 2.5 > "x",
  function() { local t = {}; t[long] = 1; },
  @() delete {}[long],
  function() { function walk() { foreach (x in ::self_walker) yield x; } ::self_walker <- walk(); resume ::self_walker; },
];
foreach (i, f in cases) {
  try { f(); print(i + ": no error\n"); } catch (e) { print(i + ": " + e + "\n"); }
}
