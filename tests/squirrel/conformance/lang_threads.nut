// suspend() with no value hands the caller the 'this' of the suspend call; a suspend() inside a
// generator that the thread resumes (by resume or by foreach) suspends the whole thread.
local holder = {
  name = "holder",
  run = function() { local r = suspend(); ::print("woken with " + r + "\n"); return "done"; },
  runroot = function() { ::suspend(); return "done"; },
};
local th = newthread(function() { return holder.run(); });
print((th.call() == holder) + "\n");
print(th.wakeup("w") + " " + th.getstatus() + "\n");
th = newthread(function() { return holder.runroot(); });
print((th.call() == getroottable()) + "\n");
th = newthread(function() { suspend(); });
print((th.call() == getroottable()) + " " + (th.wakeup() == null) + "\n");
th = newthread(function() { suspend("first", "last"); });
print(th.call() + "\n");

function steps(n) {
  for (local i = 1; i <= n; i++) {
    local got = suspend("step " + i);
    yield i + ":" + got;
  }
  return "end";
}
th = newthread(function() {
  local g = steps(2);
  local a = resume g;
  local b = resume g;
  local c = resume g;
  return a + " " + b + " " + c + " " + g.getstatus();
});
print(th.call() + "\n");
print(th.wakeup("x") + "\n");
print(th.wakeup("y") + "\n");
print(th.getstatus() + "\n");

th = newthread(function() {
  local out = "";
  foreach (i, s in steps(3)) out += i + "=" + s + " ";
  return out;
});
local seen = [th.call()];
while (th.getstatus() == "suspended") seen.append(th.wakeup(seen.len()));
print(seen.len() + " " + seen[0] + " / " + seen[3] + "\n");

// a generator that fails while a thread runs it dies; the thread's caller sees the error
function failing() { suspend("before"); yield 1; throw "gen failed"; }
local g = failing();
th = newthread(function() {
  seterrorhandler(null);
  resume g;
  try { resume g; } catch (e) { return "caught " + e + ", " + g.getstatus(); }
});
print(th.call() + "\n");
print(th.wakeup() + "\n");
