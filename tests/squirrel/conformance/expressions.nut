// Expressions: assignment and new slot, arithmetic, comparison, logic, bitwise and the rest.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

// = and <-
g1 <- 1;
g1 = 2;
show(g1);
err(function() { nosuchglobal = 3; });
local t = {};
t.a <- 1;
t.a <- 2;  // an existing slot is assigned
show(t.a);
err(function() { t.b = 1; });

// arithmetic and promotion
show(7 / 2);
show(-7 / 2);
show(7 % 3);
show(-7 % 3);
show(7 / 2.0);
show(7.5 % 2);
show(1 + 2.5);
show(3 * 2);
show("a" + 1);
show(1 + "a");
show("x" + true + 1.5);
show(("x" + null).slice(0, 6));  // null has a text of its own
show("t" + [].len());
local n = 10;
n += 5; show(n);
n -= 3; show(n);
n *= 2; show(n);
n /= 5; show(n);
n %= 3; show(n);
local i = 5;
show(i++);
show(i);
show(++i);
show(i--);
show(--i);
t.c <- 1;
t.c++;
++t.c;
t.c += 10;
show(t.c);
err(function() { local s = "x"; s++; });
err(function() { return 1 + null; });
err(function() { return {} - 1; });
show(-(3));
show(-2.5);

// comparison
show(1 < 2);
show(2 <= 1);
show(1 < 1.5);
show(2.0 == 2);
show("abc" < "abd");
show("ab" < "abc");
show("b" > "abc");
show(null == null);
show(1 == "1");
show([] == []);
err(function() { return 1 < "1"; });
err(function() { return {} < {}; });
show(1 <=> 2);
show(2 <=> 2);
show("b" <=> "a");
show(2.5 <=> 1);

// logical
show(null && 1);
show(1 && 2);
show(0 || "x");
show(3 || "x");
show(!null);
show(!1);
show(!0);
local calls = 0;
function side() { calls++; return true; }
local r = false && side();
r = true || side();
show(calls);

// bitwise
show(5 & 3);
show(5 | 3);
show(5 ^ 3);
show(~5);
show(1 << 4);
show(-16 >> 2);
show(-16 >>> 28);
show(1 << 33);
show(256 >> 36);
err(function() { return 1.5 & 1; });
err(function() { return ~"a"; });

// conditional, in, instanceof, typeof, comma
show(1 ? "yes" : "no");
show(null ? "yes" : "no");
show("a" in {a = 1});
show("b" in {a = 1});
show(0 in [5]);
show(1 in [5]);
class A {}
class B extends A {}
show(B() instanceof A);
show(A() instanceof B);
show({} instanceof A);
err(function() { return 1 instanceof 2; });
show(typeof typeof 1);
local k;
local a = (k = 1, k + 2);
show(a);

// clone, delete, root table
local src = {x = 1, y = [1, 2]};
local cp = clone src;
cp.x = 5;
cp.y.append(3);
show(src.x + " " + src.y.len() + " " + cp.x);
local arr = [1, 2];
local arr2 = clone arr;
arr2.append(3);
show(arr.len() + " " + arr2.len());
err(@() clone 5);
local dt = {p = "gone", q = 2};
show(delete dt.p);
show(dt.len());
err(function() { delete dt.zz; });
rootvalue <- "root";
function shadow() { local rootvalue = "local"; return ::rootvalue + " " + rootvalue; }
show(shadow());
::newroot <- 7;
show(newroot);

// table constructors
local tc = {a = 1, ["b" + "c"] = 2, "json": 3, function f() { return 4; } d = 5, e = 6};
show(tc.a + tc.bc + tc.json + tc.f() + tc.d + tc.e);
local empty = {};
show(empty.len());
local nested = {inner = {deep = [1, {v = "ok"}]}};
show(nested.inner.deep[1].v);

// array constructors and indexing
local ac = [1, "two", [3], {four = 4}, null, ];
show(ac.len());
show(ac[2][0] + ac[3].four);
err(function() { return ac[10]; });
err(function() { ac[-1] = 0; });
ac[0] = 10;
show(ac[0]);
show("hello"[1]);

// function expressions and lambdas
local sq = function(x) { return x * x; };
local dbl = @(x) x * 2;
show(sq(5) + dbl(4));
show((@(a, b) a - b)(10, 3));

// class expression
local K = class { v = 3; function get() { return v; } };
show(K().get());
