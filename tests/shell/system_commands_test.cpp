// System commands in-process: the clipboard read back through SDL, and the external
// player's parameter text.
#include "shell/system_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/events.h"
#include "platform/process.h"
#include "runtime/dbcs.h"
#include "script/command_fixture.h"
#include "shell/external_player.h"

namespace {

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
  runCommand("setClipboard", cp932("'表示テキスト'"));
  EXPECT_EQ(platformGetClipboardText(), "表示テキスト");
}

TEST(ExternalPlayer, ParameterTextAndNoPlayer) {
  EXPECT_EQ(playerParameters(1280, 720, 0, "x y"), " -screen-width 1280 -screen-height 720 -parentHWND 0 x y");
  EXPECT_EQ(playerParameters(640, 480, 18446744073709551615ull, ""),
            " -screen-width 640 -screen-height 480 -parentHWND 18446744073709551615 ");
  // The parameter text is cut to its buffer.
  EXPECT_EQ(playerParameters(1, 1, 0, std::string(400, 'a')).size(), 255u);
  EXPECT_EQ(releaseUnity(), 1);
  EXPECT_EQ(liveUnity(), 0);
}

}  // namespace
