// Library details: format's %s takes only strings, clone copies only tables, arrays and
// instances, a blob seek out of range returns the failure (-1; 0 when it worked) instead of
// throwing, and the array and table mutators return null.
function show(x) { print(x + "\n"); }
function err(f) { try { show(f()); } catch (e) { print("error: " + e + "\n"); } }
// the values separated by blanks, null as "null"
function shown(...) {
  local s = "";
  foreach (i, v in vargv) s += (i ? " " : "") + (v == null ? "null" : v);
  print(s + "\n");
}

err(@() format("%s", 12));
err(@() format("%s", null));
err(@() format("[%s][%3s]", "a", "b"));

err(@() clone "text");
err(@() clone 12);
err(@() clone 1.5);
err(@() clone null);
err(@() clone true);
show((clone [1, 2]).len() + " " + (clone { a = 1 }).a);

local b = blob(4);
show(b.seek(2) + " " + b.tell());
show(b.seek(10) + " " + b.tell());
show(b.seek(-1) + " " + b.tell());
show(b.seek(-5, 'e') + " " + b.seek(0, 'e') + " " + b.tell());
show(b.seek(1, 'c') + " " + b.seek(-4, 'c') + " " + b.tell());
err(@() b.seek(0, 'x'));

local a = [3, 1, 2];
shown(a.push(4), a.append(5), a.extend([6]), a.insert(0, 0), a.resize(8));
shown(a.reverse(), a.sort());
local items = [this];
items.extend(a);
shown.acall(items);
shown(a.clear(), a.len());
local t = { x = 1 };
shown(t.rawset("y", 2), t.y, t.clear(), t.len());
class K { x = 1; }
shown(K.rawset("y", 2), K.y);
local k = K();
shown(k.rawset("x", 5), k.x);
