// System commands in-process: the clipboard read back through SDL, and the external
// player's parameter text.
#include "shell/system_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/events.h"
#include "platform/process.h"
#include "runtime/dbcs.h"
#include "script/command_fixture.h"
#include "settings/settings.h"
#include "shell/external_player.h"
#include "shell/wallpaper.h"

namespace {

// Converts a UTF-8 literal into the script's multibyte text. utf8_to_sjis takes the length in and
// writes the converted length back, and the buffer it returns is released with freeMemory once it
// has been copied.
std::string cp932(const char* utf8) {
  unsigned int length = static_cast<unsigned int>(std::char_traits<char>::length(utf8));
  char* bytes = utf8_to_sjis(utf8, &length);
  std::string out(bytes, length);
  freeMemory(bytes);
  return out;
}

TEST(SetClipboard, TextArrivesAsUtf8) {
  ASSERT_TRUE(platformInitVideo());
  runCommand("setClipboard", "'plain'");
  EXPECT_EQ(platformGetClipboardText(), "plain");
  // The argument goes in as converted bytes, and the clipboard is expected to hold the UTF-8 text
  // again.
  runCommand("setClipboard", cp932("'表示テキスト'"));
  EXPECT_EQ(platformGetClipboardText(), "表示テキスト");
}

TEST(ExternalPlayer, ParameterTextAndNoPlayer) {
  EXPECT_EQ(playerParameters(1280, 720, 0, "x y"), " -screen-width 1280 -screen-height 720 -parentHWND 0 x y");
  // The window handle prints in full as an unsigned 64-bit number, and an empty extra still leaves
  // the trailing space.
  EXPECT_EQ(playerParameters(640, 480, 18446744073709551615ull, ""),
            " -screen-width 640 -screen-height 480 -parentHWND 18446744073709551615 ");
  // The parameter text is cut to its buffer.
  EXPECT_EQ(playerParameters(1, 1, 0, std::string(400, 'a')).size(), 255u);
  EXPECT_EQ(releaseUnity(), 1);
  EXPECT_EQ(liveUnity(), 0);
}

TEST(SetWallPaper, KeepsThePathOrRefusesOneTooLong) {
  const std::string before = g_wallPaper;
  runCommand("setWallPaper", "'bg/wall.png'");
  EXPECT_STREQ(g_wallPaper, "bg/wall.png");
  EXPECT_EQ(setWallPaper(std::string(256, 'a').c_str()), 0);  // cut, it would name another file
  EXPECT_STREQ(g_wallPaper, "bg/wall.png");
  // 255 characters still fit; an empty path is accepted and clears the stored one.
  EXPECT_EQ(setWallPaper(std::string(255, 'a').c_str()), 1);
  EXPECT_EQ(setWallPaper(""), 1);
  EXPECT_STREQ(g_wallPaper, "");
  // g_wallPaper is global, so the value from before the test is put back.
  std::strcpy(g_wallPaper, before.c_str());
}

}  // namespace
