// The settings text: what the writer puts down, what the reader makes of it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "persist/settings_file.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/core/line_loop.h"
#include "settings_fixture.h"

namespace {

void apply(const std::string& text, bool takeOver = false) { applySettingsText(text.data(), text.size(), takeOver); }

// Reports go to the log in the data folder, the working folder here.
std::string logPath() { return std::string(g_dataFolder) + "Information.txt"; }
std::string readLog() {
  std::ifstream in(logPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int* intOf(const char* key) {
  for (const SettingKey& k : settingKeys())
    if (std::strcmp(k.key, key) == 0) return static_cast<int*>(k.global);
  ADD_FAILURE() << key;
  static int none;
  return &none;
}

using SettingsFileTest = SettingsTest;

TEST_F(SettingsFileTest, DefaultTextHasTheKeysInOrderAndTheListsLast) {
  g_totalTime = 0x1F;
  const std::string text = buildSettingsText(g_sessionStart + 2500);  // 2 whole seconds later
  EXPECT_EQ(text.rfind("TotalTime = 21\r\nStartingSetUp = 1\r\nResolutionWindow = 1\r\nResolution = 0\r\n", 0), 0u);
  EXPECT_NE(text.find("\r\nCacheMaxSize = 0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nFontColor1 = 0xFFFFFF\r\nFontColor2 = 0xFFFFFF\r\nFontColor3 = 0x0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nFadeVolDown = 250\r\nCursorFile = \r\nWallPaper = \r\nsaveProtect=0,0,"), std::string::npos);
  const std::string tail = "\r\nInteger=\r\nString=\r\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // Every key line in table order.
  size_t at = 0;
  for (const SettingKey& k : settingKeys()) {
    const size_t found = text.find(std::string("\r\n") + k.key + " = ", at);
    ASSERT_NE(found, std::string::npos) << k.key;
    at = found + 1;
  }
}

TEST_F(SettingsFileTest, WrittenTextReadsBackEverySetting) {
  int n = 7;
  for (const SettingKey& k : settingKeys()) {
    if (k.form == kFormDecimal || k.form == kFormColor) {
      *static_cast<int*>(k.global) = std::clamp(n % 2 ? -n : n, k.low, k.high);
      ++n;
    }
  }
  g_cacheMaxSize = 300u << 20;
  g_systemActive = 1;
  std::strcpy(g_fontFile, "Font, with comma");
  std::strcpy(g_cursorFile, "cursor\\arrow.ani");
  std::strcpy(g_wallPaper, "\x82\xa0wall.png");  // a double-byte name
  g_saveProtect[0] = g_saveProtect[42] = g_saveProtect[99] = 1;
  *declareIntVariable("s_a") = 3;
  *declareIntVariable("s_b") = -1;
  *declareIntVariable("g_not") = 5;
  *declareStringVariable("s_text") = "it's, here";
  *declareStringVariable("s_both") = "a\"bc'd";
  *declareStringVariable("s_quotes") = "'\"''\"\"";
  *declareStringVariable("s_plain") = "plain";
  g_totalTime = 100;
  const std::string text = buildSettingsText(g_sessionStart);

  std::vector<std::string> written;
  for (const SettingKey& k : settingKeys())
    written.emplace_back(static_cast<const char*>(k.global), isTextForm(k.form) ? 256 : 4);
  for (const SettingKey& k : settingKeys()) std::memset(k.global, 0, isTextForm(k.form) ? 256 : 4);
  std::memset(g_saveProtect, 0, sizeof g_saveProtect);
  clearScriptVariables();
  g_totalTime = 0;

  apply(text);
  size_t i = 0;
  for (const SettingKey& k : settingKeys()) {
    const std::string now(static_cast<const char*>(k.global), isTextForm(k.form) ? 256 : 4);
    EXPECT_EQ(now, written[i++]) << k.key;
  }
  EXPECT_STREQ(g_cursorFile, "cursor/arrow.ani");
  EXPECT_EQ(g_totalTime, 100u);
  EXPECT_EQ(g_saveProtect[42], 1);
  EXPECT_EQ(g_saveProtect[41], 0);
  EXPECT_EQ(g_saveProtect[99], 1);
  EXPECT_EQ(g_intVariables.at("s_a"), 3);
  EXPECT_EQ(g_intVariables.at("s_b"), -1);
  EXPECT_FALSE(g_intVariables.contains("g_not"));
  EXPECT_EQ(g_stringVariables.at("s_text"), "it's, here");
  EXPECT_EQ(g_stringVariables.at("s_both"), "a\"bc'd");
  EXPECT_EQ(g_stringVariables.at("s_quotes"), "'\"''\"\"");
  EXPECT_EQ(g_stringVariables.at("s_plain"), "plain");
  EXPECT_STREQ(g_messFontFace, "Font, with comma");
}

TEST_F(SettingsFileTest, ReaderCases) {
  struct Case {
    const char* text;
    const char* key;     // setting to look at (null: see check)
    int expected;
    bool reported = false;
  };
  const Case cases[] = {
      {"TotalTime = 10\r\n", nullptr, 16},
      {"CacheMaxSize = 256\r\n", "CacheMaxSize", 268435456},
      {"CacheMaxSize = 4096\r\n", "CacheMaxSize", 0, true},   // no 32-bit byte count: the default
      {"CacheMaxSize = -1\r\n", "CacheMaxSize", 0, true},
      {"FontColor1 = 0xFF0000\r\n", "FontColor1", 0xFF0000},
      {"FontColor1 = F\r\n", "FontColor1", 0},          // shorter than its "0x"
      // Values the engine cannot use keep the default, with a report naming file and key;
      // any other value is taken as it stands.
      {"FullMode = 9\r\n", "FullMode", 9},  // shown as the normal full-screen mode
      {"FullMode = 4\r\n", "FullMode", 4},
      {"AlreadyReadAutoSkip = 3\r\n", "AlreadyReadAutoSkip", 3},  // a skip the engine started
      {"CursorMove = 3\r\n", "CursorMove", 3},
      {"CursorMove = 536870912\r\n", "CursorMove", 1, true},  // four times that overflows
      {"FadeVolDown = -536870912\r\n", "FadeVolDown", 250, true},
      {"PointWait = 256\r\n", "PointWait", 4, true},
      {"Resolution = 2147483647\r\nFullMode = 1\r\n", "Resolution", 0, true},
      {"Resolution = 2147483647\r\nFullMode = 1\r\n", "FullMode", 1, true},  // the rest is read
      {"Resolution = 18446744073709553216\r\n", "Resolution", 0, true},          // 2^64 + 1600
      {"Resolution = 1600\r\n", "Resolution", 1600},
      {"MasterVolume = 150\r\nBgmVolume = x\r\n", "MasterVolume", 150},
      {"StreamBufferSize = 0\r\n", "StreamBufferSize", 64, true},
      {"WindowWidth = -1\r\n", "WindowWidth", 0, true},
      {"ConfirmExit = 2\r\n", "ConfirmExit", 2},
      {"SeVolume = -2147483648\r\n", "SeVolume", INT32_MIN},
      {"SeVolume = -2147483649\r\n", "SeVolume", 80, true},  // no 32-bit value
      {"BgmVolume = x\r\n", "BgmVolume", 0},
      {"SeVolume = 12", "SeVolume", 80},                // a last line without its line end
      {"SeVolume = 12\r\nSeVolume = 13\r\n", "SeVolume", 13},
      {"sevolume = 12\r\n", "SeVolume", 80},            // keys compare exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    std::remove(logPath().c_str());
    apply(c.text);
    if (!c.key) EXPECT_EQ(static_cast<int>(g_totalTime), c.expected);
    else if (std::strcmp(c.key, "CacheMaxSize") == 0) EXPECT_EQ(g_cacheMaxSize, static_cast<uint32_t>(c.expected));
    else EXPECT_EQ(*intOf(c.key), c.expected);
    const std::string logged = readLog();
    EXPECT_EQ(logged.find("settinC.dat: ") != std::string::npos, c.reported) << logged;
  }
  // Each value the engine cannot use is reported once, naming the key.
  std::remove(logPath().c_str());
  apply("Resolution = 2147483647\r\nStreamBufferSize = 1025\r\n");
  const std::string logged = readLog();
  EXPECT_NE(logged.find("settinC.dat: Resolution = 2147483647"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("Resolution", logged.find("Resolution") + 1), std::string::npos) << logged;
  EXPECT_NE(logged.find("settinC.dat: StreamBufferSize = 1025"), std::string::npos) << logged;
}

// Files written before texts kept their blanks read as they always did: a value is trimmed,
// a quoted one loses its quotes, and without the escape line "%" and two digits stay as
// they stand.
TEST_F(SettingsFileTest, TextsOfFilesWrittenTheOldWayReadAsBefore) {
  apply("FontFile =  Gothic 50%2C  \r\nCursorFile = \"a,b.ani\"\r\nWallPaper = dir\\wall.png\r\n"
        "String=s_old='x%0Ay',\r\n");
  EXPECT_STREQ(g_fontFile, "Gothic 50%2C");
  EXPECT_STREQ(g_cursorFile, "a,b.ani");
  EXPECT_STREQ(g_wallPaper, "dir\\wall.png");
  EXPECT_EQ(g_stringVariables.at("s_old"), "x%0Ay");
}

TEST_F(SettingsFileTest, DerivedValuesFollowTheirSettings) {
  g_systemActive = 2;
  apply("LimitFPS = 60\r\nSystemActive = 0\r\nTextSpeed = 7\r\nFontColor1 = 0xFF0000\r\nFontFile = Gothic\r\n");
  EXPECT_EQ(g_framePeriodNum, 50u);
  EXPECT_EQ(g_framePeriodDen, 3u);
  EXPECT_EQ(g_systemActive, 2);  // a 0 in the file never clears a bit
  EXPECT_EQ(g_curTextSpeed, 7);
  EXPECT_EQ(g_curFontColor1, 0xFF0000);
  EXPECT_STREQ(g_messFontFace, "Gothic");
  EXPECT_EQ(g_curAutoWait, g_autoWait);  // copied whether or not the file held the key

  g_framePeriodNum = 7;
  for (const char* text : {"LimitFPS = 0\r\n", "LimitFPS = -60\r\n"}) {
    apply(text);
    EXPECT_EQ(g_framePeriodNum, 7u) << text;
  }
}

TEST_F(SettingsFileTest, TakeOverLeavesProtectionAndVariables) {
  g_saveProtect[3] = 1;
  apply("TotalTime = 50\r\nBgmVolume = 33\r\nsaveProtect=1,1,1,0,\r\nInteger=s_x=4,\r\nString=s_y='z',\r\n", true);
  EXPECT_EQ(g_volumeMute[kChannelBgm].volume, 33);
  EXPECT_EQ(g_saveProtect[0], 0);
  EXPECT_EQ(g_saveProtect[3], 1);
  EXPECT_TRUE(g_intVariables.empty());
  EXPECT_TRUE(g_stringVariables.empty());

  // Not a take-over: a short list protects what it names and clears the rest.
  apply("saveProtect=1,0,2,\r\nInteger=s_x=4,,s_z=-2\r\n");
  EXPECT_EQ(g_saveProtect[0], 1);
  EXPECT_EQ(g_saveProtect[2], 1);
  EXPECT_EQ(g_saveProtect[3], 0);
  EXPECT_EQ(g_intVariables.at("s_x"), 4);
  EXPECT_EQ(g_intVariables.at("s_z"), -2);
}

TEST_F(SettingsFileTest, OnlyTheSavedVariablesAreRead) {
  std::remove(logPath().c_str());
  apply("Integer=s_a=1,g_flag=5,x=6,t_b=7,\r\nString=s_t='yes',g_name='no',\r\n");
  EXPECT_EQ(g_intVariables.at("s_a"), 1);
  EXPECT_EQ(g_stringVariables.at("s_t"), "yes");
  EXPECT_EQ(g_intVariables.size(), 1u);
  EXPECT_EQ(g_stringVariables.size(), 1u);
  // One report a line, with the count and the first name passed over.
  const std::string logged = readLog();
  EXPECT_NE(logged.find("settinC.dat: Integer= holds 3 variable(s) not named s_..., passed over (the first: g_flag)"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("settinC.dat: String= holds 1 "), std::string::npos) << logged;
}

// Texts whose last byte is 0x81 or more but which end in a whole character (a double-byte
// character, or two half-width katakana, which the text scanners pair) are written as they
// stand: no escape line, so an engine that knows no escapes reads the same names. Only a
// cut lead byte or a line break escapes the file, and those read back too.
TEST_F(SettingsFileTest, TextsAreEscapedOnlyWhenTheyCannotStand) {
  const struct {
    const char* what;
    std::string text;  // Shift-JIS bytes
    bool escaped;
  } cases[] = {
      {"MS Mincho (second byte A9)", "\x82\x6c\x82\x72 \x96\xbe\x92\xa9", false},
      {"a hiragana (82 A0)", "name\x82\xa0", false},
      {"a second byte 0xFC", "x\x88\xfc", false},
      {"a second byte that is a backslash", "pic\x95\x5c", false},
      {"a second byte that is a bracket", "\x81\x5b", false},
      {"two half-width katakana (C3 A9)", "\xc3\xa9", false},
      {"half-width katakana and a quote", "it\xb1'", false},
      {"half-width katakana and a double quote", "'\xb1\"", false},
      {"half-width katakana and a comma", "a\xb1,b", false},
      {"a cut lead byte", "name\x82", true},
      {"three half-width katakana: the last is cut", "\xb1\xb2\xb3", true},
      {"a character, then a cut lead byte", "\x92\xa9\xe0", true},
      {"a line break after a double-byte character", "\x92\xa9\n\x92\xa9", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (char* setting : {g_fontFile, g_cursorFile, g_wallPaper}) std::strcpy(setting, c.text.c_str());
    clearScriptVariables();
    *declareStringVariable("s_text") = c.text;
    const std::string text = buildSettingsText(g_sessionStart);
    EXPECT_EQ(text.find("\r\nEscape = %\r\n") != std::string::npos, c.escaped) << text;
    if (!c.escaped) {
      for (const char* key : {"FontFile", "CursorFile", "WallPaper"}) {
        const std::string line = std::string("\r\n") + key + " = ";
        EXPECT_TRUE(text.find(line + c.text + "\r\n") != std::string::npos ||
                    text.find(line + "\"" + c.text + "\"\r\n") != std::string::npos)
            << key << ": " << text;
      }
      EXPECT_NE(text.substr(text.find("\r\nString=")).find(c.text), std::string::npos) << text;
    }
    for (char* setting : {g_fontFile, g_cursorFile, g_wallPaper}) setting[0] = 0;
    clearScriptVariables();
    apply(text);
    EXPECT_EQ(std::string(g_fontFile), c.text);
    EXPECT_EQ(std::string(g_cursorFile), c.text);
    EXPECT_EQ(std::string(g_wallPaper), c.text);
    EXPECT_EQ(g_stringVariables["s_text"], c.text);
  }
}

TEST_F(SettingsFileTest, LongTextsAreCutWithoutSplittingACharacter) {
  const std::string name = "ab" + std::string(300, '\x82');  // then double-byte pairs
  apply("FontFile = " + name + "\r\n");
  EXPECT_EQ(std::strlen(g_fontFile), 254u);  // 2 + 126 pairs; the next pair would pass 255
}

}  // namespace
