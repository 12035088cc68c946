// Sound through the engine binary: the mix captured by SDL's disk audio driver (44,100 Hz
// signed 16-bit stereo) and measured with sox; bad files leave their reports in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

constexpr int kRate = 44100;

// Runs a shell command in the game folder; true when it succeeded.
bool soundShell(const TestGame& game, const std::string& command) {
  return std::system(("cd '" + game.gameFolder() + "' && " + command + " 2>/dev/null").c_str()) == 0;
}

struct Capture {
  GameRun run;
  std::string rawPath;
  std::vector<int16_t> samples;  // interleaved left, right
  int onset = -1;                // first frame louder than 100
  int last = -1;                 // last frame louder than 100

  // The first and the last frame whose channel (0 left, 1 right) is louder than 100; -1 when none.
  int firstLoud(int channel) const {
    for (size_t f = 0; 2 * f + 1 < samples.size(); ++f)
      if (std::abs(samples[2 * f + channel]) > 100) return static_cast<int>(f);
    return -1;
  }
  int lastLoud(int channel) const {
    for (size_t f = samples.size() / 2; f-- > 0;)
      if (std::abs(samples[2 * f + channel]) > 100) return static_cast<int>(f);
    return -1;
  }

  // sox's figure `name` ("RMS amplitude", "Rough frequency" ...) of one channel (1 left,
  // 2 right), over `seconds` from `start` seconds after the onset.
  double sox(const char* name, int channel, double start, double seconds) const {
    const std::string command = "sox -t raw -r 44100 -e signed -b 16 -c 2 '" + rawPath + "' -n remix " +
                                std::to_string(channel) + " trim " + std::to_string(onset / double(kRate) + start) +
                                " " + std::to_string(seconds) + " stat 2>&1";
    const std::string out = commandOutput(command);
    const size_t at = out.find(name);
    if (at == std::string::npos) return -1;
    return std::atof(out.c_str() + out.find(':', at) + 1);
  }
};

// Runs the game with the disk audio driver and reads the captured mix. With settings, the
// game loads its (default) settings first, which hand the channel values to the slots.
Capture runCaptured(TestGame& game, const std::string& script, bool settings = true) {
  if (settings) game.addFile("save.dat", "");  // settings of its own: no take-over question
  game.addScript("script/0.txt", std::string(settings ? "loadSetting \"Maker\", \"Game\", 0\n" : "") +
                                     "screen 320, 240, 320, 2\nsd_create\n" + script);
  EXPECT_TRUE(game.pack());
  EXPECT_TRUE(game.addPlugin("wuvorbis.so"));
  Capture c;
  c.rawPath = game.root() + "/mix.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", c.rawPath.c_str(), 1);
  c.run = game.run();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string raw = readWholeFile(c.rawPath);
  c.samples.resize(raw.size() / 2);
  // An empty capture (a run that produced no audio) leaves no samples: the checks then fail.
  if (!c.samples.empty()) std::memcpy(c.samples.data(), raw.data(), c.samples.size() * 2);
  for (size_t f = 0; 2 * f + 1 < c.samples.size(); ++f) {
    if (std::abs(c.samples[2 * f]) > 100 || std::abs(c.samples[2 * f + 1]) > 100) {
      if (c.onset < 0) c.onset = static_cast<int>(f);
      c.last = static_cast<int>(f);
    }
  }
  return c;
}

// Script lines that wait, in 10 ms sleeps (up to the run's guard), until the sound of `slot` has
// played `ms` of its file: the capture then holds that much of it, however far behind the
// wall clock a loaded machine's audio runs.
std::string untilPlayed(int slot, int ms) {
  return "for %9, 1, " + passesUntilGuard(10) + "\nsd_nowTime " + std::to_string(slot) + ", %8\nif (%8 >= " +
         std::to_string(ms) +
         ") break\nsleep 10\nnext\n";
}

// The same until the sound of `slot` is over (sd_status 2): the capture holds all of it.
std::string untilOver(int slot) {
  return "for %9, 1, " + passesUntilGuard(10) + "\nsd_status " + std::to_string(slot) +
         ", %8\nif (%8 == 2) break\nsleep 10\nnext\n";
}

// The same until the looping sound of `slot` has gone back `jumps` times (its position
// falls once the passage that ends in a jump has played).
std::string untilLoopedBack(int slot, int jumps) {
  return "cal %6 = 0\ncal %7 = 0\nfor %9, 1, " + passesUntilGuard(10) + "\nsd_nowTime " + std::to_string(slot) +
         ", %8\nif (%8 < %7) cal %6 = %6 + 1\ncal %7 = %8\nif (%6 >= " + std::to_string(jumps) +
         ") break\nsleep 10\nnext\n";
}

// A 16-bit stereo WAVE tone of sox's sine at amplitude 0.5: RMS 0.3536.
const char* kTone = "sox -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 vol 0.5";
constexpr double kToneRms = 0.5 / 1.41421356;

TEST(SoundGame, SlotLevelsFollowTheirChannelsAndPan) {
  struct Case {
    const char* label;
    std::string script;
    double left, right;
    bool settings = true;
  } cases[] = {
      {"effect slot", "sd 3, 'tone.wav', 0, 0, 100, 0, 1, 0\n" + untilPlayed(3, 800), 0.640, 0.640},
      {"music slot", "sd 1, 'tone.wav', 0, 0, 100, 0, 1, 0\n" + untilPlayed(1, 800), 0.192, 0.192},
      {"pan 50", "sd 3, 'tone.wav', 0, 0, 100, 50, 1, 0\n" + untilPlayed(3, 800), 0.320, 0.640},
      // No settings loaded: the slot's channel stays at 100 and on, only the master counts.
      {"effect slot before the settings", "sd 3, 'tone.wav', 0, 0, 100, 0, 1, 0\n" + untilPlayed(3, 800), 0.800,
       0.800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestGame game;
    ASSERT_TRUE(soundShell(game, kTone));
    const Capture mix = runCaptured(game, c.script + "end\n", c.settings);
    EXPECT_EQ(mix.run.exitCode, 0) << mix.run.err;
    ASSERT_GE(mix.onset, 0) << mix.run.log;
    EXPECT_NEAR(mix.sox("RMS     amplitude", 1, 0.1, 0.5) / kToneRms, c.left, 0.01);
    EXPECT_NEAR(mix.sox("RMS     amplitude", 2, 0.1, 0.5) / kToneRms, c.right, 0.01);
  }
}

TEST(SoundGame, VolumeAndMuteSettersReachAPlayingSlot) {
  // Music plays with the settings' channel values, then half the Bgm volume, then Bgm muted.
  TestGame game;
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 vol 0.5"));
  // The script prints where in the sound each setter ran (its play position in ms): the
  // levels are measured between those points of the capture.
  const Capture mix = runCaptured(game, "sd 1, 'tone.wav', 0, 0, 100, 0, 1, 0\n" + untilPlayed(1, 600) +
                                            "sd_nowTime 1, %1\nsetBgmVolume 40\n" + untilPlayed(1, 1200) +
                                            "sd_nowTime 1, %2\nsetBgmMute 0\n" + untilPlayed(1, 1800) +
                                            "print %1, ' ', %2\nend\n");
  EXPECT_EQ(mix.run.exitCode, 0) << mix.run.err;
  ASSERT_GE(mix.onset, 0) << mix.run.log;
  double halving = 0, muting = 0;
  ASSERT_EQ(std::sscanf(mix.run.out.c_str(), "%lf %lf", &halving, &muting), 2) << mix.run.out;
  halving /= 1000;
  muting /= 1000;
  const double before = mix.sox("RMS     amplitude", 1, 0.2, std::max(0.1, halving - 0.3));
  const double halved = mix.sox("RMS     amplitude", 1, halving + 0.2, std::max(0.1, muting - halving - 0.3));
  const double muted = mix.sox("RMS     amplitude", 1, muting + 0.2, 0.3);
  EXPECT_GT(before, 0.01);
  EXPECT_LT(halved, 0.8 * before);
  EXPECT_GT(halved, 0.01 * before);
  EXPECT_LT(muted, 0.01 * before);
}

TEST(SoundGame, ThreePlaysOfHalfASecondLastOneAndAHalf) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 half.wav synth 0.5 sine 440 vol 0.5"));
  const Capture mix = runCaptured(game, "sd 3, 'half.wav', 0, 0, 100, 0, 3, 0\n" + untilOver(3) + "end\n");
  ASSERT_GE(mix.onset, 0) << mix.run.log;
  EXPECT_NEAR((mix.last - mix.onset) / double(kRate), 1.5, 0.002);
}

// loop.ogg: three seconds (132,300 samples) of 440, 1000 and 220 Hz with the loop comment.
bool threeTonesLooped(const TestGame& game, const std::string& loop) {
  return soundShell(game,
                    "sox -n -r 44100 -c 2 -b 16 a.wav synth 1 sine 440 vol 0.5 && "
                    "sox -n -r 44100 -c 2 -b 16 b.wav synth 1 sine 1000 vol 0.5 && "
                    "sox -n -r 44100 -c 2 -b 16 c.wav synth 1 sine 220 vol 0.5 && sox a.wav b.wav c.wav abc.wav && "
                    "oggenc -Q -c 'COMMENT=" + loop + "' -o loop.ogg abc.wav");
}

TEST(SoundGame, LoopCommentRepeatsTheSecondSecond) {
  TestGame game;
  ASSERT_TRUE(threeTonesLooped(game, "setSample 0,44100,88200"));
  // The capture runs past the last window: three jumps back are four seconds.
  const Capture mix = runCaptured(game, "sd 1, 'loop.ogg', 0, 0, 100, 0, 0, 0\n" + untilLoopedBack(1, 3) + "end\n");
  ASSERT_GE(mix.onset, 0) << mix.run.log;
  EXPECT_NEAR(mix.sox("Rough   frequency", 1, 0.2, 0.6), 440, 25);
  for (double start : {1.2, 2.2, 3.2}) EXPECT_NEAR(mix.sox("Rough   frequency", 1, start, 0.6), 1000, 40) << start;
}

TEST(SoundGame, ALoopEndPastTheStreamKeepsTheLoop) {
  // Played from the second second, with a loop that ends one sample after the stream: the
  // second and third seconds play in turn, without a report.
  TestGame game;
  ASSERT_TRUE(threeTonesLooped(game, "setSample 44100,44100,132301"));
  // Two jumps back are four seconds.
  const Capture mix = runCaptured(game, "sd 1, 'loop.ogg', 0, 0, 100, 0, 0, 0\n" + untilLoopedBack(1, 2) + "end\n");
  ASSERT_GE(mix.onset, 0) << mix.run.log;
  EXPECT_FALSE(contains(fromCp932(mix.run.log), "loop.ogg")) << fromCp932(mix.run.log);
  for (double start : {0.2, 2.2}) EXPECT_NEAR(mix.sox("Rough   frequency", 1, start, 0.6), 1000, 40) << start;
  for (double start : {1.2, 3.2}) EXPECT_NEAR(mix.sox("Rough   frequency", 1, start, 0.6), 220, 25) << start;
}

TEST(SoundGame, StopWithAFadeEmptiesTheNameAtOnce) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, kTone));
  // The last item: where in the sound the stop came, in ms. The fade's end is waited for.
  const Capture mix = runCaptured(game,
                                  "sd 3, 'tone.wav', 0, 0, 100, 0, 0, 0\n" + untilPlayed(3, 300) +
                                      "sd_getFile 3, $1\nprint $1 + '|'\nsd_nowTime 3, %2\n"
                                      "sd_stop 3, 1000, 0\nsd_getFile 3, $1\nsd_status 3, %1\nprint $1 + '|'\n"
                                      "print %1\n" + untilOver(3) +
                                      "sd_status 3, %1\nprint '|'\nprint %1\nprint '|'\nprint %2\nend\n");
  const size_t last = mix.run.out.rfind('|');
  EXPECT_EQ(mix.run.out.substr(0, last), "tone.wav||0|2");
  const double stop = std::atof(mix.run.out.c_str() + last + 1) / 1000;
  // The level falls over the second of the fade (measured from when the stop came).
  const double early = mix.sox("RMS     amplitude", 1, 0.1, 0.1);
  const double late = mix.sox("RMS     amplitude", 1, stop + 0.7, 0.1);
  EXPECT_NEAR(early / kToneRms, 0.640, 0.01);
  EXPECT_LT(late, early * 0.5);
}

TEST(SoundGame, BadFilesAreReportedAndTheScriptGoesOn) {
  TestGame game;
  ASSERT_TRUE(soundShell(game,
                    "sox -n -r 44100 -c 2 -b 32 -e floating-point float.wav synth 0.1 sine 440 && "
                    "sox -n -r 44100 -c 2 -b 16 t.wav synth 0.5 sine 440 && oggenc -Q -o good.ogg t.wav && "
                    "head -c 200 good.ogg > corrupt.ogg && head -c 4000 /dev/zero | tr '\\0' 'x' >> corrupt.ogg"));
  std::string opus = std::string("OggS") + std::string(22, '\0') + '\x01' + '\x13' + "OpusHead" + std::string(11, '\1');
  game.addFile("voice.opus", opus);
  game.addFile("junk.wav", "this is not a sound file at all, not at all.");
  const Capture mix = runCaptured(game,
                                  "sd 3, 'float.wav', 0, 0, 100, 0, 1, 0\n"
                                  "sd 3, 'voice.opus', 0, 0, 100, 0, 1, 0\n"
                                  "sd 3, 'junk.wav', 0, 0, 100, 0, 1, 0\n"
                                  "sd 3, 'corrupt.ogg', 0, 0, 100, 0, 1, 0\n"
                                  "sd 3, 'missing.ogg', 0, 0, 100, 0, 1, 0\n"
                                  "sd 30, 'good.ogg', 0, 0, 100, 0, 1, 0\n"
                                  "sd 4, 'good.ogg', 0, 0, 100, 0, 1, 0\nsd_status 4, %1\n"
                                  "print 'after|'\nprint %1\nend\n");
  EXPECT_EQ(mix.run.exitCode, 0);
  EXPECT_TRUE(contains(mix.run.out, "after|0")) << mix.run.out;
  const std::string log = fromCp932(mix.run.log);
  EXPECT_TRUE(contains(log, "float.wav 未対応の形式です")) << log;
  EXPECT_TRUE(contains(log, "voice.opus 未対応の形式です")) << log;
  EXPECT_TRUE(contains(log, "junk.wav 未対応の形式です")) << log;
  EXPECT_TRUE(contains(log, "corrupt.ogg コールバックが作成出来ませんでした")) << log;
  EXPECT_TRUE(contains(log, "missing.ogg")) << log;
  EXPECT_TRUE(contains(mix.run.out, "30")) << mix.run.out;  // the slot number on the console
  EXPECT_FALSE(contains(log, "wuvorbis.dll")) << log;
}

// The line under the report `message` in the log: the script place that heads it ("" when
// the report is not there).
std::string placeUnder(const std::string& log, const std::string& message) {
  size_t at = log.find(message);
  if (at == std::string::npos) return {};
  at += message.size();
  at += log.compare(at, 2, "\r\n") == 0 ? 2 : 1;  // Squirrel's traceback begins with "\n"
  return log.substr(at, log.find("\r\n", at) - at);
}

// A 24-bit PCM WAVE header with format tag 1 over a few silent frames: recognised, but no
// buffer plays 24-bit samples.
std::string pcm24Wave() {
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
  };
  const std::string data(600, '\0');
  return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) +
         le(44100 * 6, 4) + le(6, 2) + le(24, 2) + "data" + le(data.size(), 4) + data;
}

// A sound that cannot play is reported once, at the line of the command that asked for it:
// at once, later at a draw after its delay, from Squirrel, as a movie's sound track, at the
// end of a fast-forward that only recorded it, and a voice the read-ahead did not find.
TEST(SoundGame, AnUnplayableSoundIsReportedOnceAtTheLineThatAskedForIt) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  // sox writes 32-bit samples unless told otherwise, in the extensible form.
  ASSERT_TRUE(soundShell(game,
                         "sox -n -r 44100 -c 2 chime.wav synth 0.2 sine 880 && mkdir sound && "
                         "cp chime.wav sound/later.wav && cp chime.wav squ.wav && cp chime.wav skipped.wav && "
                         "sox -n -r 44100 -c 2 -b 16 t.wav synth 0.5 sine 440 && oggenc -Q -o good.ogg t.wav && "
                         "head -c 200 good.ogg > corrupt.ogg && convert -size 32x24 xc:red red.jpg && " +
                             TestGame::packTool() +
                             " movie s.mjpg --mjpg --size 32x24 --fps 1 --sound chime.wav red.jpg red.jpg >/dev/null"));
  game.addFile("pcm24.wav", pcm24Wave());
  game.addFile("late.nut", "sd(8, \"squ.wav\", 0, 1, 100, 0, 1, 0);\n");
  game.addScript("script/0.txt", "goto *scene\n");
  game.addScript("script/scene.txt",
                 "*scene\n"
                 "screen 320, 240, 320, 2\n"
                 "sd_create\n"
                 "sd 3, \"chime.wav\", 0, 0, 100, 0, 1, 0\n"                  // 4
                 "sd_load 4, \"pcm24.wav\"\n"                                 // 5
                 "sd 5, \"corrupt.ogg\", 0, 0, 100, 0, 1, 0\n"                // 6
                 "sd 6, \"sound\\later.wav\", 0, 1, 100, 0, 1, 0\n"           // 7: named as written
                 "sd 7, \"gone.wav\", 0, 1, 100, 0, 1, 0\n"                   // 8
                 "loadSqu \"late.nut\"\n"
                 "sp_ani 1, \"s.mjpg\", 0, 1, 1, 0, 0\n"                       // 10
                 "setJump\n"
                 "sd 2, \"skipped.wav\", 0, 0, 100, 0, 0, 0\n"                // 12
                 "stopMode\n"
                 "lookahead2\n"
                 "lookahead2\n"
                 "sd 20, \"vo/x00/kx0012.ogg\", 0, 0, 100, 0, 1, 0\n"         // 16
                 "sleep 20\n"
                 "draw\n"
                 "print \"after\"\n"
                 "end\n"
                 "【Hero,kx0012】\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = runWithSettings(game, "LookaHead=1");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "after");
  const std::string log = fromCp932(run.log);
  struct Case {
    const char* file;
    const char* report;
    const char* place;  // the end of the line under the report
  } cases[] = {
      {"chime.wav", "1：chime.wav 未対応の形式です", "[4] sd"},
      {"pcm24.wav", "1：pcm24.wav CreateSoundBuffer SoftWare DSERR_BADFORMAT", "[5] sd_load"},
      {"corrupt.ogg", "1：corrupt.ogg コールバックが作成出来ませんでした", "[6] sd"},
      {"later.wav", "1：sound\\later.wav 未対応の形式です", "[7] sd"},
      {"gone.wav", "1：gone.wav No such file or directory", "[8] sd"},
      {"squ.wav", "3：sd squ.wav 未対応の形式です", "\tlate.nut:1: main"},
      {"s.mjpg", "1：s.mjpg 未対応の形式です", "[10] sp_ani"},
      {"skipped.wav", "1：skipped.wav 未対応の形式です", "[12] sd"},
      {"kx0012.ogg", "1：vo/x00/kx0012.ogg No such file or directory", "[16] sd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(occurrences(log, c.file), 1u) << log;
    const std::string place = placeUnder(log, c.report);
    EXPECT_TRUE(place.ends_with(c.place)) << place << "\n" << log;
  }
}

// A sound that failed to load leaves its slot empty: it is reported once, and neither the
// end of a fast-forward nor a save, a load or a pop takes it for a sound that plays. Slot 3
// held an endless sound before its failed sd, slot 6 failed at the end of the fast-forward
// that recorded it; the endless sound of slot 2 is saved and comes back.
TEST(SoundGame, AFailedSoundLeavesItsSlotEmpty) {
  TestGame game;
  game.addFile("save.dat", "");
  // sox writes 32-bit samples unless told otherwise: none of these plays.
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 tone.wav synth 0.2 sine 440 && "
                               "sox -n -r 44100 -c 2 bad3.wav synth 0.1 sine 880 && "
                               "cp bad3.wav bad4.wav && cp bad3.wav bad6.wav"));
  game.addScript("script/0.txt",
                 "loadSetting \"Maker\", \"Game\", 0\n"
                 "screen 320, 240, 320, 2\n"
                 "sd_create\n"
                 "sd 2, \"tone.wav\", 0, 0, 100, 0, 0, 0\n"
                 "sd 3, \"tone.wav\", 0, 0, 100, 0, 0, 0\n"
                 "sd 3, \"bad3.wav\", 0, 0, 100, 0, 0, 0\n"  // 6
                 "sd_load 4, \"bad4.wav\"\n"                 // 7
                 "sd 5, \"gone5.wav\", 0, 0, 100, 0, 0, 0\n" // 8
                 "setJump\n"
                 "sd 6, \"bad6.wav\", 0, 0, 100, 0, 0, 0\n"  // 10
                 "stopMode\n"
                 "setJump\n"
                 "stopMode\n"
                 "makeSave\n"
                 "saveSave 1, 0\n"
                 "pushSave 0\n"
                 "cal %1 = %1 + 1\n"  // after the pushSave, the pop and the load
                 "if (%1 == 1) popSave -1\n"
                 "if (%1 == 2) loadSave 1, 0\n"
                 "for %2, 2, 6\nsd_getFile %2, $1\nprint $1, '|'\nnext\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "tone.wav|||||");
  const std::string log = fromCp932(run.log);
  const struct {
    const char* file;
    const char* report;
    const char* place;
  } cases[] = {{"bad3.wav", " 未対応の形式です", "[6] sd"},
               {"bad4.wav", " 未対応の形式です", "[7] sd_load"},
               {"gone5.wav", " No such file or directory", "[8] sd"},
               {"bad6.wav", " 未対応の形式です", "[10] sd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(occurrences(log, c.file), 1u) << log;
    EXPECT_TRUE(placeUnder(log, std::string("1：") + c.file + c.report).ends_with(c.place)) << log;
  }
  const std::string saved = game.readFile("save/save001.txt");
  EXPECT_TRUE(contains(saved, "Sound2=tone.wav,0,")) << saved;
  EXPECT_EQ(occurrences(saved, "Sound"), 1u) << saved;
}

// Each sound command's report names the file as its own line wrote it, with slashes or
// backslashes, at that line: a delayed request carried out by a later command keeps its
// line and spelling, and the later command's own load (or another slot's load of the same
// file) keeps its own, also in the report before sd_create.
TEST(SoundGame, EachLoadIsReportedWithItsOwnSpellingAtItsOwnLine) {
  TestGame game;
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  // sox writes 32-bit samples unless told otherwise: the file never plays.
  ASSERT_TRUE(soundShell(game, "mkdir sound && sox -n -r 44100 -c 2 sound/s32.wav synth 0.1 sine 880"));
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 2\n"
                 "sd 1, \"sound\\s32.wav\", 0, 0, 100, 0, 1, 0\n"              // 2: before sd_create
                 "sd_create\n"
                 "sd 2, \"sound\\s32.wav\", 0, 1000, 100, 0, 1, 0\n"           // 4: waits
                 "sd_load 10, \"sound/s32.wav\"\n"                             // 5
                 "sd_load 2, \"sound/s32.wav\"\n"                              // 6: line 4's request, then its own
                 "sd 3, \"sound/s32.wav\", 0, 1000, 100, 0, 1, 0\n"            // 7: waits
                 "sd 3, \"sound\\s32.wav\", 0, 0, 100, 0, 1, 0\n"              // 8: line 7's request, then its own
                 "print \"after\"\n"
                 "end\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "after");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "1：sd_create より前なので音は鳴りません: sound\\s32.wav\r\nscript/0.txt[2] sd\r\n")) << log;
  EXPECT_TRUE(contains(log,
                       "1：sound/s32.wav 未対応の形式です\r\nscript/0.txt[5] sd_load\r\n"
                       "1：sound\\s32.wav 未対応の形式です\r\nscript/0.txt[4] sd\r\n"
                       "1：sound/s32.wav 未対応の形式です\r\nscript/0.txt[6] sd_load\r\n"
                       "1：sound/s32.wav 未対応の形式です\r\nscript/0.txt[7] sd\r\n"
                       "1：sound\\s32.wav 未対応の形式です\r\nscript/0.txt[8] sd\r\n"))
      << log;
}

TEST(SoundGame, WithoutThePluginOggIsReportedAndTheScriptGoesOn) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 t.wav synth 0.5 sine 440 && oggenc -Q -o good.ogg t.wav"));
  game.addScript("script/0.txt",
                 "screen 320, 240, 320, 2\nsd_create\nsd 1, 'good.ogg', 0, 0, 100, 0, 1, 0\nprint 'after'\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "after");
  const std::string log = fromCp932(run.log);
  EXPECT_TRUE(contains(log, "wuvorbis.dll の読み込みに失敗しました")) << log;
  EXPECT_TRUE(contains(log, "good.ogg コールバックが作成出来ませんでした")) << log;
}

TEST(SoundGame, SoundBeforeTheWindowIsReportedAndStaysOff) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, kTone));
  game.addScript("script/0.txt", "sd_create\nsd 3, 'tone.wav', 0, 0, 100, 0, 1, 0\nprint 'after'\nend\n");
  ASSERT_TRUE(game.pack());
  ASSERT_TRUE(game.addPlugin("wuvorbis.so"));
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "after");
  EXPECT_TRUE(contains(run.log, "SetCooperativeLevel DSERR_INVALIDPARAM")) << run.log;
}

// A delayed sound starts at the first draw after its due time, not at that time. Slot 4
// plays half a second of a mark (left channel) from the moment of the sd; the script draws
// only once the mark is over, well after the 0.3 s delay: the tone (right channel, looping)
// starts after the mark's last sample, where at its due time it would start inside the
// mark. A draw before the sd takes the renderer's warm-up out of the one that counts.
TEST(SoundGame, ADelayedSoundStartsAtTheFirstDrawAfterItsDelay) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 mark.wav synth 0.5 sine 1000 vol 0.5 remix 1 0 && "
                               "sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 vol 0.5 remix 0 1"));
  const Capture mix = runCaptured(game, "draw\nsd 4, 'mark.wav', 0, 0, 100, 0, 1, 0\nsd 3, 'tone.wav', 0, 300, 100, 0, 0, 0\n"
                                        "sd_status 3, %1\nprint %1\n" + untilOver(4) +
                                            "sd_getFile 3, $1\nprint '|' + $1 + '|'\n"
                                            "draw\nsd_getFile 3, $1\nprint $1\n" + untilPlayed(3, 100) + "end\n");
  EXPECT_EQ(mix.run.out, "0||tone.wav") << mix.run.log;
  const int markEnd = mix.lastLoud(0), toneStart = mix.firstLoud(1);
  ASSERT_GE(markEnd, 0) << mix.run.log;
  ASSERT_GE(toneStart, 0) << mix.run.log;
  EXPECT_GT(toneStart, markEnd) << "the tone starts " << (markEnd - toneStart) / double(kRate) << " s before the mark ends";
}

TEST(SoundGame, LuaCallsTheSameCommands) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, kTone));
  writeWholeFile(game.root() + "/data/lua/sound.lua",
                 "sd_create()\n"
                 "sd(3, 'tone.wav', 0, 0, 100, 0, 0, 0)\n"
                 "sd_loopTime(3, 0, 500, 1500)\n"
                 "print(sd_getFile(3), '|', sd_status(3), '|', sd_totalSample(3), '|', sd_totalTime(3), '|')\n"
                 "sd_stop(3, 0, 0)\n"
                 "print(sd_getFile(3), '|', sd_status(3), '|', sd_getFile(31))\n");
  ASSERT_EQ(runProgram(TestGame::packTool(), {"data", game.gameFolder() + "/arc0.dat", game.root() + "/data"},
                       game.root(), game.root() + "/data.out", game.root() + "/data.err"),
            0);
  game.addScript("script/0.txt", "screen 320, 240, 320, 2\nloadLua 'lua/sound.lua'\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "tone.wav|0|88200|2000|")) << run.out;
  EXPECT_TRUE(contains(run.out, "|2|")) << run.out;
}

// A plug-in plays and stops a sound through its exports (sd, sd_status, sd_stop) and reads
// the Bgm channel's volume words: the mix holds the slot's tone at the effect level until
// the stop. The run goes on until silence in another slot has played past where the tone
// would have ended: a tone that did not stop shows in the mix however slow the mixer runs.
TEST(SoundGame, PluginPlaysThroughTheExportsAndReadsTheBgmVolume) {
  TestGame game;
  ASSERT_TRUE(soundShell(game, kTone));
  ASSERT_TRUE(soundShell(game, "sox -n -r 44100 -c 2 -b 16 silence.wav trim 0 3"));
  const char* build = std::getenv("ENGINE_BUILD_DIR");
  std::filesystem::create_directories(game.gameFolder() + "/plugin");
  std::filesystem::copy_file(std::string(build ? build : ".") + "/test-plugins/family_plugin.so",
                             game.gameFolder() + "/plugin/family_plugin.so");
  game.addFile("play.nut",
               "print(fam_volumes() + \"|\" + fam_handles() + \"|\" + fam_sd(FAM_SLOT, \"tone.wav\") + \"|\" +\n"
               "      fam_status(FAM_SLOT) + \"|\" + fam_sd(30, \"tone.wav\") + \"|\");\n");
  game.addFile("stop.nut",
               "print(fam_status(FAM_SLOT) + \"|\" + fam_stop(FAM_SLOT, 0) + \"|\" + fam_status(FAM_SLOT) + \"|\");\n");
  game.addFile("init.nut", "\n");
  const Capture mix = runCaptured(game,
                                  "setBgmVolume 40\nloadSqu \"init.nut\"\nloadLibrary \"family_plugin.dll\"\n"
                                  "loadSqu \"play.nut\"\n" + untilPlayed(3, 1000) +
                                      "loadSqu \"stop.nut\"\nsd 4, 'silence.wav', 0, 0, 100, 0, 1, 0\n" +
                                      untilPlayed(4, 1500) + "end\n");
  EXPECT_EQ(mix.run.exitCode, 0) << mix.run.err;
  // Slot 30 is refused with the console note; the device's release calls DeviceLost.
  EXPECT_EQ(fromCp932(mix.run.out),
            "サウンド番号が範囲外です: 30\nbgm 40 1 same each kept|handles 111|0|0|-1|0|0|2|family lost\n")
      << fromCp932(mix.run.log);
  ASSERT_GE(mix.onset, 0) << fromCp932(mix.run.log);
  EXPECT_NEAR(mix.sox("RMS     amplitude", 1, 0.1, 0.5) / kToneRms, 0.640, 0.01);
  EXPECT_NEAR(mix.sox("RMS     amplitude", 2, 0.1, 0.5) / kToneRms, 0.640, 0.01);
  // Stopped once a second of its two had played.
  const double played = (mix.last - mix.onset) / double(kRate);
  EXPECT_GT(played, 0.9);
  EXPECT_LT(played, 1.8);
}

}  // namespace
