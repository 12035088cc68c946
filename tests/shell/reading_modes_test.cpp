// Reading-mode switches and the notices the input wait reports for them, one scenario run
// step by step: each step sets the conditions it needs, runs one command (or a right click)
// and checks the next input-wait result and the mode bits.
#include <gtest/gtest.h>

#include <string>

#include "../script/command_fixture.h"
#include "settings/settings.h"
#include "platform/events.h"
#include "script/script.h"
#include "shell/input_wait.h"
#include "shell/main_window.h"

namespace {

struct Step {
  const char* what;
  const char* command;  // null: a right click instead
  const char* args;
  int visible, alreadyRead, alreadyReadSkip, selectSkip;
  int id, code, phase;  // the next input-wait result
  int mode;             // getMode afterwards
};

int modeBits() {
  runCommand("getMode", "%0");
  return g_intRegisters[0];
}

TEST(ReadingModes, SwitchesGiveTheirNotices) {
  ASSERT_EQ(platformInitVideo(), 1);
  WindowMessage drain;
  while (platformPeekMessage(drain)) {
  }
  *g_pMsg = WindowMessage{};
  g_systemActive = 0;  // no hovering, no window to wait for
  g_skipMode = g_skipping = g_autoMode = g_modeChange = g_jumpMode = 0;
  g_alreadyReadAutoSkip = 0;
  const Step steps[] = {
      {"skip on unread text does nothing", "setSkip", "1", 1, 0, 0, 0, 256, 256, 256, 0},
      {"skip where the setting allows unread text", "setSkip", "1", 1, 0, 1, 0, 257, 0, 2, 6},
      {"auto while skipping", "setAuto", "1", 1, 0, 0, 0, 257, 2, 1, 1},
      {"right click stops auto", nullptr, "", 1, 0, 0, 0, 257, 1, 0, 0},
      {"skip on read text", "setSkip", "1", 1, 1, 0, 0, 257, 0, 2, 6},
      // While skip mode is on every wait gives the skip result.
      {"stopMode keeps skip without SelectSkipMode", "stopMode", "", 1, 1, 0, 0, -1, 1, 3, 6},
      {"stopMode with SelectSkipMode", "stopMode", "", 1, 1, 0, 1, 257, 2, 0, 0},
      {"auto toggled on", "setAuto", "2", 1, 1, 0, 0, 257, 0, 1, 1},
      {"auto toggled off", "setAuto", "2", 1, 1, 0, 0, 257, 1, 0, 0},
      {"auto with the window hidden does nothing", "setAuto", "1", 0, 1, 0, 0, 256, 256, 256, 0},
      {"skip toggled on", "setSkip", "3", 1, 1, 0, 0, 257, 0, 2, 6},
      {"skip toggled off", "setSkip", "3", 1, 1, 0, 0, 257, 2, 0, 0},
      {"setJump alone leaves no notice", "setJump", "", 1, 1, 0, 0, -1, 1, 3, 16 | 4},
      {"stopMode ends the jump", "stopMode", "", 1, 1, 0, 0, 257, 4, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    g_messWindowVisible = s.visible;
    g_alreadyRead = s.alreadyRead;
    g_alreadyReadSkip = s.alreadyReadSkip;
    g_selectSkipMode = s.selectSkip;
    if (s.command) {
      runCommand(s.command, s.args);
    } else {
      WindowMessage m;
      m.message = WM_RBUTTONUP;
      ASSERT_EQ(platformPostMessage(m), 1);
      int32_t id, code, phase;
      pollEvent(&id, &code, &phase, 0, nullptr);  // the click itself gives nothing
    }
    int32_t id = 0, code = 0, phase = 0;
    pollEvent(&id, &code, &phase, 0, nullptr);
    EXPECT_EQ(id, s.id);
    EXPECT_EQ(code, s.code);
    EXPECT_EQ(phase, s.phase);
    EXPECT_EQ(modeBits(), s.mode);
  }
  EXPECT_EQ(g_messWindowVisible, 0) << "the end of a jump hides the message window";
  g_skipping = 0;
  g_levelSwitch = g_jumpFlag = 0;
  g_alreadyReadSkip = g_selectSkipMode = 0;
}

TEST(ReadingModes, PendingNoticeBlocksStopping) {
  g_skipMode = g_skipping = g_autoMode = g_modeChange = 0;
  g_messWindowVisible = 1;
  g_alreadyRead = 1;
  runCommand("setSkip", "1");
  ASSERT_EQ(g_modeChange, 3);
  runCommand("setAuto", "0");  // the notice is still pending: nothing changes
  EXPECT_EQ(g_modeChange, 3);
  EXPECT_EQ(g_skipMode, 1);
  g_modeChange = 0;  // the input wait has reported it
  runCommand("setAuto", "0");
  EXPECT_EQ(g_modeChange, 0x21);
  EXPECT_EQ(g_skipMode, 0);
  g_modeChange = 0;
  g_messWindowVisible = g_alreadyRead = 0;
}

TEST(ReadingModes, FileJumpSetsItsTargetOrReportsBadArguments) {
  g_jumpMode = 0;
  clearJumpTarget();
  runCommand("fileJump", "\"script/3.txt\", 12");
  EXPECT_EQ(g_jumpTargetScript, crc64_hash("script/3.txt"));
  EXPECT_EQ(g_jumpTargetLine, 11);
  EXPECT_EQ(modeBits(), 64 + 8);
  for (const char* bad : {"\"\", 12", "\"script/3.txt\", 0"}) {
    g_jumpTargetLine = 5;
    runCommand("fileJump", bad);
    EXPECT_EQ(g_jumpTargetLine, 5) << bad;
  }
  // The target ends the jump only in its script, at or after its line.
  const uint64_t saved = g_currentScriptKey;
  g_currentScriptKey = crc64_hash("script/3.txt");
  g_currentLevel = 2;
  g_jumpTargetLine = 11;
  EXPECT_TRUE(applyJumpTarget(10, 1));
  EXPECT_EQ(g_jumpMode, 4);
  EXPECT_TRUE(applyJumpTarget(11, 1));
  EXPECT_EQ(g_jumpMode, 0);
  EXPECT_FALSE(g_jumpTargetSet);
  EXPECT_EQ(g_alreadyRead, 1);
  EXPECT_FALSE(applyJumpTarget(12, 0));  // no target any more: the other rules apply
  g_currentScriptKey = saved;
  g_currentLevel = 0;
  g_modeChange = 0;
  g_alreadyRead = 0;
  g_levelSwitch = g_jumpFlag = 0;
}

}  // namespace
