// fileDownload and isNetworkAlive from the engine binary, against the local test server.
#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"
#include "platform/http_test_server.h"

namespace {

// The server's /letters body, made the same way the server makes it.
std::string serverLetters() {
  // Runs python3 with the same seeded generator, so the expected body is recomputed rather than
  // stored; it needs python3 on the PATH.
  return commandOutput("python3 -c \"import random,sys;r=random.Random(7);"
                       "sys.stdout.write(''.join(r.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(1<<20)))\"");
}

TEST(NetworkGame, DownloadsInTheOwnScriptAndLuaAndFailuresGiveEmptyText) {
  HttpTestServer server({});
  ASSERT_GT(server.port, 0);
  TestGame game;
  // The Lua file fetches the same URL through the Lua binding, writes the body to lua.bin and
  // prints its length, so both download paths are checked against one body.
  game.addFile("get.lua",
               "local body = fileDownload('" + server.url("/letters") + "')\n"
               "local f = io.open('lua.bin', 'wb') f:write(body) f:close()\n"
               "print('lua ', #body, '|')\n");
  // The script prints a length after each download: 1048576 for /letters, then 0 for /chunked and
  // 0 for the ftp URL. The last four calls have bad arguments, and each must log an error while $s
  // keeps 'kept'.
  game.addScript("script/0.txt",
                 "string s = 'old'\n"
                 "int n = 5\n"
                 "fileDownload '" + server.url("/letters") + "', $s\n"
                 "saveFile 'own.bin', 0, $s\n"
                 "len %n, $s:print %n:print '|'\n"
                 "fileDownload '" + server.url("/chunked") + "', $s\n"
                 "len %n, $s:print %n:print '|'\n"
                 "string s = 'old'\n"
                 "fileDownload 'ftp://127.0.0.1/letters', $s\n"
                 "len %n, $s:print %n:print '|'\n"
                 "isNetworkAlive %n:print %n:print '|'\n"
                 "loadLua 'get.lua'\n"
                 "string s = 'kept'\n"
                 "fileDownload 5, $s\n"
                 "fileDownload 'x', 5\n"
                 "fileDownload 'x'\n"
                 "isNetworkAlive 'n'\n"
                 "print $s\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // isNetworkAlive depends on the host, so the fourth field may be 0 or 1.
  EXPECT_TRUE(run.out == "1048576|0|0|0|lua 1048576|kept" || run.out == "1048576|0|0|1|lua 1048576|kept") << run.out;
  const std::string letters = serverLetters();
  // 1u << 20 is 1048576, the length the script printed.
  ASSERT_EQ(letters.size(), 1u << 20);
  EXPECT_TRUE(readWholeFile(game.gameFolder() + "/own.bin") == letters);
  EXPECT_TRUE(readWholeFile(game.gameFolder() + "/lua.bin") == letters);
  // The engine log is CP932, so it is converted before matching the Japanese error texts.
  const std::string log = fromCp932(run.log);
  for (const char* text : {"第一引数が文字列ではありません", "第二引数の文字列変数が不正です", "引数の数が不正です",
                           "第一引数の数値変数が不正です"})
    EXPECT_TRUE(contains(log, text)) << text << "\n" << log;
}

}  // namespace
