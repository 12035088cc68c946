// The string library on single-byte text: cases after the Lua 5.2 manual's pattern and
// format rules, run against the stock library and against the double-byte one installed
// by the engine. Both must give the published results.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "lua/lua_test_state.h"

namespace {

struct AsciiCase {
  const char* expression;
  const char* expected;
};

const AsciiCase kAsciiCases[] = {
    {R"~(string.find("hello world", "wor"))~", R"~(7|9)~"},
    {R"~(string.find("hello", "l"))~", R"~(3|3)~"},
    {R"~(string.find("hello", "l", 4))~", R"~(4|4)~"},
    {R"~(string.find("hello", "l", -2))~", R"~(4|4)~"},
    {R"~(string.find("hello", "l", -100))~", R"~(3|3)~"},
    {R"~(string.find("a.b", ".", 1, true))~", R"~(2|2)~"},
    {R"~(string.find("a.b", "%."))~", R"~(2|2)~"},
    {R"~(string.find("hello", ""))~", R"~(1|0)~"},
    {R"~(string.find("hello", "", 10))~", R"~(nil)~"},
    {R"~(string.find("hello", "", 6))~", R"~(6|5)~"},
    {R"~(string.find("hello", "x"))~", R"~(nil)~"},
    {R"~(string.find("hello", "(l)(l)"))~", R"~(3|4|l|l)~"},
    {R"~(string.find("a+b", "+", 1, true))~", R"~(2|2)~"},
    {R"~(string.find("abc", "b", 1, false))~", R"~(2|2)~"},
    {R"~(string.match("key = value", "(%w+)%s*=%s*(%w+)"))~", R"~(key|value)~"},
    {R"~(string.match("hello", "^h"))~", R"~(h)~"},
    {R"~(string.match("hello", "^e"))~", R"~(nil)~"},
    {R"~(string.match("hello", "o$"))~", R"~(o)~"},
    {R"~(string.match("a$b", "a$b"))~", R"~(a$b)~"},
    {R"~(string.match("a^b", "a^b"))~", R"~(a^b)~"},
    {R"~(string.match("<a><b>", "<.->"))~", R"~(<a>)~"},
    {R"~(string.match("<a><b>", "<.*>"))~", R"~(<a><b>)~"},
    {R"~(string.match("color colour", "colou?r"))~", R"~(color)~"},
    {R"~(string.match("colour", "colou?r"))~", R"~(colour)~"},
    {R"~(string.match("aaab", "a+b"))~", R"~(aaab)~"},
    {R"~(string.match("b", "a*b"))~", R"~(b)~"},
    {R"~(string.match("b", "a+b"))~", R"~(nil)~"},
    {R"~(string.match("abc123def", "%d+"))~", R"~(123)~"},
    {R"~(string.match("abc123", "[%d]+"))~", R"~(123)~"},
    {R"~(string.match("abc123", "[^%d]+"))~", R"~(abc)~"},
    {R"~(string.match("xxabcx", "[a-c]+"))~", R"~(abc)~"},
    {R"~(string.match("a]b", "[]]"))~", R"~(])~"},
    {R"~(string.match("a-b", "[a-]+"))~", R"~(a-)~"},
    {R"~(string.match("_id9 x", "[%a_][%w_]*"))~", R"~(_id9)~"},
    {R"~(string.match("zz0x1Fg", "%x+"))~", R"~(0)~"},
    {R"~(string.match("  word  ", "%S+"))~", R"~(word)~"},
    {R"~(string.match("abcDEF", "%u+"))~", R"~(DEF)~"},
    {R"~(string.match("ABCdef", "%l+"))~", R"~(def)~"},
    {R"~(string.match("a,b;c", "%p"))~", R"~(,)~"},
    {R"~(string.byte(string.match("a\tb", "%c")))~", R"~(9)~"},
    {R"~(string.match("a b", "%s"))~", R"~( )~"},
    {R"~(string.match("f(a(b)c)d", "%b()"))~", R"~((a(b)c))~"},
    {R"~(string.match("f(a(b)c", "%b()"))~", R"~((b))~"},
    {R"~(string.match("hello", "()ll()"))~", R"~(3|5)~"},
    {R"~(string.match('say "hi" now', '(["\'])(.-)%1'))~", R"~("|hi)~"},
    {R"~(string.match("hello", "(h)(e)(l)(l)(o)"))~", R"~(h|e|l|l|o)~"},
    {R"~(string.match("hello", "((h)(e))"))~", R"~(he|h|e)~"},
    {R"~(string.match("hello", ""))~", R"~()~"},
    {R"~(string.match("hello", ".-"))~", R"~()~"},
    {R"~(string.match("hello", "l", 4))~", R"~(l)~"},
    {R"~(string.match("x=1, y=2", "(%w)=(%d)", 4))~", R"~(y|2)~"},
    {R"~(string.match("THE (quick) fox", "%f[%a]%a+"))~", R"~(THE)~"},
    {R"~(string.match("a.b", "a%.b"))~", R"~(a.b)~"},
    {R"~(string.match("a%b", "a%%b"))~", R"~(a%b)~"},
    {R"~(string.byte(string.match("\0a", "%z")))~", R"~(0)~"},
    {R"~(gm("hello world from Lua", "%a+"))~", R"~(hello world from Lua)~"},
    {R"~(gm("from=world, to=Lua", "(%w+)=(%w+)"))~", R"~(from,world to,Lua)~"},
    {R"~(gm("abc", ""))~", R"~(   )~"},
    {R"~(gm("abc", "()"))~", R"~(1 2 3 4)~"},
    {R"~(gm("a,b,,c", "([^,]*)"))~", R"~(a  b   c )~"},
    {R"~(gm("^a^b", "^%a"))~", R"~(^a ^b)~"},
    {R"~(gm("one two", "%a*"))~", R"~(one  two )~"},
    {R"~(string.gsub("hello world", "(%w+)", "%1 %1"))~", R"~(hello hello world world|2)~"},
    {R"~(string.gsub("hello world", "%w+", "%0 %0", 1))~", R"~(hello hello world|1)~"},
    {R"~(string.gsub("hello world from Lua", "(%w+)%s*(%w+)", "%2 %1"))~", R"~(world hello Lua from|2)~"},
    {R"~(string.gsub("home = $HOME, user = $USER", "%$(%w+)", {HOME="/home/roberto", USER="roberto"}))~", R"~(home = /home/roberto, user = roberto|2)~"},
    {R"~(string.gsub("4+5 = $return 4+5$", "%$(.-)%$", function (s) return load(s)() end))~", R"~(4+5 = 9|1)~"},
    {R"~(string.gsub("$name-$version.tar.gz", "%$(%w+)", {name="lua", version="5.2"}))~", R"~(lua-5.2.tar.gz|2)~"},
    {R"~(string.gsub("abc", "%w", {a=1, b=false}))~", R"~(1bc|3)~"},
    {R"~(err(string.gsub, "abc", "%w", {b=true}))~", R"~(false:invalid replacement value (a boolean))~"},
    {R"~(string.gsub("abc", "%w", function(c) if c == "b" then return false end return c:upper() end))~", R"~(AbC|3)~"},
    {R"~(string.gsub("hello hello", "^hello", "x"))~", R"~(x hello|1)~"},
    {R"~(string.gsub("abc", "%w*", "-"))~", R"~(--|2)~"},
    {R"~(string.gsub("abc", "", "-"))~", R"~(-a-b-c-|4)~"},
    {R"~(string.gsub("abc", "b*", "-"))~", R"~(-a--c-|4)~"},
    {R"~(string.gsub("THE (quick) fox", "%f[%a]%a+", "X"))~", R"~(X (X) X|3)~"},
    {R"~(string.gsub("abc", ".", "%%"))~", R"~(%%%|3)~"},
    {R"~(string.gsub("abc", "b", 5))~", R"~(a5c|1)~"},
    {R"~(string.gsub("hello", "l+", "L", 0))~", R"~(hello|0)~"},
    {R"~(string.gsub("hello", "()", "%1"))~", R"~(1h2e3l4l5o6|6)~"},
    {R"~(string.gsub("abc", "(a)(b)(c)", "%3%2%1"))~", R"~(cba|1)~"},
    {R"~(err(string.gsub, "abc", "(", ""))~", R"~(true:abc)~"},
    {R"~(err(string.gsub, "abc", ")", ""))~", R"~(false:invalid pattern capture)~"},
    {R"~(err(string.match, "abc", "[a"))~", R"~(false:malformed pattern (missing ']'))~"},
    {R"~(err(string.find, "abc", "%"))~", R"~(false:malformed pattern (ends with '%'))~"},
    {R"~(err(string.gsub, "abc", "%w", "%2"))~", R"~(false:invalid capture index)~"},
    {R"~(err(string.gsub, "abc", "%w", "%x"))~", R"~(false:invalid use of '%' in replacement string)~"},
    {R"~(err(string.match, "abc", "%1"))~", R"~(false:invalid capture index %1)~"},
    {R"~(err(string.match, "abc", "%b"))~", R"~(false:malformed pattern (missing arguments to '%b'))~"},
    {R"~(err(string.match, "abc", "%f"))~", R"~(false:missing '[' after '%f' in pattern)~"},
    {R"~(err(string.gsub, "abc", "%w", true))~", R"~(false:bad argument #3 to 'string.gsub' (string/function/table expected))~"},
    {R"~(err(string.gsub, "abc", "%w", function() return {} end))~", R"~(false:invalid replacement value (a table))~"},
    {R"~(string.format("%5.2f|%d|%x|%X|%o", 3.14159, 3.0, 255, 255, 8))~", R"~( 3.14|3|ff|FF|10)~"},
    {R"~(string.format("%q", 'a "q"\n\0\\\r1\0' .. "2\1"))~", R"~("a \"q\"\
\0\\\0131\0002\1")~"},
    {R"~(string.format("[%5s|%-5s|%.3s]", "a", "b", "abcdef"))~", R"~([    a|b    |abc])~"},
    {R"~(string.format("%s %s %s", 1, true, nil))~", R"~(1 true nil)~"},
    {R"~(string.format("%% %c%c", 76, 117))~", R"~(% Lu)~"},
    {R"~(string.format("%g %e %i %+d %05d", 1e20, 1, -3, 5, 42))~", R"~(1e+20 1.000000e+00 -3 +5 00042)~"},
    {R"~(string.format("%a", 1))~", R"~(0x1p+0)~"},
    {R"~(string.format("%10.4s|", "abcdefg"))~", R"~(      abcd|)~"},
    {R"~(err(string.format, "%d", 1.5))~", R"~(true:1)~"},
    {R"~(err(string.format, "%y", 1))~", R"~(false:invalid option '%y' to 'format')~"},
    {R"~(err(string.format, "%d"))~", R"~(false:bad argument #2 to 'string.format' (no value))~"},
    {R"~(err(string.format, "%123d", 1))~", R"~(false:invalid format (width or precision too long))~"},
    {R"~(err(string.format, "%------d", 1))~", R"~(false:invalid format (repeated flags))~"},
    {R"~(string.format("%s", string.rep("x", 120)):len())~", R"~(120)~"},
    {R"~(string.format("%-+ #0d", 1))~", R"~(+1)~"},
    {R"~(string.lower("HeLLo 1"))~", R"~(hello 1)~"},
    {R"~(string.upper("HeLLo 1"))~", R"~(HELLO 1)~"},
    {R"~(string.reverse("abc"))~", R"~(cba)~"},
    {R"~(string.reverse(""))~", R"~()~"},
};

class LuaStringAscii : public testing::TestWithParam<bool> {};

TEST_P(LuaStringAscii, ManualCasesGivePublishedResults) {
  LuaTestState state(GetParam());
  for (const AsciiCase& c : kAsciiCases) EXPECT_EQ(state.eval(c.expression), c.expected) << c.expression;
}

INSTANTIATE_TEST_SUITE_P(StockAndDoubleByte, LuaStringAscii, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "DoubleByteLibrary" : "StockLibrary";
                         });

}  // namespace
