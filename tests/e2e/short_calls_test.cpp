// Commands called with fewer arguments than they read, through the engine binary: a
// missing input reads as 0 or the empty text, a result position without an argument is
// dropped, and only a command's own checks report. One table per command family.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/script_rows.h"

namespace {

// Runs the rows through the engine; no call is refused for its count. Gives the log.
std::string runShortCalls(const std::vector<ScriptRow>& rows) {
  TestGame game;
  const std::string log = fromCp932(runRows(game, rows).log);
  EXPECT_FALSE(contains(log, "引数の数が不正です")) << log;
  return log;
}

TEST(ShortCallsEndToEnd, WindowCommands) {
  const std::vector<ScriptRow> rows = {
      {"setWindowAlpha 40:setWindowAlpha:getWindowAlpha %1:print %1", "0"},
      {"setWindowText:setWindowVisible:setReCode:setReCode 65:print 'went on'", "went on"},
  };
  EXPECT_EQ(runShortCalls(rows), "");
}

TEST(ShortCallsEndToEnd, SpriteAndScreenCommands) {
  const std::vector<ScriptRow> rows = {
      {"screen 320, 240, 320, 2:spg 10, 40, 40:draw:sp_a 10:draw:sp_ga 10, %1:print %1", "0"},
      {"sp_exist 10:sp_ga 10:sp_gwh 10:sp_go 10:sp_alv 0, 999:img_gixy:print 'dropped'", "dropped"},
      {"sp_aa 10:sp_axy 10:sp_ae 10:sc_mb:sc_qx:sc_wh:sp_cxy 10:print 'went on'", "went on"},
      {"sp_o:print 'own check'", "own check"},
  };
  const std::string log = runShortCalls(rows);
  EXPECT_TRUE(contains(log, "0 画像が読み込まれていません\r\nscript/0.txt[4] sp_o")) << log;
}

TEST(ShortCallsEndToEnd, MessageFontAndStringSpriteCommands) {
  const std::vector<ScriptRow> rows = {
      {"setFontStyleDefault 12:setFontStyleDefault:getFontStyleDefault %1:print %1", "0"},
      {"screen 320, 240, 320, 2:setMessCreate:setMessCreate 64, 16:setMessWH 20, 3:setMessSXY:i:print 'window'",
       "window"},
      {"setFontColor:setFontStyle:getFontListNum:getFontListStr:addFontFile:print 'font'", "font"},
      {"ssp_set:ssp 20:ssp_reset:ssp_draw 21:print 'sprites'", "sprites"},
      {"setLog:getMessStr:logsp 22:logsp_reset:getImgLog:print 'log'", "log"},
  };
  const std::string log = runShortCalls(rows);
  EXPECT_TRUE(contains(log, "No such file or directory\r\nscript/0.txt[5] getMessStr")) << log;
}

}  // namespace
