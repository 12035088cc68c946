// The getters and setters of the settings, run through the command table.
#include <string>

#include "../script/command_fixture.h"
#include "settings/settings.h"
#include "sound/sound_device.h"
#include "settings_fixture.h"

namespace {

using SettingAccessorsTest = SettingsTest;

// Declares the int variable "r" and passes "%r" as the getter's last argument, after any other
// arguments, so the getter stores its answer there; "2" becomes "2, %r".
int32_t intResult(const char* getter, const std::string& args = "") {
  declareIntVariable("r");
  runCommand(getter, args.empty() ? "%r" : args + ", %r");
  return g_intVariables.at("r");
}

TEST_F(SettingAccessorsTest, SettersStoreAsTheirRuleSays) {
  struct Case {
    const char* setter;
    const char* args;
    const char* getter;
    const char* getterArgs;
    int expected;
  };
  const Case cases[] = {
      {"setPointWait", "260", "getPointWait", "", 4},           // the low 8 bits
      {"setMessageClick", "-3", "getMessageClick", "", 1},      // 0/1
      {"setMessageFade", "0", "getMessageFade", "", 0},
      {"setEffectSkip", "-3", "getEffectSkip", "", -3},         // unchanged
      {"setBgmVolume", "150", "getBgmVolume", "", 150},
      {"setMasterMute", "5", "getMasterMute", "", 1},
      {"setVoVolume", "12", "getVoVolume", "", 12},
      {"setSysVoMute", "0", "getSysVoMute", "", 0},
      {"setConfirmDialog", "5, 18", "getConfirmDialog", "2", 1},  // index 18 keeps its low 4 bits
      {"setConfirmDialog", "0, 15", "getConfirmDialog", "31", 0},
      {"setFullScreen", "7", "getFullScreen", "", 1},           // no window yet: only stored
      {"setScreenAspect", "2", "getScreenAspect", "", 1},
      {"setSelectSkipMode", "9", "getSelectSkipMode", "", 1},
  };
  // The cases run in order on one fixture and nothing is reset between them, so each getter reads
  // the state left by every setter before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " " + c.args);
    runCommand(c.setter, c.args);
    EXPECT_EQ(intResult(c.getter, c.getterArgs), c.expected);
  }
  // The volume setters also write the per-channel volume table, not only what their getters
  // return.
  EXPECT_EQ(g_volumeMute[kChannelBgm].volume, 150);
  EXPECT_EQ(g_volumeMute[kChannelVo].volume, 12);
}

TEST_F(SettingAccessorsTest, SpeedAndWaitSetTheCopyInEffectAndTheSetting) {
  runCommand("setMessSpeed", "10, 30");
  EXPECT_EQ(g_curTextSpeed, 10);
  EXPECT_EQ(g_textSpeed, 30);
  // A -1 as the first argument makes the in-effect speed copy the setting as it stood before this
  // call (30), while the setting itself becomes 40.
  runCommand("setMessSpeed", "-1, 40");
  EXPECT_EQ(g_curTextSpeed, 30);  // the setting as it was
  EXPECT_EQ(intResult("getMessSpeed"), 40);
  // After two negative values, the in-effect wait matches the stored setting.
  runCommand("setAutoWait", "-5, -5");
  EXPECT_EQ(g_curAutoWait, g_autoWait);
  runCommand("setAutoWait", "100, -1");
  EXPECT_EQ(g_curAutoWait, 100);
  // The getter reports the stored setting, g_autoWait, not the in-effect 100 set just above.
  EXPECT_EQ(intResult("getAutoWait"), g_autoWait);
}

// Each of these settings is checked through a single command, with the global read or preset
// directly for the other side.
TEST_F(SettingAccessorsTest, LevelsAndTextsWithoutGetterPairs) {
  runCommand("setBgmMinMax", "10, 40");
  EXPECT_EQ(g_bgmMin, 10);
  EXPECT_EQ(g_bgmMax, 40);
  std::strcpy(g_wallPaper, "wall.png");
  declareStringVariable("s");
  runCommand("getWallPaper", "$s");
  EXPECT_EQ(g_stringVariables.at("s"), "wall.png");
  g_wallPaper[0] = 0;
  EXPECT_EQ(intResult("getWindowAlpha"), g_windowAlpha);
  runCommand("setPosition", "77");
  EXPECT_EQ(g_position, 77);
}

}  // namespace
