// Which code a script was saved in. Texts are written here in UTF-8; the Shift-JIS ones are
// converted as an editor saving in CP932 would.
#include <gtest/gtest.h>

#include <string>

#include "runtime/dbcs.h"
#include "runtime/system_text.h"

namespace {

std::string shiftJis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(utf8ToSystemText(utf8, out)) << utf8;
  return out;
}

TEST(TextEncoding, ScriptsSavedInUtf8AreToldFromShiftJisOnes) {
  const struct {
    const char* what;
    std::string bytes;
    bool cp932;  // reads as CP932 too: what most of it reads as decides
    bool utf8;
    size_t firstNonAscii = 0;
  } cases[] = {
      {"half-width katakana (C3 A9)", shiftJis("print \"ﾃｩ|\"\n"), true, false},
      {"half-width katakana pairs", shiftJis("print \"ﾐｽ ﾃｲ\"\n;ﾃｩ\n"), true, false},
      {"kanji, kana and punctuation", shiftJis("*start\nこんにちは、世界。\\\nprint \"漢字\"\n"), true, false},
      {"level-2 kanji", shiftJis("print \"鰯\"\n"), true, false},
      {"plain ASCII", "print \"plain\"\nend\n", true, false},
      {"neither code", "print \"\xff\xfe\"\n", false, false},
      {"UTF-8 kana, which pair up as Shift-JIS too", "print 1\nこんにちは\n", true, true, 8},
      {"UTF-8 kanji that pair up as Shift-JIS", "print \"表示\"\n", true, true, 7},
      {"UTF-8 half-width katakana", "print \"ﾃｩ\"\n", false, true, 7},
      {"UTF-8 Japanese with a few Latin letters", "; café\nカフェです\n", false, true, 5},
      {"UTF-8 that is no Shift-JIS at all", "print \"→\"\n", false, true, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(isSystemText(c.bytes), c.cp932);
    size_t first = 12345;
    EXPECT_EQ(savedAsUtf8(c.bytes, &first), c.utf8);
    if (c.utf8) {
      EXPECT_EQ(first, c.firstNonAscii);
    }
  }
}

}  // namespace
