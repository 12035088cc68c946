// Kept on purpose: 3.0.4 reports an error that a try inside a generator catches after a yield as
// if it were uncaught, and then stops on an internal assertion; here the catch takes it quietly.
// try/catch inside a generator survives yields
function guarded() {
  try {
    yield "inside try";
    throw "caught inside";
  } catch (e) {
    yield e;
  }
  yield "after";
}
foreach (v in guarded()) print(v + "\n");

local g = guarded();
print(resume g + "\n");
print(resume g + "\n");
print(resume g + "\n");
function caughtfirst() {
  try { throw "first"; } catch (e) { yield e; }
  yield "then";
}
foreach (v in caughtfirst()) print(v + "\n");
