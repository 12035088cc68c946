// The packing tool's game folder (pack game SRC OUT), its UTF-8 warning and its --help.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"
#include "e2e/x_server.h"
#include "file_size_limit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct PackRun {
  int exitCode;
  std::string out, err;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif

PackRun runPack(const TestGame& game, const std::vector<std::string>& args) {
  const std::string out = game.root() + "/pack.out", err = game.root() + "/pack.err";
  const int status = runProgram(TestGame::packTool(), args, game.root(), out, err);
  return {status, readWholeFile(out), readWholeFile(err)};
}

// A game made from one source folder runs as it is: scripts, data, plug-ins and save.dat.
TEST(PackGame, MakesAFolderTheEngineRuns) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder();
  writeWholeFile(src + "/scripts/script/0.txt",
                 "regexp_create\n"
                 "loadFile \"text/note.txt\", 0, $0\n"
                 "regexp_replace $0, \"s/a/o/g\", $1\n"
                 "print $1, \"|表示\"\n");
  writeWholeFile(src + "/scripts-en/script/0.txt", "print \"english\"\n");
  writeWholeFile(src + "/data/text/note.txt", "banana");
  PackRun pack = runPack(game, {"game", src, out, "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  for (const char* file : {"scripC.dat", "scriptE.dat", "arc0.dat", "plugin/bregexp.so", "plugin/wuvorbis.so",
                           "plugin/TheoraLib.so"})
    EXPECT_TRUE(fs::is_regular_file(out + "/" + file)) << file;
  EXPECT_EQ(readWholeFile(out + "/save.dat"), "");  // settings in the game folder, never asked
  EXPECT_FALSE(fs::exists(out + "/text"));             // data only in the archive

  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "bonono|表示");
  EXPECT_EQ(game.run({"LC=0"}).out, "english");

  // A save.dat of the source is shipped as given; --plugins names another plug-in folder.
  writeWholeFile(src + "/save.dat", "1");
  writeWholeFile(game.root() + "/own-plugins/mine.so", "x");
  pack = runPack(game, {"game", src, game.root() + "/second", "--plugins", game.root() + "/own-plugins"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(readWholeFile(game.root() + "/second/save.dat"), "1");
  EXPECT_TRUE(fs::is_regular_file(game.root() + "/second/plugin/mine.so"));
  EXPECT_TRUE(contains(pack.out, "pack: 1 plug-ins into " + game.root() + "/second/plugin\n")) << pack.out;
  EXPECT_FALSE(fs::exists(game.root() + "/second/plugin/bregexp.so"));
}

// A source whose start script is missing (in either language) makes no game at all.
TEST(PackGame, RefusesASourceWithoutItsStartScript) {
  const struct {
    std::vector<const char*> files;
    const char* named;
  } cases[] = {
      {{"data/a.txt"}, "scripts/script/0.txt"},
      {{"scripts/script/1.txt"}, "scripts/script/0.txt"},
      {{"scripts/script/0.txt", "scripts-en/script/1.txt"}, "scripts-en/script/0.txt"},
  };
  for (const auto& c : cases) {
    TestGame game;
    for (const char* file : c.files) writeWholeFile(game.root() + "/src/" + file, "print 1\n");
    PackRun pack = runPack(game, {"game", game.root() + "/src", game.root() + "/out"});
    EXPECT_EQ(pack.exitCode, 1) << c.named;
    EXPECT_TRUE(contains(pack.err, std::string("no start script ") + c.named)) << pack.err;
    EXPECT_FALSE(fs::exists(game.root() + "/out")) << c.named;
  }
}

// pack scripts makes no archive the engine could not start from: the start script must be
// there, except in the added archives (--number).
TEST(PackGame, ScriptsWithoutTheStartScriptAreRefused) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.root() + "/out";
  writeWholeFile(src + "/script/1.txt", "print 1\n");
  for (const char* lang : {"C", "E"}) {
    PackRun pack = runPack(game, {"scripts", out, src, "--lang", lang});
    EXPECT_EQ(pack.exitCode, 1) << lang;
    EXPECT_EQ(pack.err, "pack: " + src + " holds no start script script/0.txt: the game could not start\n");
    EXPECT_FALSE(fs::exists(out)) << lang;
  }
  PackRun pack = runPack(game, {"scripts", out, src, "--number", "1"});
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_TRUE(fs::is_regular_file(out + "/script1.dat"));
}

// Lua and Squirrel files are read from the data archives, as Shift-JIS: --utf8 converts the
// ones written in UTF-8 (other data keeps its bytes). Without it pack warns of them, and it
// warns of a Lua file put among the scripts, where loadLua never looks.
TEST(PackGame, ConvertsLuaAndSquirrelFilesWithTheScripts) {
  TestGame game;
  const std::string src = game.root() + "/src";
  writeWholeFile(src + "/scripts/script/0.txt",
                 "loadLua \"lua/main.lua\"\nloadSqu \"nut/End.NUT\"\nloadFile \"text/note.txt\", 0, $0\nprint $0\n");
  // Both have a character whose second Shift-JIS byte is a backslash.
  writeWholeFile(src + "/data/lua/main.lua", "print(\"表示|\")\n");
  writeWholeFile(src + "/data/nut/End.NUT", "print(\"ソ|\");\n");
  writeWholeFile(src + "/data/text/note.txt", "表");
  PackRun pack = runPack(game, {"game", src, game.gameFolder(), "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  EXPECT_TRUE(contains(pack.out, "arc0.dat (2 Lua and Squirrel texts converted to Shift-JIS)")) << pack.out;
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, toCp932("表示|ソ|") + "表") << fromCp932(run.log);
  pack = runPack(game, {"data", game.root() + "/arc1.dat", src + "/data", "--utf8"});
  EXPECT_TRUE(contains(pack.out, "(2 Lua and Squirrel texts converted to Shift-JIS)")) << pack.out;

  writeWholeFile(src + "/scripts/stray.lua", "print(1)\n");
  pack = runPack(game, {"game", src, game.root() + "/second"});
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  for (const char* warned : {"lua/main.lua reads as UTF-8, not Shift-JIS", "nut/End.NUT reads as UTF-8",
                             "stray.lua is a Lua or Squirrel file among the scripts"})
    EXPECT_TRUE(contains(pack.err, warned)) << warned << "\n" << pack.err;
  EXPECT_FALSE(contains(pack.err, "note.txt")) << pack.err;
}

// A text in UTF-16 without a byte-order mark, little- or big-endian.
std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// Every file below a folder with its bytes, and every folder (as "<folder>"), hidden ones
// too, by relative path.
std::map<std::string, std::string> folderFiles(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), root).string();
    if (it->is_directory()) files[name] = "<folder>";
    else files[name] = readWholeFile(it->path().string());
  }
  return files;
}

// --utf8 never converts a text that is not UTF-8. One that reads as neither UTF-8 nor
// Shift-JIS, or is UTF-16, is refused with its name and line, and no command writes
// anything: an earlier game folder stays as it was, and no new folder or archive is begun.
// (The first line, an arrow in UTF-8, makes each cut text no Shift-JIS either.) The line
// named is the later of those where the text stops reading as UTF-8 and as Shift-JIS. A
// stray zero byte is named at its line, whatever the text's length; UTF-16 is told by its
// mark, by zero bytes at one side of the units, by line feeds as whole units, or by units
// that all read as a Japanese text.
TEST(PackGame, RefusesATextThatIsNotUtf8AndWritesNothing) {
  const struct {
    const char* what;
    const char* file;  // below the source folder
    std::string bytes;
    int line;
  } cases[] = {
      {"a cut sequence", "data/nut/cut.nut", "// →\nprint(\"\xE3\x81\");\n", 2},
      {"lone continuation bytes", "data/lua/lone.lua", "-- →\n\nprint(\"\x80\x80\")\n", 3},
      {"an overlong slash", "scripts/script/1.txt", "; →\nprint \"\xC0\xAF\"\n", 2},
      {"a surrogate", "data/nut/half.nut", "// →\nprint(\"\xED\xA0\x80\");\n", 2},
      {"past U+10FFFF", "data/lua/far.lua", "-- →\nprint(\"\xF4\x90\x80\x80\")\n", 2},
      {"UTF-16", "data/nut/wide.nut", "\xFE\xFF\0p\0r\0i\0n\0t"s, 1},
      {"UTF-16 without a mark", "data/lua/wide.lua", "p\0r\0i\0n\0t\0(\0" "1\0)\0\n\0"s, 1},
      {"UTF-16 without a mark, Japanese", "scripts/script/2.txt", "\0p\0r\0i\0n\0t\0 \0\"\x65\xE5\x67\x2C\0\"\0\n"s, 1},
      {"a Shift-JIS text with a line pasted in UTF-8", "data/lua/pasted.lua", toCp932("-- 表示\nprint(1)\n") + "-- →\n",
       3},
      {"UTF-16 without a mark, indented with full-width spaces", "data/nut/indented.nut",
       utf16(u"\u3000あいう\n\u3000えお\n", false), 1},
      {"UTF-16 without a mark, with 上 (0A 4E) more often than line breaks", "data/nut/up.nut",
       utf16(u"彼は上を見上げた。空の上に雲が浮かんでいる。\r\n彼は上を見上げた。空の上に雲が浮かんでいる。\r\n"
             u"彼は上を見上げた。空の上に雲が浮かんでいる。\r\n彼は上を見上げた。空の上に雲が浮かんでいる。\r\n",
             false),
       1},
      // Each of even length, as a UTF-16 text is: one zero byte, or one line feed as a unit, is
      // no evidence of UTF-16.
      {"a zero byte", "data/lua/zero.lua", "-- →\nprint(1)\nprint(\"\0\");\n"s, 3},
      {"a zero byte after a line feed", "scripts/script/3.txt", ";; →\n\0print 1\nprint 2\n"s, 2},
      {"a zero byte ending a short text", "scripts/script/4.txt", "print 12\n\0"s, 2},
      {"a zero byte in a short text", "data/lua/short.lua", "ab\ncd\nef\0gh\nijk\n"s, 3},
      {"a zero byte after CR LF", "data/nut/crlf.nut", "end\r\n\0"s, 2},
  };
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), fresh = game.root() + "/new";
  writeWholeFile(src + "/scripts/script/0.txt", "print \"表示\"\n");
  writeWholeFile(src + "/data/lua/good.lua", "print(\"表\")\n");
  ASSERT_EQ(runPack(game, {"game", src, out, "--utf8"}).exitCode, 0);
  const auto earlier = folderFiles(out);
  writeWholeFile(src + "/scripts/script/0.txt", "print \"changed\"\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWholeFile(src + "/" + c.file, c.bytes);
    const std::string refusal = src + "/" + c.file + ":" + std::to_string(c.line) + ": not UTF-8";
    PackRun pack = runPack(game, {"game", src, out, "--utf8"});
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(contains(pack.err, refusal)) << pack.err;
    EXPECT_EQ(contains(pack.err, "UTF-16"), c.line == 1) << pack.err;
    EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";
    EXPECT_EQ(runPack(game, {"game", src, fresh, "--utf8"}).exitCode, 1);
    EXPECT_FALSE(fs::exists(fresh));
    pack = contains(c.file, "scripts/") ? runPack(game, {"scripts", fresh, src + "/scripts", "--utf8"})
                                        : runPack(game, {"data", fresh + "/arc0.dat", src + "/data", "--utf8"});
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(contains(pack.err, refusal)) << pack.err;
    EXPECT_FALSE(fs::exists(fresh));
    fs::remove(src + "/" + c.file);
    fs::remove_all(fresh);
  }
}

// A text without a zero byte or a line feed at its end whose 16-bit units read as a
// Japanese text (every one a character such a text holds, kana among them) is UTF-16, though
// its bytes may all be ASCII (hiragana is 0x30 and 0x41-0x7F) or read as Shift-JIS: refused,
// and when it reads as one of those too, with how to have it taken for that (a line feed at
// its end). A text whose only kana would be "00" (U+3030), ASCII letters and Shift-JIS kana
// (which read as kanji in UTF-16), and UTF-8 past ASCII, stay what they are.
TEST(PackGame, RefusesJapaneseUtf16WithoutALineFeed) {
  const struct {
    const char* what;
    std::string bytes;
    std::string said;  // after "m.lua:1: "; "" when the text is packed
  } cases[] = {
      {"hiragana, little-endian", utf16(u"あいうえおかきくけこ", false),
       "reads as ASCII and as UTF-16 without a byte order mark (\"あいうえおかきくけこ\"); if it is ASCII, end it "
       "with a line feed; if UTF-16, save it as UTF-8"},
      {"hiragana, big-endian", utf16(u"かきくけこ", true), "reads as ASCII and as UTF-16"},
      {"kanji and katakana, reading as Shift-JIS", utf16(u"日本語のテキスト", false),
       "reads as Shift-JIS and as UTF-16 without a byte order mark (\"日本語のテキスト\"); if it is Shift-JIS"},
      {"kana with an ellipsis", utf16(u"あいうえお……", false), "reads as ASCII and as UTF-16"},
      {"brackets, dashes and quotes", utf16(u"「あ――」“い”", true), "reads as ASCII and as UTF-16"},
      {"a note and a star", utf16(u"かきくけこ♪★", false), "reads as ASCII and as UTF-16"},
      {"a reference mark and an arrow, reading as nothing else", utf16(u"※注意→こちら", false),
       "not UTF-8 but UTF-16 (save it as UTF-8)"},
      {"ASCII reading as kana", "a0b0c0d0", "reads as ASCII and as UTF-16 without a byte order mark (\"ちぢっつ\")"},
      {"ASCII letters", "testtest", ""},
      {"an ASCII name", "return_value", ""},
      {"ASCII zeros (U+3030 in UTF-16)", "00000000", ""},
      {"Shift-JIS hiragana", toCp932("こんにちは"), ""},
      {"Shift-JIS kana among zeros", toCp932("あ00い00う00"), ""},
      {"UTF-8 kana after zeros", "0あ0い", ""},
  };
  TestGame game;
  const std::string src = game.root() + "/src";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWholeFile(src + "/lua/m.lua", c.bytes);
    PackRun pack = runPack(game, {"data", game.root() + "/arc0.dat", src, "--utf8"});
    EXPECT_EQ(pack.exitCode, c.said.empty() ? 0 : 1) << pack.err;
    if (!c.said.empty()) EXPECT_TRUE(contains(pack.err, src + "/lua/m.lua:1: " + c.said)) << pack.err;
    else EXPECT_FALSE(contains(pack.err, "UTF-16")) << pack.err;
  }
}

// Two source names that convert to one Shift-JIS name (look-alikes) would be two entries
// under one key, one of them never found: refused with both names and the one they share,
// before anything is written. The engine looks names up by their exact bytes, so two that
// differ only in case are two files.
TEST(PackGame, RefusesTwoNamesWithOneShiftJisName) {
  const struct {
    const char *first, *second;  // below the source folder
    const char* shared;          // the Shift-JIS name, as UTF-8; null: none
  } cases[] = {
      {"data/lua/a〜.lua", "data/lua/a～.lua", "lua/a～.lua"},
      {"data/text/−1.txt", "data/text/－1.txt", "text/－1.txt"},
      {"scripts/script/〜.txt", "scripts/script/～.txt", "script/～.txt"},
      {"data/lua/A.lua", "data/lua/a.lua", nullptr},
  };
  TestGame game;
  const std::string src = game.root() + "/src", out = game.root() + "/out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    fs::remove_all(src);
    writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
    writeWholeFile(src + "/" + c.first, "print(1)\n");
    writeWholeFile(src + "/" + c.second, "print(2)\n");
    PackRun pack = runPack(game, {"game", src, out, "--utf8"});
    if (!c.shared) {
      EXPECT_EQ(pack.exitCode, 0) << pack.err;
      fs::remove_all(out);
      continue;
    }
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(contains(pack.err, "pack: " + src + "/" + c.first + " and " + src + "/" + c.second +
                                       " have one Shift-JIS name, " + c.shared + ","))
        << pack.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

// A Shift-JIS text kept as it stands under --utf8 (an existing game's own bytes) that holds a
// half-width katakana is warned of at its line: the engine reads that byte as the first of
// a two-byte character. A second byte in that range, of a double-byte character, is none.
TEST(PackGame, WarnsOfHalfWidthKanaInAKeptShiftJisText) {
  const struct {
    const char* file;  // below the source folder
    std::string bytes;
    int line;  // 0: no warning
  } cases[] = {
      {"scripts/script/0.txt", toCp932("print 1\nprint \"ｱ\"\n"), 2},
      {"data/lua/kana.lua", toCp932("-- 表示\nprint(1)\nprint(\"ﾃｽﾄ\")\n"), 3},
      {"data/nut/wide.nut", toCp932("print(\"い\");\n"), 0},  // 82 A2
  };
  TestGame game;
  const std::string src = game.root() + "/src";
  for (const auto& c : cases) writeWholeFile(src + "/" + c.file, c.bytes);
  PackRun pack = runPack(game, {"game", src, game.gameFolder(), "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(contains(pack.err, src + "/" + c.file + " is not UTF-8 but reads as Shift-JIS")) << pack.err;
    const std::string warning = "pack: warning: " + src + "/" + c.file + ":" + std::to_string(c.line) +
                                ": a half-width katakana";
    EXPECT_EQ(contains(pack.err, c.line ? warning : src + "/" + c.file + ":"), c.line != 0) << pack.err;
  }
  EXPECT_TRUE(contains(pack.err, "the engine reads it as the first byte of a two-byte character")) << pack.err;
}

// A text already in Shift-JIS, as a Windows game's data is, is kept as it stands under
// --utf8, and pack names it; so is one whose bytes that are no UTF-8 read as Shift-JIS (E3 81
// is a kanji there). UTF-8 beside them is converted, a UTF-8 byte-order mark dropped.
TEST(PackGame, KeepsShiftJisTextsAsTheyStandUnderUtf8) {
  TestGame game;
  const std::string src = game.root() + "/src";
  writeWholeFile(src + "/scripts/script/0.txt",
                 "\xEF\xBB\xBFloadLua \"lua/sjis.lua\"\nloadSqu \"nut/marked.nut\"\nloadLua \"lua/cut.lua\"\n");
  const std::string sjis = toCp932("print(\"表示|\")\n");  // 表示: 95 5C, never UTF-8
  writeWholeFile(src + "/data/lua/sjis.lua", sjis);
  writeWholeFile(src + "/data/nut/marked.nut", "\xEF\xBB\xBFprint(\"ソ|\");\n");
  writeWholeFile(src + "/data/lua/cut.lua", "print(\"\xE3\x81\")\n");
  PackRun pack = runPack(game, {"game", src, game.gameFolder(), "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const char* kept : {"/data/lua/sjis.lua is not UTF-8 but reads as Shift-JIS: stored as it stands",
                           "/data/lua/cut.lua is not UTF-8 but reads as Shift-JIS"})
    EXPECT_TRUE(contains(pack.err, src + kept)) << pack.err;
  EXPECT_FALSE(contains(pack.err, "marked.nut")) << pack.err;
  EXPECT_TRUE(contains(pack.out, "(1 Lua and Squirrel texts converted to Shift-JIS, 2 already Shift-JIS)"))
      << pack.out;
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, toCp932("表示|ソ|") + "\xE3\x81") << fromCp932(run.log);
}

// A text that is well-formed UTF-8 is converted under --utf8, even when its only characters
// past ASCII are two-byte forms that are pairs of half-width katakana in Shift-JIS as well
// ("ﾎｲ" is CE B2, "β"): a note names the first one's line. Another character past ASCII, or a
// UTF-8 byte-order mark, settles it.
TEST(PackGame, NotesAUtf8TextThatReadsAsHalfWidthKanaToo) {
  const struct {
    const char* file;  // below the source folder's script/
    std::string bytes;
    std::string note;  // after "FILE:"; "" for none
  } cases[] = {
      {"1.txt", toCp932("print \"ﾎｲ|\"\nprint \"ﾃｷ\"\n"),
       "1: U+03B2 β taken as UTF-8; in Shift-JIS its two bytes are the half-width katakana ﾎｲ"},
      {"2.txt", "print 1\nprint \"α 20°\"\n", "2: U+03B1 α taken as UTF-8; in Shift-JIS its two bytes are the "
                                              "half-width katakana ﾎｱ"},
      {"3.txt", "print \"×\"\n", ""},   // C3 97: 97 is no katakana
      {"4.txt", "print \"βあ\"\n", ""},  // a three-byte form besides
      {"5.txt", "\xEF\xBB\xBFprint \"β\"\n", ""},
  };
  TestGame game;
  const std::string src = game.root() + "/src";
  writeWholeFile(src + "/script/0.txt", "print 0\n");
  for (const auto& c : cases) writeWholeFile(src + "/script/" + c.file, c.bytes);
  PackRun pack = runPack(game, {"scripts", game.gameFolder(), src, "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string named = "pack: note: " + src + "/script/" + c.file + ":";
    EXPECT_EQ(contains(pack.err, named), !c.note.empty()) << pack.err;
    if (!c.note.empty()) {
      EXPECT_TRUE(contains(pack.err, named + c.note)) << pack.err;
    }
  }
  EXPECT_TRUE(contains(pack.out, "6 scripts into")) << pack.out;
  EXPECT_FALSE(contains(pack.out, "already Shift-JIS")) << pack.out;  // each converted
}

// --utf8 refuses a character the engine would read as another one: U+00A5 and U+203E, whose
// nearest codes are "\\" and "~" (a string would end elsewhere), as the engine refuses them in
// names, and a half-width katakana, whose one byte the engine pairs with the next. Nothing is
// written. Double-byte look-alikes are converted.
TEST(PackGame, RefusesCharactersTheEngineWouldReadAsOthers) {
  const struct {
    const char* file;  // below the source folder
    std::string text;
    int line;
    const char* said;
  } cases[] = {
      {"data/lua/yen.lua", "print(\"100¥\")\n", 1, "no Shift-JIS form (U+00A5 ¥: its nearest code reads as \\"},
      {"data/nut/over.nut", "// a\nprint(\"‾\");\n", 2, "no Shift-JIS form (U+203E ‾: its nearest code reads as ~"},
      {"scripts/script/0.txt", "print 1\nprint \"¥\"\n", 2, "no Shift-JIS form (U+00A5 ¥"},
      {"scripts/script/1.txt", "\n\nprint \"ｱ\"\n", 3, "a half-width katakana (U+FF71 ｱ)"},
      {"data/lua/kana.lua", "print(\"ﾃﾞ\")\n", 1, "a half-width katakana (U+FF83 ﾃ)"},
  };
  TestGame game;
  const std::string src = game.root() + "/src", out = game.root() + "/out";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(src);
    writeWholeFile(src + "/scripts/script/0.txt", "print \"〜−￥ア\"\n");
    writeWholeFile(src + "/" + c.file, c.text);
    PackRun pack = runPack(game, {"game", src, out, "--utf8"});
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(contains(pack.err, src + "/" + c.file + ":" + std::to_string(c.line) + ": ")) << pack.err;
    EXPECT_TRUE(contains(pack.err, c.said)) << pack.err;
    EXPECT_FALSE(fs::exists(out));
  }
  fs::remove_all(src);
  writeWholeFile(src + "/scripts/script/0.txt", "print \"〜−￥ア\"\n");
  PackRun pack = runPack(game, {"game", src, game.gameFolder(), "--utf8"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  GameRun run = game.run();
  EXPECT_EQ(run.out, "\x81\x60\x81\x7C\x81\x8F\x83\x41") << fromCp932(run.log);
}

// Every Windows editor saves CR LF line ends; the engine ends a line at the LF and keeps
// the CR in it ("*l\\r" is no label). pack stores each script with LF line ends and says so
// once for the file, with or without --utf8; a CR that no LF follows is data, kept and
// warned of at its line. Lua and Squirrel files keep their bytes: their readers take CR LF
// as a line end, and a CR in a long string is the string's.
TEST(PackGame, StoresScriptsWithLineFeeds) {
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "--utf8" : "as bytes");
    TestGame game;
    const std::string src = game.root() + "/src";
    writeWholeFile(src + "/scripts/script/0.txt",
                   "print \"a\"\r\ngoto *l\r\nprint \"x\"\r\n*l\r\ngosub *s\r\nloadLua \"m.lua\"\r\nloadSqu \"m.nut\"\r\n"
                   "print \"c\rd\"\n" + (utf8 ? "print \"表\"" : toCp932("print \"表\"")) +  // 95 5C in Shift-JIS
                       "\r\nend\r\n*s\r\nprint \"b\"\r\nreturn\r\n");
    writeWholeFile(src + "/scripts/script/1.txt", "print 1\r\nprint 2\r\n");
    writeWholeFile(src + "/data/m.lua", "print([[f\r\ng]])\r\n");
    writeWholeFile(src + "/data/m.nut", "print(\"h\");\r\n");
    std::vector<std::string> args = {"game", src, game.gameFolder()};
    if (utf8) args.push_back("--utf8");
    PackRun pack = runPack(game, args);
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    for (const char* file : {"0.txt", "1.txt"})
      EXPECT_EQ(occurrences(pack.err, "pack: " + src + "/scripts/script/" + file +
                                          ": CR LF line ends stored as LF (the engine would keep each CR in its line)\n"),
                1u)
          << pack.err;
    EXPECT_TRUE(contains(pack.err, "pack: warning: " + src + "/scripts/script/0.txt:8: a carriage return without a "
                                   "line feed after it, which the engine keeps in the line\n"))
        << pack.err;
    EXPECT_FALSE(contains(pack.err, "m.lua:") || contains(pack.err, "m.nut:")) << pack.err;
    GameRun run = game.run();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "abf\nghc\rd" + toCp932("表")) << fromCp932(run.log);
  }
}

// Below data/ or scripts/, what is no file or folder (a FIFO, a link to a device) would be
// left out of the game: refused like a link that leads nowhere. A file too large for an
// archive's 32-bit sizes is refused by its size, before it is read. Nothing is written.
TEST(PackGame, RefusesWhatIsNoFileAndAFileTooLargeByItsSize) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.root() + "/out";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  const struct {
    const char* made;  // below the source folder
    char kind;         // 'p' a FIFO, 'd' a link to a device, 'l' a file of 4 GiB (sparse)
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"data/sound/pipe.ogg", 'p', {"game", src, out}, "pack: cannot read " + src + "/data/sound/pipe.ogg: a FIFO "
                                                        "(named pipe), not a file\n"},
      {"scripts/script/null.txt", 'd', {"scripts", out, src + "/scripts"},
       "pack: cannot read " + src + "/scripts/script/null.txt: a link to a device, not a file\n"},
      {"data/movie/big.mpg", 'l', {"data", out + "/arc0.dat", src + "/data", "--compress"},
       "pack: " + src + "/data/movie/big.mpg does not fit in " + out + "/arc0.dat: an archive's offsets and sizes are "
                                                                      "32-bit (under 4 GiB); nothing written\n"},
      {"scripts/script/big.txt", 'l', {"game", src, out, "--utf8"},
       "pack: " + src + "/scripts/script/big.txt does not fit in " + out + "/scripC.dat: an archive's offsets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made);
    const std::string made = src + "/" + c.made;
    fs::create_directories(fs::path(made).parent_path());
    if (c.kind == 'p') {
      ASSERT_EQ(mkfifo(made.c_str(), 0644), 0);
    } else if (c.kind == 'd') {
      fs::create_symlink("/dev/null", made);
    } else {
      writeWholeFile(made, "");
      fs::resize_file(made, uint64_t{4} << 30);
    }
    // Room for pack, not for the file: one read whole fails (the address checker's build
    // reserves its shadow memory up front, and fails an allocation of over 1 GB instead).
    std::vector<std::string> args = {"-c", kUnderSanitizer ? "exec \"$0\" \"$@\"" : "ulimit -v 2097152 && exec \"$0\" \"$@\"",
                                     TestGame::packTool()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const int status = runProgram("/bin/sh", args, game.root(), game.root() + "/pack.out", game.root() + "/pack.err");
    const std::string err = readWholeFile(game.root() + "/pack.err");
    EXPECT_EQ(status, 1) << err;
    EXPECT_TRUE(contains(err, c.said)) << err;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(made);
  }
  // The game folder's record as a FIFO would hold pack until another program wrote to it.
  fs::create_directories(out);
  ASSERT_EQ(mkfifo((out + "/.pack-record").c_str(), 0644), 0);
  PackRun pack = runPack(game, {"game", src, out});
  EXPECT_EQ(pack.exitCode, 1) << pack.err;
  EXPECT_EQ(pack.err, "pack: cannot read " + out + "/.pack-record: a FIFO (named pipe), not a file\n");
  EXPECT_FALSE(fs::exists(out + "/scripC.dat"));
}

// A link to a folder below data/ or scripts/ (assets shared by two games) gives its files
// under the link's name, as a link to a file gives the file: left out, they would be missing
// from the game. A link to a folder it lies in would hold itself without end: refused, and
// nothing is written.
TEST(PackGame, FollowsALinkToAFolderAndRefusesALoop) {
  TestGame game;
  const std::string src = game.root() + "/src", shared = game.root() + "/shared";
  writeWholeFile(src + "/scripts/script/0.txt", "goto *scene\n");
  writeWholeFile(shared + "/scenes/scene.txt", "*scene\nloadFile \"text/note.txt\", 0, $0\nprint $0\n");
  writeWholeFile(shared + "/text/note.txt", "banana");
  fs::create_symlink(shared + "/scenes", src + "/scripts/script/more");
  fs::create_directories(src + "/data");
  fs::create_symlink("../../shared/text", src + "/data/text");
  PackRun pack = runPack(game, {"game", src, game.gameFolder()});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_TRUE(contains(pack.out, "pack: 2 scripts into ")) << pack.out;
  EXPECT_TRUE(contains(pack.out, "pack: 1 files into ")) << pack.out;
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << fromCp932(run.log);
  EXPECT_EQ(run.out, "banana") << fromCp932(run.log);

  const std::string fresh = game.root() + "/new";
  const struct {
    std::string link, target, folder;
    std::vector<std::string> args;
  } loops[] = {
      {src + "/data/self", ".", src + "/data", {"data", fresh + "/arc0.dat", src + "/data"}},
      {src + "/scripts/script/up", "..", src + "/scripts", {"game", src, fresh}},
  };
  for (const auto& c : loops) {
    SCOPED_TRACE(c.link);
    fs::create_symlink(c.target, c.link);
    pack = runPack(game, c.args);
    EXPECT_EQ(pack.exitCode, 1) << pack.err;
    EXPECT_EQ(pack.err, "pack: cannot read " + c.link + ": the folder " + c.folder +
                            " again, reached through a link: it would hold itself without end\n");
    EXPECT_FALSE(fs::exists(fresh));
    fs::remove(c.link);
  }
}

// A write past a file-size limit (the signal at its default) fails like any other write,
// named with the system's error, a copy (save.dat, a plug-in) as well; so does a settings
// file that would be a folder. Nothing is left behind: no folder,
// no temporary file, no earlier file changed, no engine log.
TEST(PackGame, AFailedWriteLeavesNothingBehind) {
  TestGame game;
  const std::string work = game.root() + "/w", fresh = work + "/new";
  writeWholeFile(work + "/src/scripts/script/0.txt", "print 1\n");
  std::string noise(300000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
  writeWholeFile(work + "/src/data/noise.bin", noise);
  writeWholeFile(work + "/old.dat", "old");
  writeWholeFile(work + "/small/scripts/script/0.txt", "print 1\n");
  writeWholeFile(work + "/plugins/big.so", noise);
  writeWholeFile(work + "/saved/scripts/script/0.txt", "print 1\n");
  writeWholeFile(work + "/saved/save.dat", noise);
  const struct {
    std::vector<std::string> args;
    const char* limit;  // 512-byte blocks, "" for none
    std::string said;
  } cases[] = {
      {{"game", work + "/src", fresh + "/game"}, "32", "cannot write " + fresh + "/game/arc0.dat: File too large"},
      {{"game", work + "/small", fresh + "/game", "--plugins", work + "/plugins"}, "32",
       "cannot write " + fresh + "/game/plugin/big.so: File too large"},
      {{"game", work + "/saved", fresh + "/game", "--plugins", work + "/none"}, "32",
       "cannot write " + fresh + "/game/save.dat: File too large"},
      {{"data", work + "/old.dat", work + "/src/data"}, "32", "cannot write " + work + "/old.dat: File too large"},
      {{"movie", fresh + "/m.mjpg", "--mjpg", "--size", "2x2", "--fps", "10", work + "/src/data/noise.bin"}, "32",
       "cannot write " + fresh + "/m.mjpg: File too large"},
      {{"settings", fresh + "/save/settinC.dat"}, "1", "cannot write " + fresh + "/save/settinC.dat: File too large"},
      {{"settings", work + "/src"}, "", "cannot write " + work + "/src: a folder has that name"},
  };
  const auto before = folderFiles(work);
  const auto defaultAction = std::signal(SIGXFSZ, SIG_DFL);  // as a shell starts pack
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::vector<std::string> args = {"-c", std::string(*c.limit ? "ulimit -f " : "") + c.limit +
                                               (*c.limit ? " && " : "") + "exec \"$0\" \"$@\"",
                                     TestGame::packTool()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string outPath = game.root() + "/pack.out", errPath = game.root() + "/pack.err";
    const int status = runProgram("/bin/sh", args, work, outPath, errPath);
    const std::string err = readWholeFile(errPath);
    EXPECT_EQ(status, 1) << err;
    EXPECT_TRUE(contains(err, c.said)) << err;
    EXPECT_TRUE(folderFiles(work) == before) << "files were left or changed";
  }
  std::signal(SIGXFSZ, defaultAction);
}

// A file pack reads that fails to read (here /proc/self/mem, whose first page is never
// mapped, standing for a failing disk; or a folder) is named with the system's error, and
// nothing is written: no folder begun, the earlier game as it was.
TEST(PackGame, AFailedReadIsNamedAndNothingIsWritten) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), fresh = game.root() + "/new";
  const std::string plugins = game.root() + "/plugins";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(plugins + "/a.so", "1");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  fs::remove(out + "/.plugin-copies");
  fs::create_directory(out + "/.plugin-copies");
  const auto earlier = folderFiles(out);
  const struct {
    const char* made;  // below the source folder: "D/" a folder, else a link to target
    std::vector<std::string> args;
    std::string said;
    const char* target = "/proc/self/mem";
  } cases[] = {
      {"", {"game", src, out, "--plugins", plugins}, "pack: cannot read " + out + "/.plugin-copies: Is a directory"},
      // A data or scripts-en folder that is no folder would leave the game without its files.
      {"data", {"game", src, fresh}, "pack: cannot read " + src + "/data: No such file or directory", "gone"},
      {"scripts-en", {"game", src, fresh}, "pack: cannot read " + src + "/scripts-en: Not a directory"},
      {"data/m.bin", {"game", src, fresh}, "pack: cannot read " + src + "/data/m.bin: Input/output error"},
      {"data/m.bin", {"data", fresh + "/arc0.dat", src + "/data"}, "cannot read " + src + "/data/m.bin: Input/output"},
      {"scripts/script/1.txt", {"scripts", fresh, src + "/scripts"},
       "pack: cannot read " + src + "/scripts/script/1.txt: Input/output error"},
      {"save.dat/", {"game", src, fresh}, "pack: cannot read " + src + "/save.dat: Is a directory"},
      {"save.dat", {"game", src, fresh}, "pack: cannot read " + src + "/save.dat: Input/output error"},
      {"sound/", {"movie", fresh + "/m.mjpg", "--mjpg", "--size", "2x2", "--sound", src + "/sound", src + "/save.dat"},
       "pack: cannot read " + src + "/sound: Is a directory"},
      // A link whose target is gone, or that leads back to itself, is a file the game would lack.
      {"data/image/bg.png", {"game", src, fresh}, "pack: cannot read " + src + "/data/image/bg.png: No such file",
       "gone.png"},
      {"scripts/script/2.txt", {"scripts", fresh, src + "/scripts"},
       "pack: cannot read " + src + "/scripts/script/2.txt: Too many levels of symbolic links", "2.txt"},
      {"../plugins/b.so", {"game", src, fresh, "--plugins", plugins},
       "pack: cannot read " + plugins + "/b.so: No such file", "gone.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string made = src + "/" + c.made;
    if (made.back() == '/') {
      fs::create_directories(made);
    } else if (*c.made) {
      fs::create_directories(fs::path(made).parent_path());
      fs::create_symlink(c.target, made);
    }
    PackRun pack = runPack(game, c.args);
    EXPECT_EQ(pack.exitCode, 1) << pack.err;
    EXPECT_TRUE(contains(pack.err, c.said)) << pack.err;
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";
    std::error_code ec;
    fs::remove_all(fresh, ec);
    if (!*c.made) continue;
    fs::remove_all(made, ec);
    fs::remove(fs::path(made).parent_path(), ec);  // a folder made for it, now empty
  }
}

// Stopped with every new file written and none in place, pack removes what it began and
// dies by the signal, whichever of those that end a process by default it is (a terminal's,
// a limit's, a closed pipe's, a user's); a move that fails then puts every earlier file back.
// Either way the earlier game folder is as it was, and a new one is never begun.
TEST(PackGame, AStopOrAFailedMoveKeepsTheEarlierGame) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), plugins = game.root() + "/plugins";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(src + "/data/a.txt", "1");
  writeWholeFile(plugins + "/small.so", "1");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  const auto earlier = folderFiles(out);
  writeWholeFile(src + "/scripts/script/0.txt", "print 2\n");
  writeWholeFile(src + "/data/a.txt", "2");
  writeWholeFile(plugins + "/small.so", "2");
  const struct {
    const char* what;
    int signal;  // 0: the last temporary file (the plug-in's) is taken away instead
    std::string target;
  } cases[] = {
      {"SIGTERM", SIGTERM, out},
      {"SIGHUP", SIGHUP, out},
      {"SIGINT into a new folder", SIGINT, game.root() + "/new/game"},
      {"SIGQUIT", SIGQUIT, out},
      {"SIGUSR1", SIGUSR1, out},
      {"SIGUSR2 into a new folder", SIGUSR2, game.root() + "/new/game"},
      {"SIGALRM", SIGALRM, out},
      {"SIGXCPU", SIGXCPU, out},
      {"SIGVTALRM", SIGVTALRM, out},
      {"SIGPROF", SIGPROF, out},
      {"SIGPIPE", SIGPIPE, out},
      {"a real-time signal", SIGRTMIN + 1, out},
      {"a failed move", 0, out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = game.root() + "/pack.log";
    const pid_t pack = startProgram(TestGame::packTool(), {"game", src, c.target, "--plugins", plugins},
                                    {{"PACK_TEST_STOP_BEFORE_MOVES", "1"}}, game.root(), log);
    ASSERT_GT(pack, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pack, &status, WUNTRACED), pack);
    ASSERT_TRUE(WIFSTOPPED(status)) << "pack did not stop before its moves: " << readWholeFile(log);
    if (c.signal) {
      kill(pack, c.signal);
    } else {
      std::vector<fs::path> temporaries;
      for (const auto& entry : fs::directory_iterator(c.target + "/plugin"))
        if (entry.path().filename().string().rfind(".pack-", 0) == 0) temporaries.push_back(entry.path());
      ASSERT_EQ(temporaries.size(), 1u);
      fs::remove(temporaries[0]);
    }
    kill(pack, SIGCONT);
    ASSERT_EQ(waitpid(pack, &status, 0), pack);
    if (c.signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status << ": " << readWholeFile(log);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_TRUE(contains(readWholeFile(log), "cannot write " + out + "/plugin/small.so")) << readWholeFile(log);
    }
    EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";
    EXPECT_FALSE(fs::exists(game.root() + "/new"));
  }
}

// pack game over an earlier game folder removes the files of pack game's own names that the
// new source no longer makes (the English scripts, the data archive, the plug-ins it copied
// before), with the same all-or-none commit: a failed move puts them back. Nothing else of
// the folder is touched: the save folder, the engine's log, another archive, a plug-in put
// there by hand.
TEST(PackGame, RemovesWhatAnEarlierPackMadeAndTheSourceNoLongerMakes) {
  TestGame game;
  const std::string old = game.root() + "/old", src = game.root() + "/src", out = game.gameFolder();
  writeWholeFile(old + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(old + "/scripts-en/script/0.txt", "print 1\n");
  writeWholeFile(old + "/data/lua/x.lua", "print(1)\n");
  writeWholeFile(game.root() + "/plugins1/kept.so", "1");
  writeWholeFile(game.root() + "/plugins1/dropped.so", "1");
  ASSERT_EQ(runPack(game, {"game", old, out, "--plugins", game.root() + "/plugins1"}).exitCode, 0);
  for (const char* other : {"save/settinC.dat", "Information.txt", "arc1.dat", "script1.dat", "plugin/own.so"})
    writeWholeFile(out + "/" + other, other);
  const auto earlier = folderFiles(out);
  writeWholeFile(src + "/scripts/script/0.txt", "print 2\n");
  writeWholeFile(game.root() + "/plugins2/kept.so", "2");
  const std::vector<std::string> args = {"game", src, out, "--plugins", game.root() + "/plugins2"};

  const std::string log = game.root() + "/pack.log";
  const pid_t pack = startProgram(TestGame::packTool(), args, {{"PACK_TEST_STOP_BEFORE_MOVES", "1"}}, game.root(), log);
  ASSERT_GT(pack, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pack, &status, WUNTRACED), pack);
  ASSERT_TRUE(WIFSTOPPED(status)) << "pack did not stop before its moves: " << readWholeFile(log);
  for (const auto& entry : fs::directory_iterator(out + "/plugin"))
    if (entry.path().filename().string().rfind(".pack-", 0) == 0) fs::remove(entry.path());
  kill(pack, SIGCONT);
  ASSERT_EQ(waitpid(pack, &status, 0), pack);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << ": " << readWholeFile(log);
  EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";

  PackRun run = runPack(game, args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto expected = earlier;
  for (const char* gone : {"scriptE.dat", "arc0.dat", "plugin/dropped.so"}) {
    const std::string said = "pack: removed the earlier " + out + "/" + gone + ", which this source does not make\n";
    EXPECT_TRUE(contains(run.out, said)) << run.out;
    expected.erase(gone);
  }
  auto now = folderFiles(out);
  for (const char* remade : {"scripC.dat", "plugin/kept.so", ".pack-record"}) {
    EXPECT_TRUE(now.count(remade)) << remade;
    now.erase(remade);
    expected.erase(remade);
  }
  EXPECT_TRUE(now == expected) << "files other than pack game's were touched";

  // With no plug-in copied now, the earlier copies go, and the one put there by hand stays.
  fs::create_directory(game.root() + "/plugins3");
  run = runPack(game, {"game", src, out, "--plugins", game.root() + "/plugins3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "removed the earlier " + out + "/plugin/kept.so")) << run.out;
  EXPECT_FALSE(fs::exists(out + "/plugin/kept.so"));
  EXPECT_EQ(readWholeFile(out + "/plugin/own.so"), "plugin/own.so");
}

// The engine finds the game folder's files without regard to case, so a case variant of a
// name pack game writes (a game copied from Windows: ARC0.DAT) goes like the name itself:
// removed when the source no longer makes the file, replaced when it does. Another archive
// of any case stays.
TEST(PackGame, CaseVariantsOfItsNamesGoLikeTheNames) {
  TestGame game;
  const std::string old = game.root() + "/old", src = game.root() + "/src", out = game.gameFolder();
  writeWholeFile(old + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(old + "/scripts-en/script/0.txt", "print 1\n");
  writeWholeFile(old + "/data/lua/x.lua", "print(1)\n");
  ASSERT_EQ(runPack(game, {"game", old, out, "--plugins", game.root() + "/none"}).exitCode, 0);
  fs::rename(out + "/arc0.dat", out + "/ARC0.DAT");
  fs::rename(out + "/scriptE.dat", out + "/SCRIPTE.DAT");
  fs::copy_file(out + "/scripC.dat", out + "/SCRIPC.DAT");
  writeWholeFile(out + "/ARC1.DAT", "other");
  writeWholeFile(src + "/scripts/script/0.txt", "print 2\n");
  PackRun pack = runPack(game, {"game", src, out, "--plugins", game.root() + "/none"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const std::string& said : {"removed the earlier " + out + "/ARC0.DAT, which this source does not make",
                                  "removed the earlier " + out + "/SCRIPTE.DAT, which this source does not make",
                                  "removed the earlier " + out + "/SCRIPC.DAT, which " + out + "/scripC.dat replaces"})
    EXPECT_TRUE(contains(pack.out, said)) << pack.out;
  auto now = folderFiles(out);
  EXPECT_EQ(now.erase("scripC.dat") + now.erase("save.dat") + now.erase(".pack-record"), 3u);
  EXPECT_TRUE((now == std::map<std::string, std::string>{{"ARC1.DAT", "other"}})) << now.size();
  EXPECT_EQ(game.run().out, "2");
}

// pack game removes only a file an earlier pack game wrote that still holds the bytes it
// wrote (its record, .pack-record). An author's own files of its names are kept, and named:
// archives made with pack scripts and pack data, a plug-in replaced by hand, a case variant
// beside the file it writes, and a plug-in named by the record of earlier versions, which
// holds no bytes (that record itself goes).
TEST(PackGame, KeepsTheAuthorsOwnFilesOfItsNames) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), plugins = game.root() + "/plugins";
  const std::string none = game.root() + "/none";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(plugins + "/a.so", "a");
  writeWholeFile(plugins + "/b.so", "b");
  fs::create_directory(none);
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  writeWholeFile(game.root() + "/en/script/0.txt", "print \"english\"\n");
  writeWholeFile(game.root() + "/data/text/t.txt", "own");
  ASSERT_EQ(runPack(game, {"scripts", out, game.root() + "/en", "--lang", "E"}).exitCode, 0);
  ASSERT_EQ(runPack(game, {"data", out + "/arc0.dat", game.root() + "/data"}).exitCode, 0);
  writeWholeFile(out + "/plugin/b.so", "mine");
  writeWholeFile(out + "/SCRIPC.DAT", "hand");
  const auto own = folderFiles(out);

  PackRun pack = runPack(game, {"game", src, out, "--plugins", none});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  const std::string notMade = ", which this source does not make: ", unnamed = "pack game's record does not name it\n";
  for (const std::string& said :
       {"pack: kept " + out + "/arc0.dat" + notMade + unnamed, "pack: kept " + out + "/scriptE.dat" + notMade + unnamed,
        "pack: kept " + out + "/plugin/b.so" + notMade + "its bytes changed since pack game wrote it\n",
        "pack: kept " + out + "/SCRIPC.DAT beside " + out + "/scripC.dat, which the engine reads in its place: " +
            unnamed,
        "pack: removed the earlier " + out + "/plugin/a.so, which this source does not make\n"})
    EXPECT_TRUE(contains(pack.out, said)) << said << pack.out;
  for (const char* kept : {"arc0.dat", "scriptE.dat", "plugin/b.so", "SCRIPC.DAT"})
    EXPECT_EQ(readWholeFile(out + "/" + kept), own.at(kept)) << kept;
  EXPECT_FALSE(fs::exists(out + "/plugin/a.so"));
  GameRun run = game.run({"LC=0"});
  EXPECT_EQ(run.out, "english") << run.err;

  writeWholeFile(out + "/.plugin-copies", "old.so\nb.so\n");
  writeWholeFile(out + "/plugin/old.so", "o");
  pack = runPack(game, {"game", src, out, "--plugins", none});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const char* name : {"old.so", "b.so"})
    EXPECT_TRUE(contains(pack.out, "pack: kept " + out + "/plugin/" + name +
                                       ", which this source does not make: an earlier record names it without its "
                                       "bytes"))
        << pack.out;
  EXPECT_EQ(readWholeFile(out + "/plugin/old.so"), "o");
  EXPECT_FALSE(fs::exists(out + "/.plugin-copies"));
  EXPECT_TRUE(fs::exists(out + "/.pack-record"));

  // A link in place of a file pack game wrote (or of one of its names) is the author's: the
  // engine reads through it. Kept, and named like any other.
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  fs::remove(out + "/plugin/a.so");
  fs::create_symlink(plugins + "/a.so", out + "/plugin/a.so");
  fs::remove(out + "/arc0.dat");
  fs::create_symlink(game.root() + "/own.dat", out + "/arc0.dat");
  pack = runPack(game, {"game", src, out, "--plugins", none});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const char* name : {"arc0.dat", "plugin/a.so"}) {
    EXPECT_TRUE(contains(pack.out, "pack: kept " + out + "/" + name + notMade + "a link, which pack game never "
                                   "writes\n"))
        << pack.out;
    EXPECT_TRUE(fs::is_symlink(out + "/" + name)) << name;
  }
}

// pack game writes and removes nothing outside the game folder. A plugin/ that is a link (to
// the plug-ins' own folder, say) is refused before anything is written, whether pack would
// copy plug-ins into it or remove its earlier copies there; a game file that is a link is
// replaced by the file itself, its target untouched. The record of the copies holds each
// name exactly: a plug-in whose name holds a control character is refused, and a hidden
// one, recorded, goes like any other.
TEST(PackGame, PlugInCopiesStayInTheGameFolderAndOnRecord) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), outside = game.root() + "/outside";
  const std::string plugins = game.root() + "/plugins", none = game.root() + "/none";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(plugins + "/a.so", "a");
  fs::create_directory(none);
  writeWholeFile(outside + "/a.so", "outside");

  fs::create_directory_symlink(plugins, out + "/plugin");
  PackRun pack = runPack(game, {"game", src, out, "--plugins", plugins});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_TRUE(contains(pack.err, "pack: " + out + "/plugin is a link to " + plugins + ":")) << pack.err;
  EXPECT_FALSE(fs::exists(out + "/scripC.dat"));
  EXPECT_EQ(readWholeFile(plugins + "/a.so"), "a");

  fs::remove(out + "/plugin");
  writeWholeFile(plugins + "/.hidden.so", "h");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  EXPECT_EQ(readWholeFile(out + "/plugin/.hidden.so"), "h");
  const auto earlier = folderFiles(out);
  fs::rename(out + "/plugin", game.root() + "/copies");
  fs::create_directory_symlink(outside, out + "/plugin");
  pack = runPack(game, {"game", src, out, "--plugins", none});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_TRUE(contains(pack.err, "is a link to " + outside)) << pack.err;
  EXPECT_EQ(readWholeFile(outside + "/a.so"), "outside");
  fs::remove(out + "/plugin");
  fs::rename(game.root() + "/copies", out + "/plugin");
  EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";

  fs::remove(out + "/save.dat");
  fs::create_symlink(outside + "/a.so", out + "/save.dat");
  pack = runPack(game, {"game", src, out, "--plugins", none});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_TRUE(contains(pack.out, "removed the earlier " + out + "/plugin/.hidden.so")) << pack.out;
  EXPECT_FALSE(fs::exists(out + "/plugin/.hidden.so"));
  EXPECT_FALSE(fs::is_symlink(out + "/save.dat"));
  EXPECT_EQ(readWholeFile(outside + "/a.so"), "outside");

  writeWholeFile(out + "/plugin/hand.so", "mine");
  writeWholeFile(plugins + "/x\nhand.so", "x");
  pack = runPack(game, {"game", src, out, "--plugins", plugins});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_TRUE(contains(pack.err, "pack: " + plugins + "/x\\nhand.so: a plug-in whose name holds a control character"))
      << pack.err;
  EXPECT_FALSE(fs::exists(out + "/plugin/a.so"));
  EXPECT_EQ(readWholeFile(out + "/plugin/hand.so"), "mine");
}

// A pack stopped for good (SIGKILL) leaves its temporary and set-aside files (.pack-PID-N.tmp,
// .pack-PID-N.old) in the game folder: the next pack game there removes them with its own
// commit and says so, but never those of a process that is still running.
TEST(PackGame, ALaterPackRemovesWhatAKilledOneLeft) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), plugins = game.root() + "/plugins";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(src + "/scripts-en/script/0.txt", "print 1\n");
  writeWholeFile(plugins + "/a.so", "a");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  const std::string log = game.root() + "/pack.log";
  const pid_t killed = startProgram(TestGame::packTool(), {"game", src, out, "--plugins", plugins},
                                    {{"PACK_TEST_STOP_BEFORE_MOVES", "1"}}, game.root(), log);
  ASSERT_GT(killed, 0);
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, WUNTRACED), killed);
  ASSERT_TRUE(WIFSTOPPED(status)) << "pack did not stop before its moves: " << readWholeFile(log);
  kill(killed, SIGKILL);
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  // As a kill in the middle of the moves leaves an earlier file set aside.
  const std::string dead = ".pack-" + std::to_string(killed), alive = ".pack-" + std::to_string(getpid());
  fs::rename(out + "/scriptE.dat", out + "/" + dead + "-9.old");
  writeWholeFile(out + "/" + alive + "-0.tmp", "in use");
  std::vector<std::string> left;
  for (const char* folder : {"", "plugin/"})
    for (const auto& entry : fs::directory_iterator(out + "/" + folder))
      if (entry.path().filename().string().rfind(dead, 0) == 0) left.push_back(entry.path().string());
  ASSERT_EQ(left.size(), 6u);  // scripC.dat, scriptE.dat, save.dat, the record, a.so; scriptE.dat set aside

  fs::remove_all(src + "/scripts-en");
  PackRun pack = runPack(game, {"game", src, out, "--plugins", plugins});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  for (const std::string& path : left) {
    EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_TRUE(contains(pack.out, "pack: removed " + path + ", left by a pack that was stopped")) << pack.out;
  }
  EXPECT_EQ(readWholeFile(out + "/" + alive + "-0.tmp"), "in use");
  EXPECT_TRUE(fs::exists(out + "/scripC.dat"));
  EXPECT_FALSE(fs::exists(out + "/scriptE.dat"));
}

// Two pack game runs into one folder at once would mix their files: while one holds the
// folder, another is refused and writes nothing.
TEST(PackGame, ASecondPackIntoTheSameFolderIsRefused) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder();
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", game.root() + "/none"}).exitCode, 0);
  const auto earlier = folderFiles(out);
  writeWholeFile(src + "/scripts/script/0.txt", "print 2\n");
  const int held = open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // as a running pack game holds it
  PackRun pack = runPack(game, {"game", src, out, "--plugins", game.root() + "/none"});
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_TRUE(contains(pack.err, "pack: another pack game is writing " + out +
                                     "; nothing written (run it again once that one has ended)\n"))
      << pack.err;
  EXPECT_TRUE(folderFiles(out) == earlier) << "the game folder was changed";
  close(held);
  pack = runPack(game, {"game", src, out, "--plugins", game.root() + "/none"});
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(game.run().out, "2");
}

// A write that fails part-way (here a full disk, as a file-size limit) leaves the earlier
// game folder as it was, with no cut archive and no temporary file.
TEST(PackGame, AFailedWriteKeepsTheEarlierGame) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.gameFolder(), plugins = game.root() + "/plugins";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  writeWholeFile(plugins + "/small.so", "x");
  ASSERT_EQ(runPack(game, {"game", src, out, "--plugins", plugins}).exitCode, 0);
  const auto earlier = folderFiles(out);
  writeWholeFile(src + "/scripts/script/0.txt", "print 2\n");
  std::string noise(300000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
  writeWholeFile(src + "/data/noise.bin", noise);
  PackRun pack;
  withFileSizeLimit(100000, [&] { pack = runPack(game, {"game", src, out, "--plugins", plugins}); });
  EXPECT_EQ(pack.exitCode, 1);
  EXPECT_TRUE(contains(pack.err, "cannot write " + out + "/arc0.dat")) << pack.err;
  EXPECT_TRUE(folderFiles(out) == earlier) << "the earlier game folder was changed";
}

// A word a command does not take is named, and nothing is written.
TEST(PackGame, NamesTheWordItDoesNotTake) {
  TestGame game;
  const std::string src = game.root() + "/src", out = game.root() + "/out";
  writeWholeFile(src + "/scripts/script/0.txt", "print 1\n");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"game", src, out, "--bogus"}, "pack: unknown option --bogus\n"},
      {{"game", src, out, "--plugins"}, "pack: option --plugins needs a folder\n"},
      {{"data", out + "/arc0.dat", src, "--compres"}, "pack: unknown option --compres\n"},
      {{"scripts", out, src + "/scripts", "extra"}, "pack: unexpected argument extra\n"},
      {{"scripts", out, src + "/scripts", "--lang", "X"}, "pack: option --lang takes C or E, not X\n"},
      {{"movie", out + "/m.mjpg", "--mjpg", "--size", "8x8", "--loop", "a.jpg"}, "pack: unknown option --loop\n"},
      {{"settings", out + "/settinC.dat", "LookAhead=1"}, "pack: the settings file has no key LookAhead\n"},
      {{"settings", out + "/settinC.dat", "LookaHead"}, "pack: settings are given as KEY=VALUE, not LookaHead\n"},
      // The engine would read these as numbers it was not given ("off" as 2565, "#FF0000" as 0).
      {{"settings", out + "/settinC.dat", "StartingSetUp=off"},
       "pack: the engine cannot use StartingSetUp = off; nothing written\n"},
      {{"settings", out + "/settinC.dat", "LookaHead=1", "BgmVolume=35%", "FontColor1=#FF0000"},
       "pack: the engine cannot use BgmVolume = 35%; nothing written\n"
       "pack: the engine cannot use FontColor1 = #FF0000; nothing written\n"},
      // Named as given, whatever the engine's reader refused it in (the file's Shift-JIS).
      {{"settings", out + "/settinC.dat", "String=表", "LookaHead=１"},
       "pack: the engine cannot use LookaHead = １; nothing written\n"
       "pack: the engine cannot use String = 表; nothing written\n"},
      {{"bogus"}, "pack: unknown command bogus\n"},
      {{"--bogus"}, "pack: unknown option --bogus\n"},
  };
  for (const auto& c : cases) {
    PackRun pack = runPack(game, c.args);
    EXPECT_EQ(pack.exitCode, 2) << c.err;
    EXPECT_EQ(pack.err, c.err);
    EXPECT_FALSE(fs::exists(out)) << c.err;
  }
  // A key the settings file has is taken, with a value written as the engine reads it.
  PackRun pack = runPack(game, {"settings", out + "/settinC.dat", "LookaHead=1", "BgmVolume=-5", "FontColor1=0xff0000"});
  EXPECT_EQ(pack.exitCode, 0) << pack.err;
  const std::string settings = unpack(readWholeFile(out + "/settinC.dat"));
  for (const char* line : {"LookaHead = 1\r\n", "BgmVolume = -5\r\n", "FontColor1 = 0xFF0000\r\n"})
    EXPECT_TRUE(contains(settings, line)) << line;
}

// A text setting (a font's face, a cursor's or a wallpaper's path) is stored in the
// settings file's Shift-JIS, whole: a comma, blanks or quotes at its ends go in the double
// quotes the engine's own writer uses, and a path's backslashes become slashes, as the
// engine writes every path. What the engine's getters give is what was packed. A text
// without a Shift-JIS form, or longer than a setting holds, is refused and nothing written.
TEST(PackGame, SettingsTextsReadBackInTheEngine) {
  TestGame game;
  const std::string settings = game.gameFolder() + "/save/settinC.dat";
  const struct {
    std::string pair, said;  // said: "" when the file is written
  } cases[] = {
      {"FontFile=100¥", "pack: FontFile = 100¥: a character with no Shift-JIS form (U+00A5: its nearest code reads "
                        "as \\), which the settings file is written in; nothing written\n"},
      {"CursorFile=" + std::string(254, 'c') + "表", "256 bytes in Shift-JIS, more than the 255 a setting holds"},
      {"WallPaper=" + std::string(253, 'w') + "表", ""},  // 256 bytes in UTF-8, 255 in Shift-JIS
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    PackRun pack = runPack(game, {"settings", settings, c.pair});
    EXPECT_EQ(pack.exitCode, c.said.empty() ? 0 : 2) << pack.err;
    EXPECT_TRUE(contains(pack.err, c.said)) << pack.err;
    EXPECT_EQ(fs::exists(settings), c.said.empty());
  }
  fs::remove_all(game.gameFolder() + "/save");
  PackRun pack = runPack(game, {"settings", settings, "FontFile=ＭＳ 明朝", "CursorFile=cur\\表,b.png",
                                "WallPaper= \"wall\", paper "});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  EXPECT_EQ(pack.err, "");
  game.addFile("save.dat", "");
  shell("convert -size 8x8 xc:red PNG32:'" + game.root() + "/cursor.png'");
  ASSERT_TRUE(game.packData({{"cur/表,b.png", readWholeFile(game.root() + "/cursor.png")}}));
  game.addScript("script/0.txt", "loadSetting \"Maker\", \"Texts\", 0\ngetFontFile $0\ngetCursor $1\n"
                                 "getWallPaper $2\nprint $0, \"|\", $1, \"|\", $2\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "ＭＳ 明朝|cur/表,b.png| \"wall\", paper ") << fromCp932(run.log);
  EXPECT_EQ(run.log, "");
}

// A script that reads as UTF-8 but not as Shift-JIS was most likely meant for --utf8.
TEST(PackGame, WarnsOfUtf8ScriptsStoredAsBytes) {
  TestGame game;
  const struct {
    const char* name;
    std::string bytes;
    bool warned;
  } cases[] = {
      {"utf8.txt", "print \"表示\"\n", true},
      {"sjis.txt", toCp932("print \"表示\"\n"), false},
      {"kana.txt", toCp932("print \"ﾃｩ\"\n"), false},  // well-formed UTF-8 too
      {"ascii.txt", "print \"plain\"\n", false},
      {"neither.txt", "print \"\xff\xfe\"\n", false},
  };
  for (const auto& c : cases) {
    const std::string src = game.root() + "/src-" + c.name;
    writeWholeFile(src + "/script/0.txt", "print 1\n");
    writeWholeFile(src + "/script/" + c.name, c.bytes);
    PackRun pack = runPack(game, {"scripts", game.root() + "/out", src});
    EXPECT_EQ(pack.exitCode, 0) << c.name;
    EXPECT_EQ(contains(pack.err, std::string("script/") + c.name) && contains(pack.err, "--utf8"), c.warned)
        << c.name << ": " << pack.err;
  }
}

TEST(PackGame, HelpExitsZero) {
  TestGame game;
  PackRun pack = runPack(game, {"--help"});
  EXPECT_EQ(pack.exitCode, 0);
  EXPECT_TRUE(contains(pack.out, "pack game SRC OUT")) << pack.out;
  EXPECT_EQ(runPack(game, {}).exitCode, 2);  // no command: usage on stderr, failure
}

}  // namespace
