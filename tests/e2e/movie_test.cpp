// Movies in sprites through the engine binary: a one-frame-per-second red, green, blue
// movie in every worker kind and as Theora, sampled in screenshots while it plays and
// after its one pass; image switches and the other commands that could release what a
// movie writes into; the first frame of a movie that never advances; the sound track
// in slot 0 (disk capture, sox); and the reports of broken movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "movie/movie_fixture.h"
#include "sound/movie/movie_writer.h"

namespace {

bool shellInGame(const TestGame& game, const std::string& command) {
  return std::system(("cd '" + game.gameFolder() + "' && { " + command + "; } >/dev/null 2>&1").c_str()) == 0;
}

std::string buildDir() {
  const char* dir = std::getenv("ENGINE_BUILD_DIR");
  return dir ? dir : ".";
}

// Script lines that wait until `ms` have passed since %0, drawing meanwhile, then save
// a screenshot of the whole screen (width x height) and print "name earlier before after|":
// the ms since %0 at the last two clock readings before the shot's draw (%3 holds the one
// before the first, 0 if nothing set it) and after the screenshot.
std::string shotAt(int ms, const std::string& name, int width = 320, int height = 240) {
  return "for %1, 1, 5000\ncal %4 = %3\ndraw\ntimeGetTime %2\ncal %3 = %2 - %0\nif (%3 >= " + std::to_string(ms) +
         ") break\nsleep 5\nnext\ndraw\nsetScreenShot " + std::to_string(width) + ", " + std::to_string(height) +
         "\nsaveScreenShot \"" + name + "\", 1, 24, 9, 0\ntimeGetTime %2\ncal %2 = %2 - %0\nprint \"" + name +
         " \", %4, \" \", %3, \" \", %2, \"|\"\n";
}

// The colour of one pixel of a screenshot, each channel rounded to 0 or 255.
uint32_t colourAt(const TestGame& game, const std::string& name, int x, int y) {
  const std::string rgb = commandOutput("convert '" + game.gameFolder() + "/" + name + "' -crop 1x1+" +
                                        std::to_string(x) + "+" + std::to_string(y) + " -depth 8 rgb:- 2>/dev/null");
  if (rgb.size() != 3) return 0xDEAD;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) out = out << 8 | (static_cast<uint8_t>(rgb[i]) > 127 ? 0xFF : 0);
  return out;
}

// red.jpg, green.jpg, blue.jpg (320 x 240) and the three-frame movies made of them.
void makeFrames(const TestGame& game) {
  ASSERT_TRUE(shellInGame(game, "convert -size 320x240 xc:red red.jpg && convert -size 320x240 xc:lime green.jpg && "
                          "convert -size 320x240 xc:blue blue.jpg && convert -size 320x240 xc:yellow bg.png"));
  ASSERT_TRUE(shellInGame(game, buildDir() + "/tools/pack/pack movie rgb.mjpg --mjpg --size 320x240 --fps 1 red.jpg green.jpg "
                                       "blue.jpg"));
  ASSERT_TRUE(shellInGame(game, buildDir() + "/tools/theora-encode/theora-encode rgb.ogv 320 240 1 FF0000:1 00FF00:1 "
                                       "0000FF:1 && " +
                              buildDir() + "/tools/pack/pack movie rgb.thor --thor --size 320x240 --frames 3 --fps 1 rgb.ogv"));
}

// The picture of the red, green, blue movie (one frame a second) in its second `second`:
// played once, yellow (the background) after the pass, the sprite being gone; endless,
// the pass again.
uint32_t rgbMovieColour(long second, bool endless = false) {
  static constexpr uint32_t kFrames[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
  if (endless) second %= 3;
  return second < 3 ? kFrames[second] : 0xFFFF00u;
}

// The colours of the movie's frames due from movie time `from` to `to` (ms).
std::vector<uint32_t> dueColours(long from, long to, bool endless = false) {
  std::vector<uint32_t> due;
  for (long second = from / 1000; second <= to / 1000; ++second) due.push_back(rgbMovieColour(second, endless));
  return due;
}

bool among(uint32_t colour, const std::vector<uint32_t>& colours) {
  return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

// The four movies play at once, one in each quarter of a 640 x 480 screen, and are sampled
// at mid-frame times. Each movie started somewhere between the clock readings around the
// sp_ani lines; a shot's picture is the frame due at some moment between the reading
// before the last draw of the wait (a worker may still be writing the frame that fell due
// since) and the end of the screenshot. On a machine that keeps up that span lies inside
// one frame and only that frame's colour passes; a stall that stretches it over a frame's
// end lets each frame due in it pass.
TEST(MovieGame, RedGreenBlueInEveryKindThenTheSpriteGoes) {
  struct Case {
    const char* what;
    const char* file;
    int kind;
    int x, y;  // the quarter's centre
  };
  const Case cases[] = {{"kind 0", "rgb.mjpg", 0, 160, 120},
                        {"kind 1", "rgb.mjpg", 1, 480, 120},
                        {"kind 2", "rgb.mjpg", 2, 160, 360},
                        {"Theora", "rgb.thor", 0, 480, 360}};
  TestGame game;
  makeFrames(game);
  ASSERT_TRUE(shellInGame(game, "convert -size 640x480 xc:yellow bg640.png"));
  ASSERT_TRUE(game.addPlugin("TheoraLib.so"));
  // A yellow background in sprite 9 behind the movies; a first draw before they start, so
  // their clocks do not count the renderer's warm-up. %5: the clock before the sp_ani lines.
  std::string script = "screen 640, 480, 640, 10\ntheora_create\nsp 9, \"bg640.png\", 0, 0\ndraw\ntimeGetTime %5\n";
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    script += "sp_ani " + std::to_string(i + 1) + ", \"" + c.file + "\", 0, 1, " + std::to_string(c.kind) +
              ", 0, 0\nsp_xy " + std::to_string(i + 1) + ", " + std::to_string(c.x) + ", " + std::to_string(c.y) +
              "\n";
  }
  script += "timeGetTime %0\ncal %5 = %0 - %5\nprint \"start \", %5, \"|\"\n";
  const char* shots[] = {"a.png", "b.png", "c.png", "d.png"};
  const int at[] = {500, 1500, 2500, 3400};
  for (int s = 0; s < 4; ++s) script += shotAt(at[s], shots[s], 640, 480);
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(run.log, "script/0.txt[")) << fromCp932(run.log);  // nothing reported
  const std::vector<std::string> printed = printedItems(run.out);
  ASSERT_EQ(printed.size(), 5u) << run.out;
  long startSpan = -1;
  ASSERT_EQ(std::sscanf(printed[0].c_str(), "start %ld", &startSpan), 1) << printed[0];
  for (int s = 0; s < 4; ++s) {
    long earlier = -1, before = -1, after = -1;
    ASSERT_EQ(std::sscanf(printed[s + 1].c_str(), (std::string(shots[s]) + " %ld %ld %ld").c_str(), &earlier,
                          &before, &after),
              3)
        << printed[s + 1];
    EXPECT_GE(before, at[s]);
    // The frames due between the earliest and the latest movie time of the draw.
    const std::vector<uint32_t> due = dueColours(earlier, after + startSpan);
    for (const Case& c : cases) {
      const uint32_t colour = colourAt(game, shots[s], c.x, c.y);
      EXPECT_TRUE(among(colour, due)) << c.what << " in " << printed[s + 1] << ", start " << startSpan << ": "
                                      << std::hex << colour;
    }
  }
}

// A movie sprite keeps what the commands around it say: the state property commands gave
// it in the same frame, its picture after a fast-forward; a group (spg) or a string
// sprite (ssp) over it stops the movie first; a name too long for the slot is refused.
TEST(MovieGame, MovieSpriteStateAcrossPropertiesGroupStringAndFastForward) {
  TestGame game;
  makeFrames(game);
  const std::string shot = "setScreenShot 320, 240\nsaveScreenShot ";
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 10\nsp 9, \"bg.png\", 0, 0\n"
                 // 1: a quarter-size sprite moved right before sp_ani in the same frame.
                 "sp 1, \"blue.jpg\", 0, 0\nsp_wh 1, 25, 25\ndraw\nsp_xy 1, 200, 120\ntimeGetTime %8\n"
                 "sp_ani 1, \"rgb.mjpg\", 0, 0, 1, 0, 0\nsp_ga 1, %0\nprint \"alpha \", %0, \"|\"\n"
                 "draw\n" + shot + "\"a.png\", 1, 24, 9, 0\n"
                 // The latest movie time the shot's draw may have had.
                 "timeGetTime %9\ncal %9 = %9 - %8\nprint \"a.png \", %9, \"|\"\nsp_d 1\n"
                 // 3 and 4: a group sprite and a string sprite over a playing movie.
                 "sp_ani 3, \"rgb.mjpg\", 0, 0, 1, 0, 0\nsp_ani 4, \"rgb.mjpg\", 0, 0, 1, 0, 0\ndraw\n"
                 "spg 3, 64, 64, 0\nssp 4, \"abc\", 0\ndraw\ndraw\n"
                 "sp_alv 3, 4, %0\nsp_exist 3, %1\nsp_exist 4, %2\n"
                 "print \"gone \", %0, \" \", %1, \" \", %2, \"|\"\nsp_d 3\nsp_d 4\n"
                 "sp_ani 5, \"" + std::string(300, 'm') + ".mjpg\", 0, 0, 1, 0, 0\nsp_exist 5, %0\n"
                 "print \"long \", %0, \"|\"\n"
                 // 2: a movie started during a fast-forward; stopMode goes on at *load_lb, where
                 // the movie starts again. %8: the clock before that start.
                 "setJump\nsp_ani 2, \"rgb.mjpg\", 0, 0, 1, 0, 0\ntimeGetTime %8\nstopMode\nend\n*load_lb\n"
                 "sp_alv 2, 2, %0\nprint \"alive \", %0, \"|\"\ntimeGetTime %0\ncal %8 = %0 - %8\n"
                 "print \"restart \", %8, \"|\"\n" + shotAt(500, "b.png") + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> printed = printedItems(run.out);
  ASSERT_EQ(printed.size(), 7u) << run.out << fromCp932(run.log);
  EXPECT_EQ(printed[0], "alpha 255");
  EXPECT_EQ(printed[2] + "|" + printed[3] + "|" + printed[4], "gone 0 2 2|long 0|alive 1") << fromCp932(run.log);
  long aLatest = -1, restartSpan = -1, bEarlier = -1, bBefore = -1, bAfter = -1;
  ASSERT_EQ(std::sscanf(printed[1].c_str(), "a.png %ld", &aLatest), 1) << printed[1];
  ASSERT_EQ(std::sscanf(printed[5].c_str(), "restart %ld", &restartSpan), 1) << printed[5];
  ASSERT_EQ(std::sscanf(printed[6].c_str(), "b.png %ld %ld %ld", &bEarlier, &bBefore, &bAfter), 3) << printed[6];
  // The frame due at the shot's draw: the first one unless the machine stalled for a
  // second (the movies play endlessly).
  // 80 x 60 around (200, 120): x 160..239; at the centre it would cover x 120..199.
  EXPECT_TRUE(among(colourAt(game, "a.png", 200, 120), dueColours(0, aLatest, true))) << printed[1];
  EXPECT_EQ(colourAt(game, "a.png", 130, 120), 0xFFFF00u);
  EXPECT_TRUE(among(colourAt(game, "b.png", 160, 120), dueColours(bEarlier, bAfter + restartSpan, true)))
      << printed[5] << " " << printed[6];
  const std::string log = fromCp932(run.log);
  EXPECT_FALSE(contains(log, "(ifList)")) << log;
  EXPECT_TRUE(contains(log, std::string(300, 'm') + ".mjpg 名前が長すぎます")) << log;
}

// Whether a run's log holds no fault report: none with a script place, and no texture
// write that a worker reports bare.
bool reportsNothing(const GameRun& run) {
  return !contains(run.log, "script/0.txt[") && !contains(run.log, "writeTexture");
}

// An image switch over a playing movie stops the movie first, in every worker kind and
// every form of the switch: at once, with a cross-fade, cross-faded after a delay. Twice
// in a row: a worker left writing would paint its frames over the second image, where the
// first one it wrote into had lost its textures.
TEST(MovieGame, AnImageSwitchStopsThePlayingMovieFirst) {
  struct Case {
    const char* what;
    const char* file;
    int kind;
    const char* fadeAndDelay;  // arguments 6 and 7 of the first switch
    int x, y;
  };
  const Case cases[] = {{"kind 0 at once", "rgb.mjpg", 0, "0, 0", 160, 120},
                        {"kind 1 cross-faded", "rgb.mjpg", 1, "300, 0", 480, 120},
                        {"kind 2 delayed", "rgb.mjpg", 2, "300, 200", 160, 360},
                        {"Theora at once", "rgb.thor", 0, "0, 0", 480, 360}};
  TestGame game;
  makeFrames(game);
  ASSERT_TRUE(shellInGame(game, "convert -size 640x480 xc:yellow bg640.png && convert -size 320x240 xc:white w.png && "
                                "convert -size 320x240 xc:magenta m.png"));
  ASSERT_TRUE(game.addPlugin("TheoraLib.so"));
  std::string script = "screen 640, 480, 640, 10\ntheora_create\nsp 9, \"bg640.png\", 0, 0\n";
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const std::string n = std::to_string(i + 1);
    script += "sp_ani " + n + ", \"" + c.file + "\", 0, 0, " + std::to_string(c.kind) + ", 0, 0\nsp_xy " + n + ", " +
              std::to_string(c.x) + ", " + std::to_string(c.y) + "\n";
  }
  script += "draw\nsleep 300\n";
  for (int i = 0; i < 4; ++i)
    script += "sp_st " + std::to_string(i + 1) + ", \"w.png\", 0, 320, 240, " + cases[i].fadeAndDelay + "\n";
  // Each movie would have shown its next frames by the shots.
  script += "timeGetTime %0\n" + shotAt(1300, "w.png", 640, 480);
  for (int i = 0; i < 4; ++i) script += "sp_st " + std::to_string(i + 1) + ", \"m.png\", 0, 320, 240, 0, 0\n";
  script += "timeGetTime %0\n" + shotAt(1300, "m.png", 640, 480) + "sp_alv 1, 2, %5\nprint \"movie \", %5, \"|\"\n";
  game.addScript("script/0.txt", script + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(reportsNothing(run)) << fromCp932(run.log);
  const std::vector<std::string> printed = printedItems(run.out);
  ASSERT_EQ(printed.size(), 3u) << run.out;
  EXPECT_EQ(printed[2], "movie 0");  // sp_alv answers 1 while a movie entry is left
  for (const Case& c : cases) {
    EXPECT_EQ(colourAt(game, "w.png", c.x, c.y), 0xFFFFFFu) << c.what;
    EXPECT_EQ(colourAt(game, "m.png", c.x, c.y), 0xFF00FFu) << c.what;
  }
}

// The other ways an object a movie writes into could be released leave no worker writing
// into it: sp_reload (nothing for a movie), cacheClear, a device reset, a movie started
// during a cross-fade that sp_ae then ends (sprite 2), logsp and getImgLog over a movie
// (they stop it first), a save loaded over another movie, and an image switch during a
// fast-forward.
TEST(MovieGame, NoOtherCommandLeavesAWorkerOnAReleasedObject) {
  TestGame game;
  makeFrames(game);
  ASSERT_TRUE(shellInGame(game, "convert -size 320x240 xc:white w.png && convert -size 320x240 xc:magenta m.png"));
  game.addFile("save.dat", "");
  game.addScript("script/0.txt",
                 "loadSetting \"Maker\", \"Game\", 0\nscreen 640, 240, 640, 10\n"
                 "sp 2, \"w.png\", 0, 0\nsp_xy 2, 480, 120\ndraw\nsp_st 2, \"m.png\", 0, 320, 240, 3000, 0\n"
                 "sp_ani 1, \"rgb.mjpg\", 0, 0, 1, 0, 0\nsp_xy 1, 160, 120\ndraw\nsleep 100\n"
                 "sp_ani 2, \"rgb.mjpg\", 0, 0, 1, 0, 0\ndraw\nsleep 100\nsp_ae 2\n"
                 "sp_reload 1\ncacheClear\nsetMultiSample 4\ndraw\nsleep 100\nsetMultiSample 0\ndraw\n"
                 // A backlog text and a backlog picture over movies 3 and 4 (behind 1 and 2).
                 "setMessCreate 64, 32\nsp_ani 3, \"rgb.mjpg\", 0, 0, 1, 0, 0\nsp_ani 4, \"rgb.mjpg\", 0, 0, 1, 0, 0\n"
                 "draw\nclearMess 0\nlogsp 3, \"log\", 0, 0\ngetImgLog 4, 1\ndraw\n"
                 // Each worker writes its next frame meanwhile.
                 "sleep 1000\ndraw\n"
                 "makeSave\nsaveSave 1, 1\nsp_ani 1, \"rgb.mjpg\", 0, 0, 2, 0, 0\ndraw\nsleep 100\nloadSave 1, 1\nend\n"
                 // The end of the fast-forward below comes back here too, with %9 set.
                 "*load_lb\nif (%9 == 1) goto *forwarded\ncal %9 = 1\ntimeGetTime %0\n" +
                 shotAt(400, "a.png", 640) +
                 // During a fast-forward the switch makes a blank; the image comes with the rebuild.
                 "setJump\nsp_st 1, \"w.png\", 0, 320, 240, 0, 0\nstopMode\nend\n"
                 "*forwarded\ntimeGetTime %0\n" + shotAt(1300, "b.png", 640) + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(reportsNothing(run)) << fromCp932(run.log);
  ASSERT_EQ(printedItems(run.out).size(), 2u) << run.out;
  for (int x : {160, 480}) EXPECT_TRUE(among(colourAt(game, "a.png", x, 120), dueColours(0, 3000, true))) << run.out;
  EXPECT_EQ(colourAt(game, "b.png", 160, 120), 0xFFFFFFu);
  EXPECT_TRUE(among(colourAt(game, "b.png", 480, 120), dueColours(0, 3000, true))) << run.out;
}

TEST(MovieGame, KindThreeShowsTheFirstFrameOnly) {
  TestGame game;
  ASSERT_TRUE(shellInGame(game, "convert -size 320x240 gradient:yellow-navy -quality 95 g.jpg && "
                          "convert -size 320x240 xc:red red.jpg && " +
                              buildDir() + "/tools/pack/pack movie g.avi --avi --size 320x240 --fps 2 g.jpg red.jpg"));
  game.addScript("script/0.txt", "screen 320, 240, 320, 10\ndraw\nsp_ani 1, \"g.avi\", 0, 0, 3, 0, 0\ntimeGetTime %0\n" +
                                     shotAt(1600, "a.png") + "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string diff = commandOutput("compare -metric AE -fuzz 6% '" + game.gameFolder() + "/a.png' '" +
                                         game.gameFolder() + "/g.jpg' null: 2>&1");
  EXPECT_EQ(diff, "0") << fromCp932(run.log);
}

TEST(MovieGame, SoundTrackPlaysInTheMovieSlot) {
  TestGame game;
  ASSERT_TRUE(shellInGame(game, "convert -size 320x240 xc:red red.jpg && "
                          "sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 vol 0.5 && " +
                              buildDir() + "/tools/pack/pack movie s.mjpg --mjpg --size 320x240 --fps 1 --sound tone.wav "
                                           "red.jpg red.jpg"));
  // The game's settings hand the channel values to the slots. The run ends once the movie
  // slot has played a second of the track (up to the run's guard): the capture then holds it,
  // however far behind the wall clock a loaded machine's audio runs.
  game.addFile("save.dat", "");
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));  // sd_create reports nothing
  game.addScript("script/0.txt", "loadSetting \"Maker\", \"Game\", 0\n"
                                 "screen 320, 240, 320, 2\nsd_create\nsp_ani 1, \"s.mjpg\", 0, 1, 1, 0, 0\n"
                                 "for %9, 1, " + passesUntilGuard(10) +
                                 "\nsd_nowTime 0, %8\nif (%8 >= 1000) break\nsleep 10\nnext\nend\n");
  ASSERT_TRUE(game.pack());
  const std::string raw = game.root() + "/mix.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  const GameRun run = game.run();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(contains(run.log, "script/0.txt[")) << fromCp932(run.log);
  // The loud part of the capture against the tone's own RMS (0.5 / sqrt 2): the Movie
  // channel (80) times Master (80).
  const std::string out = commandOutput("sox -t raw -r 44100 -e signed -b 16 -c 2 '" + raw +
                                        "' -n remix 1 silence 1 0.01 1% trim 0.1 0.8 stat 2>&1");
  const size_t at = out.find("RMS     amplitude");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(std::atof(out.c_str() + out.find(':', at) + 1) / (0.5 / 1.41421356), 0.640, 0.01);
}

TEST(MovieGame, BrokenMoviesAreReportedAndTheScriptGoesOn) {
  TestGame game;
  ASSERT_TRUE(shellInGame(game, "convert -size 32x24 xc:red red.jpg && " + buildDir() +
                              "/tools/pack/pack movie ok.avi --avi --size 32x24 --fps 1 red.jpg red.jpg"));
  std::string avi = game.readFile("ok.avi");
  std::string wrongTag = avi;
  wrongTag.replace(196, 4, "H264");
  std::string badChunk = avi;
  badChunk.replace(2048, 4, "01wb");
  std::string hostile = avi;
  hostile.replace(48, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // frame count past the data
  game.addFile("wrong.avi", wrongTag);
  game.addFile("chunk.avi", badChunk);
  game.addFile("hostile.avi", hostile);
  game.addFile("text.mov", "not a movie at all");
  game.addScript("script/0.txt", "screen 320, 240, 320, 10\n"
                                 "sp_ani 1, \"wrong.avi\", 0, 0, 1, 0, 0\n"
                                 "sp_ani 2, \"text.mov\", 0, 0, 1, 0, 0\n"
                                 "sp_ani 3, \"chunk.avi\", 0, 0, 1, 0, 0\n"
                                 "sp_ani 4, \"hostile.avi\", 0, 0, 1, 0, 0\n"
                                 "sp_ani 5, \"missing.avi\", 0, 0, 1, 0, 0\n"
                                 "sp_ani 1000, \"ok.avi\", 0, 0, 1, 0, 0\n"
                                 "draw\nprint \"still here\"\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "still here");
  const std::string log = fromCp932(run.log);
  for (const char* expected : {"1 非対応のAVI形式が不正です 34363248", "2 動画形式が不正です 20746F6E",
                               "3 CHUNK READ ERROR 62773130 2048",
                               "4 動画形式が不正です 46464952", "missing.avi", "1000 スプライト番号が不正です"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
}


// Eight 4096 x 4096 Theora movies started in one frame, under an address-space limit of
// 3 GB outside the address checker's build (which cannot start under one): each movie's
// decoder, frame image and texture with its copy (some 350 MiB) count against the 1 GiB
// budget set here, so two play and each of the six others is refused with one report and
// its sprite goes; the process keeps its memory bounded and ends as asked.
TEST(MovieGame, MoviesPastTheTextureBudgetAreRefusedOneByOne) {
  TestGame game;
  ASSERT_TRUE(shellInGame(game, buildDir() + "/tools/theora-encode/theora-encode big.ogv 4096 4096 1 FF0000:1 "
                                             "00FF00:1 && " +
                                    buildDir() + "/tools/pack/pack movie big.thor --thor --size 4096x4096 --frames 2 "
                                                 "--fps 1 big.ogv"));
  ASSERT_TRUE(game.addPlugin("TheoraLib.so"));
  std::string script = "screen 640, 480, 640, 10\ntheora_create\n";
  for (int n = 1; n <= 8; ++n) script += "sp_ani " + std::to_string(n) + ", \"big.thor\", 0, 0, 0, 0, 0\n";
  script += "for %1, 1, 5\ndraw\nsleep 100\nnext\nint e\nint playing\nfor %1, 1, 8\nsp_exist %1, %e\n"
            "if (%e > 0) cal %playing = %playing + 1\nnext\nprint %playing\nend\n";
  game.addScript("script/0.txt", script);
  ASSERT_TRUE(game.pack());
  long peakKilobytes = 0;
  const int status = runUnderAddressLimit(game, 3000000, "TextureBudget=1024;VSyncWait=0", &peakKilobytes);
  EXPECT_EQ(status, 0) << readWholeFile(game.root() + "/engine.err");
  EXPECT_EQ(readWholeFile(game.root() + "/engine.out"), "2");
  const std::string log = fromCp932(game.readFile("Information.txt"));
  EXPECT_EQ(occurrences(log, "more than the texture budget holds"), 6u) << log;
  EXPECT_EQ(occurrences(log, "テクスチャが作れませんでした"), 0u) << log;
  EXPECT_LT(peakKilobytes, 2L << 20);
}

// Script lines that draw until `ms` have passed since %0.
std::string drawUntil(int ms) {
  return "for %1, 1, 100000\ndraw\ntimeGetTime %2\ncal %2 = %2 - %0\nif (%2 >= " + std::to_string(ms) +
         ") break\nsleep 5\nnext\n";
}

// Kind 0 movies whose first picture is held by the frames after it, which share it: a
// 1024 x 1024 title held for a frame before a 4096 x 4096 frame (whose decode outlasts the
// title's first frame), and a 1280 x 720 title held by 9 repeats before 30 frames. Five
// play at once: 1 once, 2 twice, 3 stopped by an image, 4 replaced by the movie again, 5
// deleted, the last three once their last frame is shown. A save taken then is loaded after
// the passes are over, and again over the five it brought back once their last frames are
// shown; the run ends over the five of that load. Every picture is freed once (the
// sanitizer build sees any other): the run ends as asked, with nothing reported, each
// movie's sprite gone after its passes.
TEST(MovieGame, APictureSharedByRepeatedFramesIsFreedOnceOnEveryPath) {
  struct Shape {
    const char* what;
    std::string make;  // shell lines that make m.mjpg
    int lastFrame;     // ms from the start to the last frame
  };
  const std::string pack = buildDir() + "/tools/pack/pack movie m.mjpg --mjpg ";
  std::string titleThenVideo = "convert -size 1280x720 xc:navy t.jpg && convert -size 1280x720 xc:red a.jpg && "
                               "convert -size 1280x720 xc:lime b.jpg && convert -size 1280x720 xc:blue c.jpg && "
                               ": > e.jpg && " + pack + "--size 1280x720 --fps 40 t.jpg";
  for (int i = 0; i < 9; ++i) titleThenVideo += " e.jpg";
  for (int i = 0; i < 10; ++i) titleThenVideo += " a.jpg b.jpg c.jpg";
  const Shape shapes[] = {
      {"3 frames, the last 4096 x 4096",
       "convert -size 1024x1024 xc:red red.jpg && convert -size 4096x4096 xc:blue big.jpg && : > empty.jpg && " + pack +
           "--size 1024x1024 --fps 2 red.jpg empty.jpg big.jpg",
       1000},
      {"a 1280 x 720 title, 9 repeats, 30 frames", titleThenVideo, 975}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TestGame game;
    ASSERT_TRUE(shellInGame(game, shape.make + " && convert -size 64x64 xc:white w.png"));
    game.addFile("save.dat", "");
    const std::string lastShown = drawUntil(shape.lastFrame + 20);
    std::string script = "loadSetting \"Maker\", \"Game\", 0\nscreen 640, 480, 640, 10\n";
    for (int n = 1; n <= 5; ++n)
      script += "sp_ani " + std::to_string(n) + ", \"m.mjpg\", 0, " + (n == 2 ? "2" : "1") + ", 0, 0, 0\n";
    script += "timeGetTime %0\n" + lastShown +
              "makeSave\nsaveSave 1, 1\nsp 3, \"w.png\", 0, 0\nsp_ani 4, \"m.mjpg\", 0, 1, 0, 0, 0\nsp_d 5\n" +
              // On until the passes of 1, 2 and 4 are over and their sprites gone (up to the run's guard).
              "for %1, 1, 100000\ndraw\nsp_exist 1, %3\nsp_exist 2, %4\nsp_exist 4, %6\ncal %9 = %3 + %4 + %6\n"
              "if (%9 == 0) break\nsleep 5\nnext\n"
              "sp_exist 3, %5\nsp_exist 5, %7\nprint \"exist \", %3, %4, %5, %6, %7, \"|\"\nloadSave 1, 1\nend\n" +
              "*load_lb\ncal %8 = %8 + 1\ntimeGetTime %0\nif (%8 == 2) goto *again\n" + lastShown +
              "loadSave 1, 1\nend\n*again\n" + lastShown + "end\n";
    game.addScript("script/0.txt", script);
    ASSERT_TRUE(game.pack());
    const GameRun run = runWithSettings(game, "VSyncWait=0");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(reportsNothing(run)) << fromCp932(run.log);
    EXPECT_EQ(run.out, "exist 00200|") << "only the image in 3 is left";
  }
}

// Every way the run ends with a movie playing ends its worker first and keeps its own exit
// status: the script's end (0), an error that ends the run (1), and running out of memory
// (1, reported; under an address-space limit, so not in the address checker's build). A
// signal's way out is in quit_signal_test.
TEST(MovieGame, EveryWayOutWithAMoviePlayingKeepsItsStatus) {
  struct Case {
    const char* what;
    const char* after;  // script lines once the movie plays
    long limit;         // kilobytes of address space, 0 for none
    int status;
  };
  const Case cases[] = {
      {"end", "end\n", 0, 0},
      {"an error that ends the run", "screen 0, 0, 0, 0\nprint \"not reached\"\nend\n", 0, 1},
#if !defined(__SANITIZE_ADDRESS__)
      {"out of memory", "cal $1 = \"a\"\nfor %1, 1, 40\ncal $1 += $1\nnext\nprint \"not reached\"\nend\n",
       1500000, 1},
#endif
  };
  TestGame game;
  ASSERT_TRUE(shellInGame(game, "convert -size 64x48 xc:red a.jpg && convert -size 64x48 xc:blue b.jpg && " +
                                    buildDir() + "/tools/pack/pack movie m.mjpg --mjpg --size 64x48 --fps 10 a.jpg b.jpg"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.addScript("script/0.txt", std::string("screen 320, 240, 320, 10\nsp_ani 1, \"m.mjpg\", 0, 0, 1, 0, 0\n"
                                                "for %2, 1, 5\ndraw\nsleep 20\nnext\n") +
                                        c.after);
    ASSERT_TRUE(game.pack());
    std::remove((game.gameFolder() + "/Information.txt").c_str());
    const int status = runUnderAddressLimit(game, c.limit, "");
    const std::string err = readWholeFile(game.root() + "/engine.err");
    EXPECT_EQ(status, c.status) << err;
    EXPECT_FALSE(contains(err, "terminate called")) << err;
    EXPECT_EQ(readWholeFile(game.root() + "/engine.out"), "");
    const bool reported = contains(fromCp932(game.readFile("Information.txt")), "メモリが足りなくなったため終了します");
    EXPECT_EQ(reported, c.limit != 0);
  }
}

}  // namespace

// A Theora stream of a few kilobytes whose header claims 8192 x 8192 frames would cost
// seconds a frame: it is refused before any decoding, reported as a movie the plug-in
// cannot open, and the game goes on: the pass ends and the sprite goes, a second start is
// deleted by the script, a third is playing when the engine quits.
TEST(MovieGame, AHugeTheoraFrameIsRefusedBeforeDecoding) {
  TestGame game;
  ASSERT_TRUE(shellInGame(game, buildDir() + "/tools/theora-encode/theora-encode small.ogv 32 16 10 FF0000:3"));
  const std::string huge = withTheoraFrameSize(game.readFile("small.ogv"), 8192, 8192);
  ASSERT_FALSE(huge.empty());
  game.addFile("huge.ogv", huge);
  ASSERT_TRUE(shellInGame(game, buildDir() + "/tools/pack/pack movie huge.thor --thor --size 32x16 --frames 3 --fps 10 "
                                              "huge.ogv"));
  ASSERT_TRUE(game.addPlugin("TheoraLib.so"));
  game.addScript("script/0.txt", "screen 320, 240, 320, 10\ntheora_create\n"
                                 "sp_ani 1, \"huge.thor\", 0, 1, 0, 0, 0\nsp_ani 2, \"huge.thor\", 0, 0, 0, 0, 0\n"
                                 // Drawing on until the first movie's pass is over and its sprite gone
                                 // (up to the run's guard).
                                 "for %3, 1, 100000\ndraw\nsp_exist 1, %1\nif (%1 == 0) break\n"
                                 "sleep 5\nnext\n"
                                 "sp_d 2\ndraw\nsp_ani 3, \"huge.thor\", 0, 0, 0, 0, 0\ndraw\n"
                                 "print \"still here \", %1, \"|\"\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "VSyncWait=0");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> printed = printedItems(run.out);
  ASSERT_EQ(printed.size(), 1u) << run.out << run.err;
  EXPECT_EQ(printed[0], "still here 0");
  const std::string log = fromCp932(run.log);
  EXPECT_EQ(occurrences(log, "uTheoraLib::load"), 3u) << log;
  EXPECT_FALSE(contains(log, "動画スレッドが正常に終了出来ませんでした")) << log;
}
