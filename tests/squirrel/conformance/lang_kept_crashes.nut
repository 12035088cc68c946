// Kept on purpose where 3.0.4 stops with a crash (a division trap, a write through a bad size)
// or recurses until its memory runs out: each case here ends in a result or an error instead.
// The compiler bounds its nesting (3.0.4 takes 2,000 parentheses and crashes at 20,000).
function err(f) { try { local r = f(); print("result " + r + "\n"); } catch (e) { print("error: " + e + "\n"); } }
local MIN = -2147483647 - 1;
err(@() MIN / -1);
err(@() MIN % -1);
err(@() array(2147483647));
err(@() array(-1));
err(@() [].resize(2147483647));
function recurse(n) { return 1 + recurse(n + 1); }
err(@() recurse(0));
local deep = "";
for (local i = 0; i < 2000; i++) deep += "(";
err(@() compilestring("return " + deep + "1"));
// a _tostring that concatenates its own instance, printed: 3.0.4 overflows its C stack
class Text { function _tostring() { return "<" + this + ">"; } }
err(@() print(Text()));
// a table whose _call is the table itself: 3.0.4 reads a stray slot ("the index 'std_stream' ...")
local callee = {};
callee.setdelegate({_call = callee});
err(@() callee());
// a thread made from a native function, and call() of a generator function: 3.0.4 crashes
err(@() newthread(print).call("from a native thread\n"));
err(function() { local g = (function() { yield "first"; }).call(this); return typeof g + " " + resume g; });
// base = 1 crashes 3.0.4's compiler
err(@() compilestring("class A {} class B extends A { function f() { base = 1; } }"));
// "abc"[-1] reads the byte before the string in 3.0.4
err(@() "abc"[-1]);
