// An error that leaves a function run by call(), acall() or a thread's call() reaches the error
// handler even when a try further out catches it (once per such run it leaves); errors inside
// metamethods, library callbacks, constructors and generators reach it only uncaught.
seterrorhandler(function(e) { print("H[" + e + "]\n"); });
function thrower(...) { throw "x"; }
function t(name, f) { try { f(); print(name + " no error\n"); } catch (e) print(name + " caught " + e + "\n"); }
t("call", function() { thrower.call(null); });
t("acall", function() { thrower.acall([null]); });
t("pcall", function() { thrower.pcall(null); });
t("direct", function() { thrower(); });
t("map", function() { [1].map(thrower); });
t("apply", function() { [1].apply(thrower); });
t("filter", function() { [1].filter(thrower); });
t("reduce", function() { [1,2].reduce(thrower); });
t("sort", function() { [1,2].sort(thrower); });
t("_add", function() { local c = class { function _add(o) { throw "add"; } }; c() + 1; });
t("_get", function() { local c = class { function _get(o) { throw "get"; } }; c().zz; });
t("_tostring", function() { local c = class { function _tostring() { throw "ts"; } }; print(c() + ""); });
t("_cmp", function() { local c = class { function _cmp(o) { throw "cmp"; } }; c() < c(); });
t("_call", function() { local c = class { function _call(...) { throw "callmm"; } }; c()(); });
t("constructor", function() { local c = class { constructor() { throw "ctor"; } }; c(); });
t("generator", function() { local g = (function() { yield 1; throw "gen"; })(); resume g; resume g; });
t("thread", function() { local th = newthread(thrower); th.call(); });
t("nested call", function() { (function() { thrower.call(null); }).call(null); });
t("compilestring", function() { compilestring("throw \"cs\";")(); });
t("rawcall", function() { local c = class { function _delslot(k) { throw "del"; } }; delete c().x; });
t("foreach _nexti", function() { local c = class { function _nexti(k) { throw "nexti"; } }; foreach (a in c()) {} });
t("_set", function() { local c = class { function _set(k, v) { throw "set"; } }; c().x = 1; });
t("_newslot", function() { local tt = {}; tt.setdelegate({ _newslot = function(k, v) { throw "ns"; } }); tt.x <- 1; });
t("_unm", function() { local c = class { function _unm() { throw "unm"; } }; -c(); });
t("_typeof", function() { local c = class { function _typeof() { throw "typeof"; } }; typeof c(); });
t("_cloned", function() { local c = class { function _cloned(o) { throw "cloned"; } }; clone c(); });
t("_inherited", function() { local c = class { function _inherited(...) { throw "inh"; } }; local d = class extends c {}; });
t("_newmember", function() { local c = class { function _newmember(...) { throw "nm"; } }; c.x <- 1; });
t("native params", function() { print.call(null, 1, 2); });
t("native body", function() { [].top.call([]); });
t("closure params", function() { (function(a) {}).call(null, 1, 2); });
t("_call", function() { local c = class { function _call(...) { throw "callmm"; } }; c()(); });
t("_call via call", function() { local c = class { function _call(...) { throw "callmm"; } }; local i = c(); i.call(null); });
t("class via call", function() { local c = class { constructor() { throw "ctor"; } }; c.call(null); });
t("not callable", function() { local x = 5; x(); });
t("acall native", function() { print.acall([null, 1, 2]); });
t("thread.call ok", function() { newthread(function() { return 1; }).call(); });
t("wakeup", function() { local th = newthread(function() { suspend(1); throw "after"; }); th.call(); th.wakeup(); });
t("resume dead", function() { local g = (function() { yield 1; })(); resume g; resume g; resume g; });
