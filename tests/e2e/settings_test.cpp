// Settings that survive a run: the settings file the engine writes, read back by the next
// run; bad files; the save-location question and the take-over dialog run headless.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <string>

#include "file_size_limit.h"
#include "game_fixture.h"

namespace {

constexpr char kSettingsLines[] =
    "loadSetting \"Maker\", \"Game\", 0\n"
    "int v\n";

TEST(SettingsEndToEnd, SettingsProtectionAndSaveVariablesSurviveARestart) {
  TestGame game;
  game.addFile("save.dat", "");
  std::string protect = "saveProtect=";
  for (int i = 0; i < 100; ++i) protect += i == 7 ? "1," : "0,";
  game.addFile("save/settinC.dat", packText("TotalTime = 10\r\n" + protect + "\r\n"));
  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "setBgmVolume 55\nsetMessSpeed 5, 33\nsetConfirmDialog 0, 3\n"
                                     "setPointWait 300\nsetFullScreen 1\n"
                                     "int s_count = 12\nstring s_name = \"Alice\"\nint g_slot = 3\n"
                                     "string g_place = \"x\"\nsaveSetting\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun first = game.run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string text = unpack(game.readFile("save/settinC.dat"));
  ASSERT_FALSE(text.empty());
  // 16 seconds from the file and the seconds of the (short) run, in hexadecimal.
  const std::string firstLine = text.substr(0, text.find("\r\n"));
  ASSERT_EQ(firstLine.rfind("TotalTime = ", 0), 0u) << text;
  const unsigned long seconds = std::stoul(firstLine.substr(12), nullptr, 16);
  EXPECT_TRUE(seconds >= 16 && seconds < 76) << text;
  EXPECT_EQ(text.find("\r\nStartingSetUp = 1\r\nResolutionWindow = 1\r\n"), firstLine.size()) << text;
  EXPECT_TRUE(contains(text, "\r\nFullScreen = 1\r\n"));
  EXPECT_TRUE(contains(text, "\r\nBgmVolume = 55\r\n"));
  EXPECT_TRUE(contains(text, "\r\nTextSpeed = 33\r\n"));
  EXPECT_TRUE(contains(text, "\r\nConfirmQSave = 1\r\nConfirmQLoad = 0\r\nConfirmMove = 0\r\n"));
  EXPECT_TRUE(contains(text, "\r\nPointWait = 44\r\n"));
  EXPECT_TRUE(contains(text, "\r\n" + protect + "\r\nInteger=s_count=12,\r\nString=s_name='Alice',\r\n"));
  EXPECT_FALSE(contains(text, "g_slot"));
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);

  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "getBgmVolume %v\nprint %v, \" \"\ngetMessSpeed %v\nprint %v, \" \"\n"
                                     "getPointWait %v\nprint %v, \" \"\ngetFullScreen %v\nprint %v, \" \"\n"
                                     "print %s_count, \" \", $s_name, \" \"\n"
                                     "variableExist %v, %g_slot\nprint %v\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun second = game.run();
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, "55 33 44 1 12 Alice 0") << second.err;
  // The end of the second run wrote the file again, protection included.
  EXPECT_TRUE(contains(unpack(game.readFile("save/settinC.dat")), protect));
}

// The first settings a game ships, written by the packing tool: every default, with the
// pairs given; the engine reads them (a pair without "=" is refused).
TEST(SettingsEndToEnd, ShippedSettingsFromThePackingTool) {
  TestGame game;
  game.addFile("save.dat", "");
  const std::string file = game.gameFolder() + "/save/settinC.dat";
  EXPECT_EQ(runProgram(TestGame::packTool(), {"settings", file, "LookaHead"}, game.root(), game.root() + "/p.out",
                       game.root() + "/p.err"),
            2);
  // The Integer and String lines are keys of the file as well (written without blanks).
  ASSERT_EQ(runProgram(TestGame::packTool(),
                       {"settings", file, "LookaHead=1", "BgmVolume=35", "Integer=s_shipped=7,", "String=s_name='x',"},
                       game.root(), game.root() + "/p.out", game.root() + "/p.err"),
            0)
      << readWholeFile(game.root() + "/p.err");
  const std::string text = unpack(readWholeFile(file));
  EXPECT_EQ(text.rfind("TotalTime = 0\r\n", 0), 0u) << text;
  EXPECT_TRUE(contains(text, "\r\nLookaHead = 1\r\n")) << text;
  EXPECT_TRUE(contains(text, "\r\nSeVolume = 80\r\n")) << text;  // a default
  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "getBgmVolume %v\nprint %v, %s_shipped, $s_name\nscreen 320, 240, 320, 2\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "357x");
  EXPECT_TRUE(contains(run.log, "LookaHead1")) << run.log;
}

// Every value the engine writes into the settings file, itself or through a setter, reads
// back at the next start unchanged and without a report: the setters at both ends of the
// 32-bit range, and the values a game meets (a skip the engine started, volumes above 100
// and below 0, a cursor glide set with the packing tool, a text with both quotes).
TEST(SettingsEndToEnd, WhatTheEngineWroteReadsBackUnchanged) {
  std::string setters;
  for (const char* name : {"setAlreadyReadAutoSkip", "setAlreadyReadMoment", "setAlreadyReadSkip", "setMessageClick",
                           "setMessageFade", "setPointWait", "setEffectCancel", "setEffectSkip", "setSelectAutoMode",
                           "setSelectSkipMode", "setVoiceCancel", "setVoiceWait", "setFullScreen", "setScreenAspect",
                           "setWindowAlpha", "setMasterVolume", "setMasterMute", "setBgmVolume", "setBgmMute",
                           "setSeVolume", "setSeMute", "setSysSeVolume", "setSysSeMute", "setVoVolume", "setVoMute",
                           "setSysVoVolume", "setSysVoMute", "setBgmVolDown", "setSeVolDown", "setFontStyleDefault"})
    setters += std::string(name) + " %v\n";
  for (const char* name : {"setAutoWait", "setMessSpeed", "setBgmMinMax", "setFontColor", "setFontColor2", "setFontColor3"})
    setters += std::string(name) + " %v, %v\n";
  for (int i = 0; i < 12; ++i) setters += "setConfirmDialog %v, " + std::to_string(i) + "\n";
  const std::string getters =
      "getAlreadyReadAutoSkip %v\nprint %v, \" \"\ngetBgmVolume %v\nprint %v, \" \"\ngetSeVolume %v\nprint %v, \" \"\n"
      "getEffectSkip %v\nprint %v, \" \"\ngetWindowAlpha %v\nprint %v, \" \"\ngetPointWait %v\nprint %v\n";
  const struct {
    const char* name;
    std::vector<std::string> packed;  // the first settings, made by the packing tool
    std::string script;
    std::vector<std::string> written;  // lines of the file the first run wrote
    std::string printed;               // by the second run
  } cases[] = {
      {"every setter at the largest value",
       {},
       "cal %v = 2147483647\n" + setters,
       {"EffectSkip = 2147483647", "BgmVolume = 2147483647", "BgmMax = 2147483647", "WindowAlpha = 2147483647",
        "FontStyle = 2147483647", "TextSpeed = 2147483647", "FontColor3 = 0x7FFFFFFF", "PointWait = 255"},
       "1 2147483647 2147483647 2147483647 2147483647 255"},
      {"every setter at the smallest value",
       {},
       "cal %v = -2147483647\ncal %v = %v - 1\n" + setters,
       {"EffectSkip = -2147483648", "SeVolume = -2147483648", "BgmMin = -2147483648", "WindowAlpha = -2147483648",
        "FontStyle = -2147483648", "TextSpeed = 20", "PointWait = 0"},
       "1 -2147483648 -2147483648 -2147483648 -2147483648 0"},
      {"values a game meets",
       {"CursorMove=3"},
       "setBgmVolume 150\nsetSeVolume -5\nsetEffectSkip 7\nsetWindowAlpha 300\nsetBgmMinMax 10, 120\n"
       "string s_q = 'a\"bc' + \"'d\"\n"
       "screen 320, 240, 320, 2\nsetAlreadyReadAutoSkip 1\n"
       "*again\n一度読んだ文章\\\n\nclearMess 0\ncal %5 = %5 + 1\nif (%5 < 2) goto *again\n",
       {"AlreadyReadAutoSkip = 3", "BgmVolume = 150", "SeVolume = -5", "EffectSkip = 7", "WindowAlpha = 300",
        "BgmMax = 120", "CursorMove = 3"},
       "3 150 -5 7 300 4 a\"bc'd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    game.addFile("save.dat", "");
    const std::string file = game.gameFolder() + "/save/settinC.dat";
    if (!c.packed.empty()) {
      std::vector<std::string> args = {"settings", file};
      args.insert(args.end(), c.packed.begin(), c.packed.end());
      ASSERT_EQ(runProgram(TestGame::packTool(), args, game.root(), game.root() + "/p.out", game.root() + "/p.err"), 0);
    }
    game.addScript("script/0.txt", std::string(kSettingsLines) + c.script + "end\n");
    ASSERT_TRUE(game.pack());
    const GameRun first = game.run();
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(contains(fromCp932(first.log), "settinC.dat")) << fromCp932(first.log);
    const std::string written = unpack(readWholeFile(file));
    for (const std::string& line : c.written) EXPECT_TRUE(contains(written, "\r\n" + line + "\r\n")) << line << written;

    game.addScript("script/0.txt", std::string(kSettingsLines) + getters +
                                       (c.printed.find('"') == std::string::npos ? "" : "print \" \", $s_q\n") + "end\n");
    ASSERT_TRUE(game.pack());
    const GameRun second = game.run();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, c.printed);
    EXPECT_FALSE(contains(fromCp932(second.log), "settinC.dat")) << fromCp932(second.log);
    // What the second run wrote back is what it read, less the play time of the first line.
    const std::string again = unpack(readWholeFile(file));
    EXPECT_EQ(again.substr(again.find("\r\n")), written.substr(written.find("\r\n")));
  }
}

// A Lua string literal holding exactly these bytes.
std::string luaLiteral(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) out += "\\" + std::to_string(c);
  return out + "\"";
}

// Every text a setter stores reads back byte for byte at the next start. Three kinds of
// text (blanks at either end; quotes and commas; line breaks, "%" and "\"), three of each;
// each of the three text settings meets one of every kind in three runs, and an "s_" string
// variable each of the nine. A path's backslashes come back as slashes, the form the file has
// always kept paths in; a face name keeps them.
TEST(SettingsEndToEnd, TextSettingsReadBackByteForByte) {
  const std::string kinds[3][3] = {
      {"  face name  ", "\tface\t", toCp932("ＭＳ 明朝 ")},
      {"a, b", "\"quoted\"", "it's \"x"},
      {"one\ntwo\r", "50%2C off", "dir\\name.png"},
  };
  const char* setters[3] = {"setFontFile('', %s)", "setCursor(%s)", "setWallPaper(%s)"};
  const char* getters[3] = {"getFontFile()", "getCursor()", "getWallPaper()"};
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TestGame game;
    game.addFile("save.dat", "");
    std::string set, get = "local function same(name, got, want) print(name, got == want and ' same|' or ' ['..got..']|') end\n";
    for (int setting = 0; setting < 3; ++setting) {
      const std::string& text = kinds[(setting + run) % 3][run];
      std::string want = text;
      if (setting > 0) std::replace(want.begin(), want.end(), '\\', '/');
      char line[600];
      std::snprintf(line, sizeof line, setters[setting], luaLiteral(text).c_str());
      set += std::string(line) + "\n";
      get += std::string("same('") + getters[setting] + "', " + getters[setting] + ", " + luaLiteral(want) + ")\n";
    }
    for (int k = 0; k < 9; ++k) {
      const std::string name = "s_text" + std::to_string(k), text = luaLiteral(kinds[k / 3][k % 3]);
      set += "newScriptString('" + name + "')\nsetScriptString('" + name + "', " + text + ")\n";
      get += "same('" + name + "', getScriptString('" + name + "'), " + text + ")\n";
    }
    game.addFile("set.lua", set);
    game.addFile("get.lua", get);
    game.addScript("script/0.txt", std::string(kSettingsLines) + "loadLua \"set.lua\"\nend\n");
    ASSERT_TRUE(game.pack());
    const GameRun first = game.run();
    EXPECT_EQ(first.exitCode, 0) << first.err;

    game.addScript("script/0.txt", std::string(kSettingsLines) + "loadLua \"get.lua\"\nend\n");
    ASSERT_TRUE(game.pack());
    const GameRun second = game.run();
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(occurrences(second.out, " same|"), 12u) << second.out << fromCp932(second.log);
    EXPECT_FALSE(contains(fromCp932(second.log), "settinC.dat")) << fromCp932(second.log);
  }
}

// Names that end in a double-byte character (whose second byte is 0x81 or more, or a
// backslash) or in two half-width katakana are written as the game gave them, in Shift-JIS
// and without an escape line: an older engine, or another game taking the settings over,
// reads the same names. A "%" then stays as it is.
TEST(SettingsEndToEnd, DoubleByteNamesAreWrittenAsTheyStand) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "setFontFile \"\", \"ＭＳ 明朝\"\nsetWallPaper \"C:\\wall%20paper.png\"\n"
                                     "setCursor \"image\\矢印表\"\nstring s_name = \"ソ\"\nstring s_kana = \"ﾃｩ\"\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun first = game.run();
  EXPECT_EQ(first.exitCode, 0) << first.err;
  const std::string text = unpack(game.readFile("save/settinC.dat"));
  EXPECT_FALSE(contains(text, "Escape")) << text;
  for (const char* line : {"FontFile = ＭＳ 明朝", "WallPaper = C:/wall%20paper.png", "CursorFile = image/矢印表"})
    EXPECT_TRUE(contains(text, "\r\n" + toCp932(line) + "\r\n")) << line;
  EXPECT_TRUE(contains(text, toCp932("s_name='ソ',")) && contains(text, toCp932("s_kana='ﾃｩ',"))) << text;

  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "string f, w, c\ngetFontFile $f\ngetWallPaper $w\ngetCursor $c\n"
                                     "print $f, \"|\", $w, \"|\", $c, \"|\", $s_name, \"|\", $s_kana\nend\n");
  ASSERT_TRUE(game.pack());
  const GameRun second = game.run();
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, toCp932("ＭＳ 明朝|C:/wall%20paper.png|image/矢印表|ソ|ﾃｩ"));
}

TEST(SettingsEndToEnd, BrokenFilesAreReportedKeptAsideAndTheDefaultsStay) {
  std::string unterminated = packText("BgmVolume = 12\r\nSeVolume = 13");
  std::string wrongLength = packText("BgmVolume = 12\r\n");
  wrongLength[0] = 100;
  std::string badZlib = packText("BgmVolume = 12\r\n");
  badZlib[8] ^= 0x55;
  const struct {
    const char* name;
    std::string file;
    bool reported;
    const char* printed;
  } cases[] = {
      {"empty", "", true, "80 80"},
      {"2 MiB", std::string(2 * 1024 * 1024, 'x'), true, "80 80"},
      {"wrong length word", wrongLength, true, "80 80"},
      {"bad zlib", badZlib, true, "80 80"},
      {"no final line end", unterminated, false, "12 80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    game.addFile("save.dat", "");
    game.addFile("save/settinC.dat", c.file);
    game.addScript("script/0.txt", std::string(kSettingsLines) +
                                       "getBgmVolume %v\nprint %v, \" \"\ngetSeVolume %v\nprint %v\nend\n");
    ASSERT_TRUE(game.pack());
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(contains(fromCp932(run.log), "settinC.dat"), c.reported) << fromCp932(run.log);
    if (c.reported) {
      EXPECT_EQ(game.readFile("save/settinC.dat.bad"), c.file);
    }
    // The end of the run writes a good file in its place.
    EXPECT_TRUE(contains(unpack(game.readFile("save/settinC.dat")), "\r\nBgmVolume = "));
  }
}

TEST(SettingsEndToEnd, HostileValuesRunThroughTheScreen) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addFile("save/settinC.dat",
               packText("FullMode = 99\r\nFullScreen = 1\r\nInterpolation = -4\r\nStreamBufferSize = -1\r\n"
                    "LimitFPS = -60\r\nCacheMaxSize = 99999\r\nWindowWidth = -5\r\nTextureMax = -9\r\n"
                    "FontColor1 = 0\r\nsaveProtect=9\r\nInteger=s_a=1/0,=3,s_b=\r\nString=s_c='\r\n"));
  game.addScript("script/0.txt", std::string(kSettingsLines) + "screen 320, 180, 320, 0\nprint \"done\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "done") << run.err;
}

// A display width larger than the machine can show (headless: twice the offscreen display's
// 1024 pixels) is reported and the game drawn at its own width, while the settings file
// written at the end keeps the value; a width just within is used as it is.
TEST(SettingsEndToEnd, ADisplayWidthNoScreenCanShowIsReportedAndKeptInTheFile) {
  const struct {
    int resolution;
    const char* printed;
    bool reported;
  } cases[] = {{16384, "1280 720", true}, {2049, "1280 720", true}, {2048, "2048 1152", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    TestGame game;
    game.addFile("save.dat", "");
    const std::string line = "Resolution = " + std::to_string(c.resolution) + "\r\n";
    game.addFile("save/settinC.dat", packText("TotalTime = 0\r\n" + line));
    game.addScript("script/0.txt", std::string(kSettingsLines) +
                                       "screen 1280, 720, 1280, 2\nspg 3, 640, 360, 0\ndraw\n"
                                       "effect 1, 50, 0, \"\", 0, 0\ngetScreenWidth %v\nprint %v, \" \"\n"
                                       "getScreenHeight %v\nprint %v\nend\n");
    ASSERT_TRUE(game.pack());
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.printed) << run.err;
    const std::string report = "screen: the display width " + std::to_string(c.resolution) + " makes a canvas of ";
    EXPECT_EQ(contains(run.log, report), c.reported) << run.log;
    EXPECT_TRUE(contains(run.log, "\r\nResolution" + std::to_string(c.resolution) + " ScreenAspect")) << run.log;
    EXPECT_TRUE(contains(unpack(game.readFile("save/settinC.dat")), "\r\n" + line));
  }
}

// The largest typing and waiting times a settings file may hold run through a message that
// is typed out: every time is added in the engine's 32-bit clock arithmetic.
TEST(SettingsEndToEnd, LargestTimesRunThroughATypedMessage) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addFile("save/settinC.dat", packText("TextSpeed = 2147483647\r\nAutoChar = 2147483647\r\n"
                                        "AutoWait = 2147483647\r\nPointWait = 255\r\n"));
  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "screen 320, 240, 320, 2\nsetMessCreate 256, 64\nsetMessWH 20, 3, 12, 12, 0, 2\n"
                                     "setWindowVisible 3\nsufMessGosub \"*after\"\n"
                                     "あい、うえ。おか\\\n\nprint \"done\"\nend\n"
                                     "*after\nformatMessDraw\nsetMessDraw %v\ndraw\nsetMessDraw %v\n"
                                     "print %v, \" \"\nendMessDraw\nreturn\n");
  ASSERT_TRUE(game.pack());
  const GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "1 done") << run.err << fromCp932(run.log);
}

// The question on the first start: the answers given in turn and what they leave.
TEST(SettingsEndToEnd, SaveLocationQuestion) {
  const struct {
    const char* answers;
    const char* saveDat;     // null: no location file
    bool documents;          // the settings file lies below Documents/Maker/Game
    int questions;           // boxes asked
  } cases[] = {
      {"6,6", "1", true, 2},
      {"7,6", "", false, 2},
      {"7,7,7,6", "", false, 4},
      {"6,7,7,6", "", false, 4},
      {"2", nullptr, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    TestGame game;
    game.addScript("script/0.txt", std::string(kSettingsLines) + "print \"read\"\nend\n");
    ASSERT_TRUE(game.pack());
    Env env({{"ENGINE_MESSAGEBOX_ANSWER", c.answers}, {"HOME", game.root()}});
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    size_t asked = 0;
    for (size_t at = run.err.find("Confirm: "); at != std::string::npos; at = run.err.find("Confirm: ", at + 1)) ++asked;
    EXPECT_EQ(asked, static_cast<size_t>(c.questions)) << run.err;
    const bool hasLocation = std::filesystem::exists(game.gameFolder() + "/save.dat");
    EXPECT_EQ(hasLocation, c.saveDat != nullptr);
    if (c.saveDat) {
      EXPECT_EQ(game.readFile("save.dat"), c.saveDat);
    }
    EXPECT_EQ(run.out, c.saveDat ? "read" : "");
    const std::string documentsFile = game.root() + "/Documents/Maker/Game/save/settinC.dat";
    EXPECT_EQ(std::filesystem::exists(documentsFile), c.documents);
    EXPECT_EQ(std::filesystem::exists(game.gameFolder() + "/save/settinC.dat"), c.saveDat && !c.documents);
  }
}

// Documents mode without a settings file: another game of the maker is offered.
TEST(SettingsEndToEnd, TakeOverDialog) {
  std::string protect = "saveProtect=";
  for (int i = 0; i < 100; ++i) protect += "1,";
  const std::string other = packText("TotalTime = 9999\r\nBgmVolume = 33\r\n" + protect + "\r\nInteger=s_x=4,\r\n");
  const struct {
    const char* name;
    const char* events;
    const char* answers;
    bool taken;
    bool quit;
  } cases[] = {
      {"choose", "click 100 29;click 75 310", "6", true, false},
      {"decline the chosen game, then take none", "click 100 29;click 75 310;click 75 310", "7,6", false, false},
      {"no choice, asked again, then none", "click 75 310;click 75 310", "7,6", false, false},
      {"End", "click 165 310", "", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame game;
    game.addFile("save.dat", "1");
    writeWholeFile(game.root() + "/Documents/Maker/Other/save/settinC.dat", other);
    game.addScript("script/0.txt", std::string(kSettingsLines) +
                                       "getBgmVolume %v\nprint %v\nend\n");
    ASSERT_TRUE(game.pack());
    Env env({{"ENGINE_MESSAGEBOX_ANSWER", c.answers}, {"HOME", game.root()}, {"ENGINE_TEST_EVENTS", c.events}});
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = unpack(readWholeFile(game.root() + "/Documents/Maker/Game/save/settinC.dat"));
    ASSERT_FALSE(text.empty()) << run.err;
    EXPECT_EQ(contains(text, "\r\nBgmVolume = 33\r\n"), c.taken) << text;
    // The play time counts this run only (seconds, in hexadecimal), not the other game's.
    EXPECT_LT(std::stoul(text.substr(12, text.find("\r\n") - 12), nullptr, 16), 60u) << text;
    EXPECT_TRUE(contains(text, "saveProtect=0,0,0,")) << text;
    EXPECT_TRUE(contains(text, "\r\nInteger=\r\n")) << text;
    EXPECT_EQ(run.out, c.quit ? "" : c.taken ? "33" : "80") << run.err;
  }
}

TEST(SettingsEndToEnd, AWriteThatFailsHalfWayKeepsTheOldFile) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addScript("script/0.txt", std::string(kSettingsLines) + "saveSetting\nend\n");
  ASSERT_TRUE(game.pack());
  ASSERT_EQ(game.run().exitCode, 0);
  const std::string before = game.readFile("save/settinC.dat");
  ASSERT_GT(before.size(), 200u);

  // The next run may write only 100 bytes per file.
  GameRun run;
  withFileSizeLimit(100, [&] { run = game.run(); });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(game.readFile("save/settinC.dat"), before);
}

// A flag of already.dat that is no digit is reported and dropped: written back it would take
// more than one place and shift every later flag of its script a little more at each start.
TEST(SettingsEndToEnd, ADamagedAlreadyReadFlagIsDroppedNotShifted) {
  TestGame game;
  game.addFile("save.dat", "");
  game.addScript("script/0.txt", std::string(kSettingsLines) +
                                     "saveAlready\nend\n\n"
                                     "一つ目\\\n\n二つ目\\\n\n三つ目\\\n\n四つ目\\\n");
  game.addScript("script/other.txt", "end\n\nあ\\\n\nい\\\n\nう\\\n");
  ASSERT_TRUE(game.pack());
  GameRun first = game.run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The two scripts' keys, told apart by their number of text blocks.
  std::string mainKey, otherKey;
  const std::string written = unpack(game.readFile("save/already.dat"));
  for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = written.substr(at, end - at);
    const size_t equals = line.find('=');
    ASSERT_NE(equals, std::string::npos) << written;
    (line.size() - equals - 1 == 4 ? mainKey : otherKey) = line.substr(1, equals - 1);
  }
  ASSERT_FALSE(mainKey.empty() || otherKey.empty()) << written;

  // The damaged flag keeps its unread 0; every other flag keeps its place.
  const std::string mainLine = "S" + mainKey + "=1011\n", otherLine = "S" + otherKey + "=101\n";
  game.addFile("save/already.dat", packText("S" + mainKey + "=1!11\nS" + otherKey + "=101\n"));
  const std::string report = mainKey + toCp932(" の既読フラグが壊れています (already.dat: 1 個を読み飛ばしました)");
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    std::filesystem::remove(game.gameFolder() + "/Information.txt");
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(occurrences(run.log, toCp932("既読フラグ")), start == 0 ? 1u : 0u) << fromCp932(run.log);
    if (start == 0) {
      EXPECT_TRUE(contains(run.log, report + "\r\n")) << fromCp932(run.log);
    }
    const std::string text = unpack(game.readFile("save/already.dat"));
    EXPECT_TRUE(contains(text, mainLine) && contains(text, otherLine) &&
                text.size() == mainLine.size() + otherLine.size())
        << text;
  }
}

}  // namespace
