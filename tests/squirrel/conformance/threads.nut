// Cooperative threads: newthread, call, suspend, wakeup, status and errors.
function show(x) { print((x == null ? "null" : x) + "\n"); }  // null as "null", not as a pointer
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

function coroutine_test(a, b) {
  ::print(a + " " + b + "\n");
  local ret = ::suspend("suspend 1");
  ::print("the coroutine says " + ret + "\n");
  ret = ::suspend("suspend 2");
  ::print("the coroutine says " + ret + "\n");
  return "I'm done";
}
local coro = ::newthread(coroutine_test);
show(typeof coro + " " + coro.getstatus());
local susparam = coro.call("test", "coroutine");
local i = 1;
do {
  ::print("suspend passed (" + susparam + ") status " + coro.getstatus() + "\n");
  susparam = coro.wakeup("ciao " + i);
  ++i;
} while (coro.getstatus() == "suspended");
::print("return passed (" + susparam + ") status " + coro.getstatus() + "\n");

// suspending from nested script calls, and tail calls between states
function state1() { ::suspend("state1"); return state2(); }
function state2() { ::suspend("state2"); return state3(); }
function state3() { ::suspend("state3"); return state1(); }
local statethread = ::newthread(state1);
local seen = [statethread.call()];
for (local n = 0; n < 10000; n++) seen.append(statethread.wakeup());
show(seen.len() + " " + seen[0] + " " + seen[1] + " " + seen[10000]);
function nested() { return deeper() + 1; }
function deeper() { return ::suspend("from deep"); }
local nt = newthread(nested);
show(nt.call());
show(nt.wakeup(41));
show(nt.getstatus());

// wakeup without a value, a thread that never suspends, restarting an idle thread
local quick = newthread(@(x) x * 2);
show(quick.call(21));
show(quick.call(5));
local novalue = newthread(function() { local r = suspend(); return "got " + (r == null ? "null" : r); });
novalue.call();
show(novalue.wakeup());

// errors: inside the thread, wrong states, suspending through native calls
local failing = newthread(function() { seterrorhandler(null); suspend(1); throw "thread failed"; });
failing.call();
err(function() { failing.wakeup(); });
show(failing.getstatus());
err(function() { quick.wakeup(); });
err(function() { [1].map(@(x) suspend(x)); });
local through = newthread(function() { seterrorhandler(null); return [1].map(@(x) suspend(x)); });
err(function() { through.call(); });

// a thread sees the root table and has its own stack
counter <- 0;
local worker = newthread(function() { while (true) { ::counter++; suspend(::counter); } });
worker.call();
worker.wakeup();
show(worker.wakeup() + " " + counter);
local infos = worker.getstackinfos(0);
show(infos.func + " " + infos.src);
