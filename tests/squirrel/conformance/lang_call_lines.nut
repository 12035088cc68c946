// A call, or any code, written across several lines is named at the line where its statement
// begins, in getstackinfos and error reports: whichever line the callee, the arguments or the
// closing parenthesis stand on. W() tells the line of the frame that called the function
// calling it.
function W() { return getstackinfos(2).line; }
function f(...) { return W(); }
function g(...) { return vargv.len() > 0 ? vargv[vargv.len() - 1] : 0; }
local o = { m = function(...) { return W(); }, n = function(...) { return this; } };
local a = 1, r = 0;
local seen = [];
function show(title, line) { seen.append(title + " " + line); }

function calls() {
  r = f(
    a);
  show("arguments on the next lines", r);
  r = f(a,
    a,
    a
  );
  show("a closing parenthesis on its own line", r);
  r = f(
  );
  show("no arguments", r);
  r = o.m(
    a);
  show("method", r);
  r = o
    .m(a);
  show("callee over two lines", r);
  r = (o.n(
    a)
    ).m(
    a);
  show("callee a call over lines", r);
  r = o.n(
    ).n(
    ).m(
    a);
  show("chained calls", r);
  r = f(g(
    a), f(a,
    a));
  show("calls as arguments", r);
  r = g(a, f(a,
    a));
  show("the call of an argument", r);
  r = a +
    f(a);
  show("a call on a later line of its statement", r);
  r = g(function() {
      return 1;
    },
    f(a));
  show("after a function written in the arguments", r);
  local t = {
    x = f(a),
    y = [1,
      f(a)]
  };
  show("in a table and an array", t.x + " " + t.y[1]);
  return f(
    a) + 0;
}
show("a return statement", calls());
foreach (s in seen) print(s + "\n");

// The code of a lambda is named at the line where its expression ends.
local l1 = @(x) g(x,
  W() + x

  );
local l2 = @(x)
  W() + x
local l3 = @(x) (W() +
  x) + (W()
  + x);
print("lambdas " + l1(0) + " " + l2(0) + " " + l3(0) + "\n");
// A comment over several lines after a lambda's expression is no line break: its code is then
// named at the line where the token after the comment ends.
local l4 = @(x) W() + x /* a note
  over two lines */ ;
local l5 = [@(x) W() + x /* and
  another */, 0];
print("lambdas before a comment " + l4(0) + " " + l5[0](0) + "\n");
// A statement whose first token is a verbatim string over several lines is named at the line
// where that string ends.
function M() { print("after a verbatim string " + getstackinfos(2).line + "\n"); return 0; }
@"a
b".len() + M();

// A run-time error inside a statement over several lines: each frame of the report at the line
// where its statement begins.
class Box {
  v = null;
  function get(k) { return v[
    k]; }
}
function outer() {
  r = Box()
    .get(
      1);
  return r;
}
outer();
