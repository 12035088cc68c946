// Read-ahead from the engine binary: after lookahead the images the coming lines name come
// from the cache (their loose files are gone by then) up to a stop name; lookahead2 reads
// the coming speaker line's voice into the sound cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/game_fixture.h"

namespace {

// Runs the command with the game folder as working directory and discards its output; true only
// when the whole shell command exits with status 0.
bool shellIn(const TestGame& game, const std::string& command) {
  return std::system(("cd '" + game.gameFolder() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(LookaheadGame, ImagesAndVoicesOfTheComingLinesComeFromTheCaches) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("bregexp.so"));
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  game.addFile("keep.txt", "");
  // Makes four 8x8 images and two identical short Ogg voices; "|| exit 1" lets one failed convert
  // fail the command, so the ASSERT stops the test before packing.
  ASSERT_TRUE(shellIn(game, "for n in a b stop late; do convert -size 8x8 xc:red $n.png || exit 1; done && "
                            "mkdir -p vo/x00 && sox -n -r 44100 -c 2 -b 16 t.wav synth 0.2 sine 440 && "
                            "oggenc -Q -o vo/x00/kx0012.ogg t.wav && cp vo/x00/kx0012.ogg vo/x00/kx0099.ogg"));
  game.addScript("script/0.txt", "goto *scene\n");
  // The lookahead_set pattern keeps the first double-quoted text of each sp line, so sp 1,
  // "a.png", 0, 0 names a.png. Every deleteFile runs after lookahead and lookahead2, so an item
  // can load afterwards only from a cache. The two speaker lines after end are the coming lines
  // whose voices lookahead2 scans.
  game.addScript("script/scene.txt",
                 "*scene\n"
                 "screen 320, 240, 320, 2\n"
                 "sd_create\n"
                 "lookahead_set 'sp', 's/^[^\"]*\"([^\"]*)\".*$/$1/', 0\n"
                 "lookahead_stop 'stop.png'\n"
                 "lookahead\n"
                 "lookahead2\n"
                 "deleteFile 'a.png', %9\n"
                 "deleteFile 'b.png', %9\n"
                 "deleteFile 'stop.png', %9\n"
                 "deleteFile 'late.png', %9\n"
                 "deleteFile 'vo/x00/kx0012.ogg', %9\n"
                 "deleteFile 'vo/x00/kx0099.ogg', %9\n"
                 "sp 1, \"a.png\", 0, 0\n"
                 "sp 2, \"b.png\", 0, 0\n"
                 "sp 3, \"stop.png\", 0, 0\n"
                 "sp 4, \"late.png\", 0, 0\n"
                 "sp_exist 1, %1\nsp_exist 2, %2\nsp_exist 3, %3\nsp_exist 4, %4\n"
                 "print %1, %2, %3, %4\n"
                 "sd 3, 'vo/x00/kx0012.ogg', 0, 0, 100, 0, 1, 0\n"
                 "sd 4, 'vo/x00/kx0099.ogg', 0, 0, 100, 0, 1, 0\n"
                 "end\n"
                 "【Hero,kx0012】\n"
                 "【Hero,kx0099】\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "LookaHead=1;CacheMaxSize=64");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // "2220" traced: sp 1 to 3 find a.png, b.png and stop.png in the cache (the stop name is itself
  // read ahead), while late.png, after the stop, is gone and sp_exist 4 gives 0.
  EXPECT_EQ(run.out, "2220") << run.err;
  const std::string log = fromCp932(run.log);
  // Only the first coming speaker line's voice, kx0012, is read ahead, so kx0099 fails on disk
  // just as late.png does.
  for (const char* name : {"late.png", "kx0099.ogg"})
    EXPECT_TRUE(contains(log, std::string(name) + " No such file or directory")) << name << "\n" << log;
  // The trailing space keeps a name from matching only as part of a longer logged path; cached
  // items leave no entry of any kind.
  for (const char* name : {"a.png", "b.png", "stop.png", "kx0012.ogg"})
    EXPECT_FALSE(contains(log, std::string(name) + " ")) << name << "\n" << log;
}

// A voice name of more than 20 bytes is not read ahead, without a report: its sd reads the
// file and plays it. One of 20 bytes is read ahead (its file is gone when it plays).
TEST(LookaheadGame, VoicesTooLongToReadAheadPlayFromTheirFiles) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  // fits is 4 + 16 = 20 bytes, the largest length read ahead; over is 4 + 17 = 21 bytes.
  const std::string fits = "kx00" + std::string(16, 'a'), over = "kx00" + std::string(17, 'b');
  ASSERT_TRUE(shellIn(game, "mkdir -p vo/x00 && sox -n -r 44100 -c 2 -b 16 t.wav synth 0.2 sine 440 && "
                            "oggenc -Q -o vo/x00/" + fits + ".ogg t.wav && cp vo/x00/" + fits + ".ogg vo/x00/" +
                                over + ".ogg"));
  game.addScript("script/0.txt", "goto *scene\n");
  game.addScript("script/scene.txt",
                 "*scene\n"
                 "screen 320, 240, 320, 2\n"
                 "sd_create\n"
                 "lookahead2\n"
                 "lookahead2\n"
                 "deleteFile 'vo/x00/" + fits + ".ogg', %9\n"
                 "sd 20, 'vo/x00/" + fits + ".ogg', 0, 0, 100, 0, 1, 0\n"
                 "sd 21, 'vo/x00/" + over + ".ogg', 0, 0, 100, 0, 1, 0\n"
                 "sd_status 20, %1\nsd_status 21, %2\nprint %1, %2\n"
                 "end\n"
                 "【Hero," + over + "," + fits + "】\n");
  ASSERT_TRUE(game.pack());
  GameRun run = runWithSettings(game, "LookaHead=1");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Both channels give status 0 although fits.ogg no longer exists on disk.
  EXPECT_EQ(run.out, "00") << run.err;
  // A report numbered "1：" would mean the over-long name was reported; skipping it must stay
  // silent.
  EXPECT_FALSE(contains(fromCp932(run.log), "1：")) << fromCp932(run.log);
}

}  // namespace
