// The debug hook hears calls and returns, with the line of the first instruction and of the
// return; it hears new lines only in code compiled with debug information (enabledebuginfo).
local events = [];
function hook(type, src, line, name) { events.append(type.tochar() + ":" + line + ":" + name); }
function f(a) {
  local b = a + 1;
  return b;
}
function g() {
  f(1);
  f(2);
}
setdebughook(hook);
g();
local x = 1;
setdebughook(null);
foreach (e in events) print(e + "\n");
enabledebuginfo(true);
local code = compilestring("function f(a) {\n  local b = a + 1;\n  return b;\n}\nfunction g() {\n  f(1);\n  if (1)\n    f(2);\n}\ng();\n", "snippet");
setdebughook(hook);
code();
setdebughook(null);
foreach (e in events) print(e + "\n");
enabledebuginfo(false);
local code2 = compilestring("function h() {\n  return 1;\n}\nh();\n", "nodebug");
events.clear();
setdebughook(hook);
code2();
setdebughook(null);
foreach (e in events) print(e + "\n");
