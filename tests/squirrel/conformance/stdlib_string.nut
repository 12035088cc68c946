// The string library: format, strip, split and regular expressions.
function show(x) { print(x + "\n"); }
function err(f) { try { f(); print("no error\n"); } catch (e) { print("error: " + e + "\n"); } }

show(format("%s %d 0x%02X", "this is a test :", 123, 10));
show(format("[%5d][%-5d][%05d][%+d][%x][%o][%c]", 42, 42, 42, 42, 255, 8, 65));
show(format("[%.2f][%8.3f][%e][%g][%G]", 3.14159, 2.5, 12345.678, 0.0001, 1e20));
show(format("[%s][%10s][%-6s][%.2s]", "str", "right", "left", "cut"));
show(format("%d%% of %s", 50, "7"));
err(function() { format("%s and %s", "text", [1].len()); });
err(function() { format("%d", "x"); });
err(function() { format("%d %d", 1); });
err(function() { format("%*d", 1, 2); });
err(function() { format("%q", 1); });

show("[" + strip(" \t text \n ") + "]");
show("[" + lstrip("  left  ") + "]" + "[" + rstrip("  right  ") + "]");
show("[" + strip("") + "][" + strip("   ") + "]");
local parts = split("1.2-3;4/5", ".-/;");
show(parts.len() + " " + parts[0] + parts[4]);
show(split("a,,b,", ",").len());
show(split("", ",").len());
err(@() split("abc", ""));

local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)");
local text = "stuff 123 Test;";
foreach (i, m in ex.capture(text)) show(format("match number[%02d] %s", i, text.slice(m.begin, m.end)));
show(ex.subexpcount());
local word = regexp("[a-zA-Z]+");
local r = word.search("123 Test;");
show(r.begin + " " + r.end);
show(word.search("123 Test; more", 9).begin);
show(word.search("1234") == null);
show(typeof word);
local cases = [
  ["^abc$", "abc"], ["^abc$", "abcd"], ["a.c", "abc"], ["a.c", "ac"], ["ab*c", "ac"], ["ab+c", "ac"],
  ["ab?c", "abbc"], ["a{2}", "aa"], ["a{2}", "a"], ["a{2,}", "aaaa"], ["a{1,2}", "aaa"], ["(ab)+", "ababab"],
  ["(?:ab)+c", "ababc"], ["a|b|c", "b"], ["[abc]+", "cab"], ["[^abc]+", "xyz"], ["[a-z0-9_]+", "ab_9"],
  [@"\d+", "123"], [@"\D+", "abc"], [@"\w+", "a_1"], [@"\W", "!"], [@"\s+", " \t"], [@"\S+", "x"],
  [@"\a+", "abc"], [@"\A", "1"], [@"\x+", "fF0"], [@"\X", "g"], [@"\p+", ".,;"], [@"\P", "a"],
  [@"\c", "\t"], [@"\C", "a"], [@"\l+", "abc"], [@"\u+", "ABC"], [@"\t\n", "\t\n"], [@"a\.b", "a.b"],
  [@"a\.b", "axb"], [@"\bfoo\b", "foo"], [@"foo\B", "foo"], ["(a|ab)(c|bcd)(d*)", "abcd"],
];
foreach (c in cases) print(regexp(c[0]).match(c[1]) ? "1" : "0");
print("\n");
local caps = regexp(@"(\w+)@(\w+)\.com").capture("mail bob@example.com now");
foreach (m in caps) print("[" + "mail bob@example.com now".slice(m.begin, m.end) + "]");
print("\n");
local alt = regexp("(x)?y").capture("y");
show(alt.len() + " " + alt[1].begin + " " + alt[1].end);
foreach (bad in ["(ab", "ab)", "[ab", "*a", "a{2", "a{x}", "a{3,1}", "a**"]) {
  try { regexp(bad); print("compiled " + bad + "\n"); } catch (e) { print("error: " + e + "\n"); }
}
// long texts and nested repetitions finish
local long = "";
for (local i = 0; i < 30; i++) long += "a";
err(@() regexp("(a*)*b").match(long));
local big = "";
for (local i = 0; i < 17; i++) big += big.len() ? big : "x";
show(big.len() + " " + regexp("x*").match(big));
err(@() regexp("(x)*").match(big));
