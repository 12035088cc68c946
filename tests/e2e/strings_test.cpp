// String, number, random and dialog commands in the engine binary on small packed games.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/script_rows.h"

namespace {

// Each field of the expected output traces one line. len counts bytes, so 'ab表' is 2 + 2 = 4 in
// the code page. mid takes a 0-based start and a length clipped at the end: 'abcdef', 2, 3 gives
// cde, start 5 in 'abc' gives the empty text, and 4, 10 gives ef.
TEST(StringsGame, CommandsPrintTheirResults) {
  TestGame game;
  game.addScript("script/0.txt",
                 "len %1, 'ab表':print %1:print '|'\n"
                 "mid $1, 'abcdef', 2, 3:print $1:print '|'\n"
                 "mid $1, 'abc', 5, 1:print $1:print '|'\n"
                 "mid $1, 'abcdef', 4, 10:print $1:print '|'\n"
                 "count 'a,b,,c', ',', %2:print %2:print '|'\n"
                 "count 'アAア', 'ア', %2:print %2:print '|'\n"
                 "match 'abc', 'c', %3:print %3:print '|'\n"
                 "match 'abc', 'z', %3:print %3:print '|'\n"
                 "split 'a,,b', ',', $2, $3=none, $4:print $2 + $3 + $4:print '|'\n"
                 "split '1,0x1F', ',', %4, %5:print %4 + %5:print '|'\n"
                 "itos16 255, $5:print $5:print '|'\n"
                 "stoi16 'ff', %6:print %6:print '|'\n"
                 "mid $6, 'Mixed Case', 0, -1\n"
                 "upper $6:print $6:print '|'\n"
                 "lower $6:print $6:print '|'\n"
                 "rand %7, 5, 5:print %7:print '|'\n"
                 "rand %7, 1, 6:print %7 >= 1 && %7 <= 6\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // count counts separators, empty fields included (3 in 'a,b,,c'), and takes a two-byte ア as one
  // character. match gives the index or -1. split fills the empty field with its default none and
  // reads 0x1F as 31 for a number, so 1 + 31 = 32. itos16 writes upper case, and length -1 copies
  // the whole text.
  EXPECT_EQ(fromCp932(run.out), "4|cde||ef|3|2|2|-1|anoneb|32|FF|255|MIXED CASE|mixed case|5|1");
  EXPECT_EQ(run.log, "");
}

TEST(StringsGame, BadArgumentsAreReportedAndTheScriptGoesOn) {
  TestGame game;
  game.addScript("script/0.txt",
                 "stoi16 '7', %1\n"
                 "count 'abc', 'xy', %1:print %1\n"
                 "len %1:print '|'\n"
                 "mid $1, 'abc':print '|'\n"
                 "lower $undeclared\n"
                 "print 'end'\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // stoi16 sets %1 to 7. The count with a two-character separator reports and leaves %1 at 7 for
  // the print. len and mid without their inputs add nothing but the two bars.
  EXPECT_EQ(run.out, "7||end");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "第二引数が文字数が１文字ではありません\r\nscript/0.txt[2] count")) << log;
  // Calls short of arguments raise no argument-count report; only the separator check and the
  // undeclared string variable do.
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  EXPECT_TRUE(contains(log, "文字列変数が不正です")) << log;
}

// Short calls run: a missing input reads as 0 or the empty text, and a result position
// without an argument is dropped. Only the one-character check of count reports.
TEST(StringsGame, ShortCallsRunAndDropMissingResults) {
  const std::vector<ScriptRow> rows = {
      {"cal %1 = 7:len %1:print %1", "0"},
      {"mid $1, 'old', 0, -1:mid $1, 'abc':print '[' + $1 + ']'", "[]"},
      {"cal %1 = 7:rand %1:print %1", "0"},
      {"count 'a,b', ',':match 'abc', 'c':itos16 255:stoi16 'ff':print 'no result'", "no result"},
      {"mid $2, 'keep', 0, -1:split 'a,b':split 'a,b', ',':splitU 'a':print $2", "keep"},
      {"mid $1, 'ab', 0, -1:kana $1:print $1", "ab"},
      {"cal %1 = 7:count 'abc':print %1", "7"},
  };
  TestGame game;
  const GameRun run = runRows(game, rows);
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  // The seventh row's count has no separator, and the empty text is not one character, so it
  // reports while %1 keeps the 7 set before it.
  EXPECT_TRUE(contains(log, "第二引数が文字数が１文字ではありません\r\nscript/0.txt[7] count")) << log;
}

// Assignments belong to another family of commands: mid sets the strings here. Half-width
// katakana are lead bytes of the script scanner, so each text holds an even number of them.
TEST(StringsGame, KanaConvertsOnceTheRegexpLibraryIsLoaded) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  game.addScript("script/0.txt",
                 "mid $1, 'かが', 0, -1\n"
                 "kana $1, 'C':print $1:print '|'\n"  // no library loaded yet: unchanged
                 "regexp_create\n"
                 "kana $1, 'C':print $1:print '|'\n"
                 "mid $1, 'ガ', 0, -1:kana $1, 'k':print $1:print '|'\n"
                 "mid $1, 'ｶﾞｶﾞ', 0, -1:kana $1, 'K':print $1:print '|'\n"
                 "mid $1, 'かカｶﾞ', 0, -1:kana $1, 'Cc':print $1\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  // Before regexp_create the text stays かが. After it, C turns かが into カガ and k turns full-width ガ
  // into half-width ｶﾞ. K turns each half-width pair into a katakana followed by a separate
  // full-width voicing mark. Cc turns the full-width カ into か and leaves ｶﾞ as it was.
  EXPECT_EQ(run.out, toCp932("かが|カガ|ｶﾞ|カ゛カ゛|かかｶﾞ"));  // raw: the text's half-width bytes
  EXPECT_EQ(run.log, "");
}

TEST(StringsGame, ConfirmAndInformUseTheMessageBox) {
  TestGame game;
  game.addScript("script/0.txt", "confirm 'Continue?', %1:print %1\ninform 0.25\n");
  ASSERT_TRUE(game.pack());
  for (const char* answer : {"6", "7"}) {
    // The engine takes its message-box answer from this variable: 6 makes confirm store 1 and 7
    // makes it store 0, while both prompts are echoed to stderr.
    setenv("ENGINE_MESSAGEBOX_ANSWER", answer, 1);
    GameRun run = game.run();
    EXPECT_EQ(run.out, answer[0] == '6' ? "1" : "0");
    EXPECT_TRUE(contains(run.err, "Confirm: Continue?")) << run.err;
    EXPECT_TRUE(contains(run.err, "Information: 0.25")) << run.err;
  }
  // The environment is shared by the whole test process, so the answer is removed before later
  // tests start games.
  unsetenv("ENGINE_MESSAGEBOX_ANSWER");
}

}  // namespace

namespace {

// The same bodies called from Lua: results come back as values and lists.
TEST(StringsGame, CommandsFromLua) {
  TestGame game;
  game.addFile("dir/a.txt", "");
  game.addFile("test.lua",
               "local m = match('abc', 'c')\n"
               "print(m[1], ',', m[2], ',', m[3], '|')\n"
               "print(tostring(match('abc', 'z')), '|')\n"
               "local t = split('a,,b', ',')\n"
               "print(#t, t[1], t[2], t[3], '|')\n"
               "print(count('a,b,,c', ','), itos16(255), stoi16('ff'), '|')\n"
               "print(select('#', getLocalTime2(0)), '|')\n"
               "local y, mo, d, h = getLocalTime2(0)\n"
               "print(y, '-', mo, '-', d, ' ', h, '|')\n"
               "print(getWeek(2000, 1, 1), '|')\n"
               "local f = getFileList('dir', '*.txt', 0)\n"
               "print(#f, f[1], '|')\n"
               "print(getExtensionName('a/b.txt'), existFile('dir/a.txt'))\n");
  game.addScript("script/0.txt", "loadLua 'test.lua'\nprint '|own'\n");
  ASSERT_TRUE(game.pack());
  // In the POSIX zone JST-9 the clock runs nine hours ahead of UTC, so getLocalTime2(0) reads time
  // 0 as 1970-1-1 at hour 9.
  GameRun run = runInTimeZone(game, "JST-9");
  EXPECT_EQ(run.exitCode, 0);
  // From Lua, match returns a list printing as 3, 1 and c, or nil where the script command gives
  // -1. split keeps the empty middle field, so the list has 3 entries, and getLocalTime2 returns
  // six values.
  EXPECT_EQ(run.out, "3,1,c|nil|3ab|3FF255|6|1970-1-1 9|6|1dir/a.txt|.txt1|own");
  EXPECT_EQ(run.log, "");
}

}  // namespace
