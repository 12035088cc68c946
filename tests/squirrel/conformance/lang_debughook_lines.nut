// In code compiled with debug information the debug hook hears a line ('l') where a statement
// starts on another line than the last one heard, and the line a function ends on, even the
// same. A statement over several lines, a call that returns, a loop going round to its head
// bring no new line. A block, a function's body or a do-while hears the line of its first
// statement instead of its own, in its own place (so a do-while's first line is heard once).
function check(title, src) {
  enabledebuginfo(true);
  local code = compilestring(src, "lines");
  enabledebuginfo(false);
  local heard = "";
  setdebughook(function(type, s, line, name) { heard += " " + type.tochar() + (name == null ? "?" : name) + line; });
  try { code(); } catch (e) { heard += " caught " + e; }
  setdebughook(null);
  print(title + ":" + heard + "\n");
}
check("body on its own lines", "function a()\n{\n  local x = 1;\n}\na();");
check("empty body", "function h() {\n}\nh();\nlocal g = function()\n{\n}\ng();");
check("one-line body", "function b() { local x = 1; }\nb();");
check("blank line first", "function h() {\n\n  local x = 1;\n}\nh();");
check("calls", "function f(a) {\n  return a;\n}\nlocal n = f(1) + f(\n  2);\nn = 3;");
check("while and foreach", "local i = 0;\nwhile (i < 2)\n  i++;\nforeach (v in [1, 2])\n{\n  i++;\n}\n");
check("do-while", "local i = 0;\ndo {\n  i++;\n  i++;\n} while (i < 4);\ndo\n{\n  i++;\n} while (i < 6);\n");
check("if and blocks", "local x = 0;\nif (x == 0)\n{\n  x++;\n}\n{ local i = 1;\n  i = 2; }\n;\n{\n}\nx = 3;\n");
check("switch and try", "local x = 1;\nswitch (x) {\n  case 1:\n    x = 2;\n    break;\n  default:\n    x = 3;\n}\ntry {\n  throw 1;\n} catch (e) {\n  x = 4;\n}\n");
check("members", "local t = { a = 1,\n  b = function() {\n    return 2;\n  } };\nt.b();\nclass C {\n  function m() {\n    return 3;\n  }\n}\nC().m();\nlocal l = @(x)\n  x + 1;\nl(1);");
check("a verbatim string first", "local s = 1;\n@\"a\nb\".len();\ns = 2;\n");
check("a lambda before a comment", "local l = @(x) x /* a\n b */ ;\nl(1);\n");
