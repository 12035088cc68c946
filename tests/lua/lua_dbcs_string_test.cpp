// Double-byte text in Lua's string library: each row is one behaviour of the engine's
// string functions on Shift-JIS characters (expressions use Lua's \x escapes).
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_test_state.h"

namespace {

// Characters used below (lead, second byte): A = 83 41, I = 83 43, U = 83 45,
// a character whose second byte is "\\" (83 5C), one whose second byte is "]" (81 5D),
// one whose second byte is the letter "a" (82 61).
#define A "\x83\x41"
#define I "\x83\x43"
#define U "\x83\x45"

struct Case {
  const char* expression;
  std::string expected;
};

const Case kCases[] = {
    // mblen counts characters; a lone lead byte or a bad second byte is one character each.
    {R"~(string.mblen(""))~", "0"},
    {R"~(string.mblen("\x83\x41\x83\x43\x83\x45a"))~", "4"},
    {R"~(string.mblen("a\x83"))~", "2"},
    {R"~(string.mblen("\x83\x0a"))~", "2"},
    // mbsub selects characters.
    {R"~(string.mbsub("\x83\x41\x83\x43\x83\x45", 2))~", I U},
    {R"~(string.mbsub("\x83\x41\x83\x43\x83\x45", 1, 1))~", A},
    {R"~(string.mbsub("\x83\x41\x83\x43\x83\x45", 2, 2))~", I},
    {R"~(string.mbsub("\x83\x41\x83\x43\x83\x45", 4))~", ""},
    {R"~(string.mbsub("\x83\x41\x83\x43", 1, 3))~", A I},
    {R"~(string.mbsub("abc", -2))~", "bc"},
    {R"~(string.mbsub("abc", 0))~", "abc"},
    {R"~(string.mbsub("abc", 3, 2))~", ""},
    // Positions beyond any integer (or none at all) clamp to the ends.
    {R"~(string.mbsub("abc", -2^63))~", "abc"},
    {R"~(string.mbsub("abc", -1/0, 1/0))~", "abc"},
    {R"~(string.mbsub("abc", 2, 2^63))~", "bc"},
    {R"~(string.mbsub("abc", 0/0, 0/0))~", ""},
    {R"~(string.mbsub("abc", 1/0))~", ""},
    // upper / lower leave double-byte characters alone, also a second byte that is a letter.
    {R"~(string.upper("a\x82\x61z"))~", "A\x82\x61Z"},
    {R"~(string.lower("A\x82\x41Z"))~", "a\x82\x41z"},
    {R"~(("a\x82\x61"):upper())~", "A\x82\x61"},
    // reverse keeps each character's bytes in order.
    {R"~(string.reverse("\x83\x41\x83\x43"))~", I A},
    {R"~(string.reverse("a\x83\x41z"))~", "z" A "a"},
    {R"~(string.reverse("ab\x83"))~", "\x83" "ba"},
    // "." is one character, single or double; find gives byte positions.
    {R"~(string.match("\x83\x41x", "."))~", A},
    {R"~(string.find("\x83\x41x", "."))~", "1|2"},
    {R"~(string.find("x\x83\x41", ".", 2))~", "2|3"},
    {R"~(string.find("\x83\x41x", "x"))~", "3|3"},
    // A pattern item never matches a second byte alone.
    {R"~(string.gsub("\x83\x41", "A", "x"))~", A "|0"},
    {R"~(string.gsub("\x83\x5C\x83\x5Cz", "\\", "/"))~", "\x83\x5C\x83\x5Cz|0"},
    {R"~(string.match("\x83\x41\x83\x41", ".*A"))~", "nil"},
    {R"~(string.gsub("\x83\x41z\x83\x43", ".", "<%0>"))~", "<" A "><z><" I ">|3"},
    // Repetitions take and give back whole characters.
    {R"~(string.match("\x83\x41\x83\x43\x83\x45", "(.*)\x83\x45"))~", A I},
    {R"~(string.match("\x83\x41\x83\x43\x83\x45", "(.-)\x83\x43"))~", A},
    {R"~(string.match("\x83\x41\x83\x41\x83\x43", "\x83\x41+"))~", A A},
    {R"~(string.match("\x83\x43", "\x83\x41?\x83\x43"))~", I},
    {R"~(string.match("z\x83\x41\x83\x43", "(.+)(.)"))~", "z" A "|" I},
    // Sets: a double-byte character is one member, ranges compare codes.
    {R"~(string.match("x\x83\x41\x83\x43y", "[\x83\x41\x83\x43]+"))~", A I},
    {R"~(string.match("\x83\x41\x83\x42", "[\x83\x42]"))~", "\x83\x42"},
    {R"~(string.match("\x83\x41", "[A]"))~", "nil"},
    {R"~(string.match("a\x83\x45z", "[\x83\x40-\x83\x96]+"))~", U},
    {R"~(string.match("\x83\x45", "[a-\x83\x96]"))~", U},
    {R"~(string.match("\x81\x5D\x81\x5Dx", "[\x81\x5D]+"))~", "\x81\x5D\x81\x5D"},
    {R"~(string.match("\x81\x5D", "[%\x81\x5D]"))~", "\x81\x5D"},
    {R"~(string.match("\x83\x41z", "[^\x83\x41]"))~", "z"},
    // Classes do not contain double-byte characters.
    {R"~(string.match("\x83\x41", "%a"))~", "nil"},
    {R"~(string.match("\x83\x41", "%A"))~", A},
    // %f looks at single bytes.
    {R"~(string.find("\x83\x41A", "%f[A]"))~", "nil"},
    // gmatch and gsub move on by whole characters after an empty match.
    {R"~(gm("\x83\x41z\x83\x43", "."))~", A " z " I},
    {R"~(gm("\x83\x41z", "()"))~", "1 3 4"},
    {R"~(string.gsub("\x83\x41z", "", "-"))~", "-" A "-z-|3"},
    // %q: a second byte "\\" is written as it is; a lead byte at the end as an escape.
    {R"~(string.format("%q", "\x83\x5C"))~", "\"\x83\x5C\""},
    {R"~(string.format("%q", "\x83\x5C\\"))~", "\"\x83\x5C\\\\\""},
    {R"~(string.format("%q", "a\x83"))~", "\"a\\131\""},
    {R"~(load("return " .. string.format("%q", "\x83\x5C\x83\x22\x83"))())~", "\x83\x5C\x83\x22\x83"},
    // eachmbc walks the characters.
    {R"~((function() local t = {} for c in eachmbc("\x83\x41z\x83\x43") do t[#t+1] = c end
          return table.concat(t, ",") end)())~",
     A ",z," I},
    {R"~((function() local n = 0 for c in eachmbc("") do n = n + 1 end return n end)())~", "0"},
    // The string table: the 14 published functions, mbsub and mblen.
    {R"~((function() local n = 0 for k in pairs(string) do n = n + 1 end return n end)())~", "16"},
};

TEST(LuaDbcsString, DoubleByteCharactersAreOneCharacter) {
  LuaTestState state(true);
  for (const Case& c : kCases) EXPECT_EQ(state.eval(c.expression), c.expected) << c.expression;
}

TEST(LuaDbcsString, GreedyRepetitionOverLongDoubleByteRun) {
  LuaTestState state(true);
  // Backing off from the end of a long run must land on character starts only.
  std::string run;
  for (int i = 0; i < 2000; ++i) run += A;
  lua_pushlstring(state.get(), run.data(), run.size());
  lua_setglobal(state.get(), "run");
  EXPECT_EQ(state.eval(R"~(#string.match(run .. "\x83\x43", "(.*)\x83\x43"))~"), "4000");
  EXPECT_EQ(state.eval(R"~(string.match(run, ".*A"))~"), "nil");
}

// Patterns and subjects made of pattern syntax, lead bytes, second bytes and a lone lead
// byte at the end: whatever they are, the functions give a result or a Lua error.
TEST(LuaDbcsString, ArbitraryPatternsStayWithinTheirStrings) {
  LuaTestState state(true);
  state.run(R"~(
    local alphabet = {"\x83", "\x41", "]", "[", "%", "^", "-", "*", "+", "?", ".", "(", ")", "$",
                      "a", "\x5C", "\x5D", "b", "f", "1", "\x81", "\x40", "\xFC", "\0"}
    local seed = 12345
    local function nextInt(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n + 1 end
    local function text(len) local t = {} for i = 1, len do t[i] = alphabet[nextInt(#alphabet)] end
      return table.concat(t) end
    for i = 1, 3000 do
      local s, p = text(nextInt(12) - 1), text(nextInt(8) - 1)
      pcall(string.find, s, p, nextInt(14) - 3)
      pcall(string.match, s, p)
      pcall(string.gsub, s, p, "%0")
      pcall(function() for a in string.gmatch(s, p) do end end)
      pcall(string.format, "%q", s)
      pcall(load, "return '" .. s .. "'")
      pcall(load, "return [[" .. s .. "]]")
    end
    done = true
  )~");
  EXPECT_EQ(state.eval("done"), "true");
}

}  // namespace
