// 'this.x' and 'this[k]' read and write the root table when 'this' lacks the slot, as a bare
// name does (also after a _get or _set that throws null); a copy of 'this' in a local does not.
speed <- 1;
function f() { return this.speed; }
print(f.call({}) + "\n");
function g() { return this["speed"]; }
try { print(g.call({}) + "\n"); } catch (e) print("E " + e + "\n");
function h() { local t = this; return t.speed; }
try { print(h.call({}) + "\n"); } catch (e) print("E " + e + "\n");
function s() { this.speed = 5; }
local tt = {};
s.call(tt); print(speed + " " + tt.len() + "\n");
function s2() { this["speed"] = 6; }
try { s2.call({}); print(speed + "\n"); } catch (e) print("E " + e + "\n");
class C { function m() { return this.speed; } function w() { this.speed = 9; } function z() { return this.nothere; } }
print(C().m() + "\n"); C().w(); print(speed + "\n");
try { C().z(); } catch (e) print("E " + e + "\n");
function k() { return this.speed2; }
try { k.call({}); } catch (e) print("E " + e + "\n");
function d() { this.newone <- 3; }
local q = {}; d.call(q); print(q.newone + "\n");
function del() { delete this.speed; }
try { del.call({}); print(speed + "\n"); } catch (e) print("E " + e + "\n");
function dd() { return delete this.speed; }
function inc() { this.speed++; return this.speed; }
print(inc.call({}) + " " + speed + "\n");
function inc2() { this.speed += 10; return this.speed; }
print(inc2.call({}) + " " + speed + "\n");
function cl() { return this.speed.tostring(); }
print(cl.call({}) + "\n");
function call2() { return this.print; }
print(typeof call2.call({}) + "\n");
local arr = [1,2];
function arrf() { return this.speed; }
try { print(arrf.call(arr) + "\n"); } catch (e) print("E " + e + "\n");
try { print(arrf.call(5) + "\n"); } catch (e) print("E " + e + "\n");
try { print(arrf.call(null) + "\n"); } catch (e) print("E " + e + "\n");
function arrs() { this.speed = 77; }
try { arrs.call(arr); print(speed + "\n"); } catch (e) print("E " + e + "\n");
try { arrs.call(5); print(speed + "\n"); } catch (e) print("E " + e + "\n");
function mc() { return this.len(); }
print(mc.call({a=1}) + "\n");
function gf2() { return "gf " + typeof this; }
function a() { return this.gf2(); }
print(a.call({}) + "\n");
function b() { local k = "speed"; return this[k]; }
print(b.call({}) + "\n");
class C { function m() { return this.gf2(); } }
print(C().m() + "\n");
function c() { return this.speed <- 4; }
local q = {}; c.call(q); print(q.speed + " " + speed + "\n");
local t = { function f() { return this.speed; } };
print(t.f() + "\n");
local t2 = { speed = 100, function f() { return this.speed; } };
print(t2.f() + "\n");
t2.setdelegate({ _get = function(k) { return "got " + k; } });
function d() { return this.speed9; }
print(d.call(t2) + "\n");
local t3 = {}; t3.setdelegate({ _get = function(k) { throw null; } });
try { print(d.call(t3) + "\n"); } catch(e) print("E " + e + "\n");
function e() { return this.speed; }
local t4 = {}; t4.setdelegate({ _get = function(k) { throw null; } });
try { print(e.call(t4) + "\n"); } catch(e) print("E " + e + "\n");
local t5 = {}; t5.setdelegate({ _set = function(k, v) { print("_set " + k + "\n"); } });
function s() { this.speed = 55; }
s.call(t5); print(speed + "\n");
local t6 = {}; t6.setdelegate({ _set = function(k, v) { throw null; } });
s.call(t6); print(speed + "\n");
class K { function _get(k) { return "K" + k; } function f() { return this.speed; } }
print(K().f() + "\n");
class K2 { function _get(k) { throw null; } function f() { return this.speed; } }
try { print(K2().f() + "\n"); } catch(e) print("E " + e + "\n");
class K3 { function _set(k, v) { throw null; } function f() { this.speed = 3; } }
try { K3().f(); print(speed + "\n"); } catch(e) print("E " + e + "\n");
