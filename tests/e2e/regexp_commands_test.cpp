// Scripts that use the regular-expression commands, run by the engine binary in a test
// game whose plugin/ folder holds the built library.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"

namespace {

// Every command of the family from the own script; results printed one per line. No match
// leaves the position and the text as they were; regexp_count counts substitutions only.
TEST(RegexpEndToEnd, ScriptsUseEveryCommand) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  game.addScript("script/0.txt",
                 "regexp_create\n"
                 "regexp_create\n"
                 "regexp_match \"abcd\", \"/bc/\", %0, %1, $0\n"
                 "print %0, \",\", %1, \",\", $0, \"\\n\"\n"
                 "regexp_match \"abcd\", \"/x/\", %0, %1, $0\n"
                 "print %0, \",\", %1, \",\", $0, \"\\n\"\n"
                 "regexp_count \"a-b-c\", \"s/-/+/g\", %2\n"
                 "print %2, \"\\n\"\n"
                 "regexp_count \"a-b-c\", \"s/-/+/\", %2\n"
                 "print %2, \",\"\n"
                 "regexp_count \"a-b-c\", \"m/-/\", %2\n"
                 "print %2, \"\\n\"\n"
                 "regexp_replace \"me@host\", \"s/(\\w+)@(\\w+)/$2 at $1/\", $1\n"
                 "print $1, \"\\n\"\n"
                 "regexp_trans \"hello\", \"tr/a-y/b-z/\", $1\n"
                 "print $1, \"\\n\"\n"
                 "regexp_split \"x,y,,z\", \"/,/\", $2, $3, $4=none, $5\n"
                 "print $2, \"|\", $3, \"|\", $4, \"|\", $5, \"\\n\"\n"
                 "regexp_replace \"表n十[ソ]\", \"s/[\\[\\]]/!/kg\", $1\n"
                 "print $1, \"\\n\"\n"
                 "regexp_split \"表\\ソ\", \"/\\\\/k\", $2, $3\n"
                 "print $2, \"|\", $3, \"\\n\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out),
            "1,2,bc\n"
            "1,0,bc\n"
            "2\n"
            "1,0\n"
            "host at me\n"
            "ifmmp\n"
            "x|y|none|z\n"
            "表n十!ソ!\n"
            "表|ソ\n");
  EXPECT_EQ(run.log, "");
}

// print turns backslash and "n" into a line break only once the library is loaded, and
// never the second byte of "表" followed by "n".
TEST(RegexpEndToEnd, PrintLineBreaksFollowTheLibrary) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  game.addScript("script/0.txt",
                 "print \"a\\nb表n|\"\n"
                 "regexp_create\n"
                 "print \"a\\nb表n|\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "a\\nb表n|a\nb表n|");
}

// Without the library regexp_create reports it and the other commands change nothing.
TEST(RegexpEndToEnd, MissingLibraryIsReported) {
  TestGame game;
  game.addScript("script/0.txt",
                 "regexp_create\n"
                 "$0 = \"old\"\n"
                 "regexp_replace \"abc\", \"s/b/x/\", $0\n"
                 "print $0, \"\\n\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "abc\\n");
  EXPECT_NE(fromCp932(run.log).find("bregexp.dll の読み込みに失敗しました"), std::string::npos) << run.err;
}

// The same commands as Lua helper functions: lists from 1, nil for no match.
TEST(RegexpEndToEnd, LuaScriptsGetListsAndNil) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  game.addScript("script/0.txt", "loadLua \"regexp.lua\"\nend\n");
  game.addFile("regexp.lua", toCp932(
                                 "regexp_create()\n"
                                 "local m = regexp_match('abcd', '/bc/')\n"
                                 "print(m[1], ',', m[2], ',', m[3], '\\n')\n"
                                 "print(tostring(regexp_match('abcd', '/x/')), '\\n')\n"
                                 "print(regexp_count('a-b-c', 's/-/+/g'), '\\n')\n"
                                 "print(regexp_replace('表n十[', 's/\\\\[/]/kg'), '\\n')\n"
                                 "print(regexp_trans('abc', 'tr/a-c/A-C/'), '\\n')\n"
                                 "local p = regexp_split('x,y,,z,,', '/,/')\n"
                                 "print(#p, ':', table.concat(p, '|'), '\\n')\n"
                                 "print(#regexp_split('', '/,/'), #regexp_split(',,', '/,/'), '\\n')\n"));
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out),
            "1,2,bc\n"
            "nil\n"
            "2\n"
            "表n十]\n"
            "ABC\n"
            "4:x|y||z\n"
            "10\n")
      << run.err;
}

}  // namespace
