// The table, class, instance, generator and weak reference default delegates.
dofile("lib_cases.inc");

T <- { a = 1, b = 2 };
P <- { p = 1 };
D <- {}.setdelegate(P);
run([
  "T.len()", "{}.len()", "T.rawget(`a`)", "T.rawget(`z`)", "T.rawget(null)", "D.rawget(`p`)", "D.p",
  "T.rawin(`a`)", "T.rawin(`z`)", "T.rawin(null)", "D.rawin(`p`)", "`p` in D",
  "T.rawset(`c`, 3)", "T.c", "T.rawset(`x`)", "T.rawdelete(`c`)", "T.rawdelete(`c`)",
  "D.rawdelete(`p`)", "P.p", "T.rawset(null, 1)", "T.rawget()", "T.rawin()", "T.rawdelete()", "typeof T.weakref()", "T.tostring().slice(0, 8)", "{ _tostring = 1 }.tostring().slice(0, 8)",
  "{}.setdelegate({ _tostring = @() `custom` }).tostring()", "T.getdelegate()", "D.getdelegate() == P",
  "{}.setdelegate(null).getdelegate()", "{}.setdelegate(5)", "P.setdelegate(D)", "{ a = 1 }.clear()", "T.len(1)",
]);
class Base { x = 1; function get() { return x; } }
class Derived extends Base </ tag = "d" /> { </ note = "y" /> y = 2; static s = 3; }
I <- Derived();
class Fresh {}
run([
  "Derived.getattributes(null)", "Derived.getattributes(`y`)", "Derived.getattributes(`x`)", "Derived.getattributes(`z`)",
  "Derived.setattributes(`y`, 7)", "Derived.getattributes(`y`)", "Derived.setattributes(`z`, 7)",
  "Derived.rawget(`y`)", "Derived.rawget(`x`)", "Derived.rawget(`z`)", "Derived.rawin(`s`)", "Derived.rawin(`z`)",
  "Derived.getbase() == Base", "Base.getbase()", "Derived.instance().y", "typeof Derived.weakref()",
  "Derived.tostring().slice(0, 8)", "Fresh.newmember(`n`, 5)", "Fresh.n", "Fresh.rawnewmember(`m`, 6, { a = 1 }, true)",
  "Fresh.getattributes(`m`)", "Fresh.m", "Fresh.newmember()", "Fresh.newmember(`o`, 1, { b = 2 })",
  "Fresh.newmember(`p`, 1, null, true)", "Fresh.newmember(null, 1)", "Fresh.newmember(`q`, 1, 2, 3, 4)",
  "I.getclass() == Derived", "I.rawget(`y`)", "I.rawget(`x`)", "I.rawget(`get`) == Base.get", "I.rawget(`z`)",
  "I.rawin(`x`)", "I.rawin(`z`)", "I.rawset(`y`, 9)", "I.y", "I.rawset(`z`, 1)", "I.rawset(null, 1)", "typeof I.weakref()",
  "I.tostring().slice(0, 11)",
]);
function gen() { yield 1; }
G <- gen();
W <- T.weakref();  // a weak reference read from a slot is the object it refers to
run([
  "G.getstatus()", "resume G", "G.getstatus()", "resume G", "G.getstatus()", "typeof G.weakref()", "G.tostring().slice(0, 12)",
  "W.ref()", "W == T", "T.weakref().ref() == T", "typeof T.weakref().weakref()", "T.weakref().tostring().slice(0, 10)",
  "{}.weakref().ref()", "(1).weakref()",
  "null.weakref()",
]);
// Threads: call starts an idle thread (one that is not idle raises null), wakeup continues a
// suspended one with the value suspend() gives back.
// A thread's uncaught error goes to its handler (the creator's when it was made), here silent.
seterrorhandler(function(e) {});
function co(a) { local x = suspend(a + 1); local y = suspend(x * 2); return y; }
TH <- newthread(co);
run([
  "TH.getstatus()", "TH.call(1)", "TH.getstatus()", "TH.getstackinfos(0).func", "TH.getstackinfos(0).locals.a",
  "TH.call(2)", "TH.wakeup(5)", "TH.wakeup(7)", "TH.getstatus()", "TH.wakeup(1)", "TH.call(3)", "TH.getstatus()",
  "TH.getstackinfos(1)", "TH.getstackinfos()", "TH.getstackinfos(`0`)", "newthread(co).wakeup()",
  "newthread(@(a, b) a + b).call(1)", "newthread(@() 1).call(1, 2)", "typeof TH.weakref()", "TH.tostring().slice(0, 8)",
]);
