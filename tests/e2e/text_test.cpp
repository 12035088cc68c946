// Text from the engine binary: string sprites drawn and read back from a screenshot and
// compared with the test's own FreeType rendering, the face list against fontconfig's
// listing, a font added from a data archive, fonts of one file name added by several runs,
// a corrupt font file, and the font commands.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <tuple>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"
#include "runtime/crc.h"
#include "runtime/dbcs.h"

namespace {

constexpr int kW = 800, kH = 600;

std::string quietShell(const std::string& command) { return commandOutput(command + " 2>/dev/null"); }

// The screenshot as 800 x 600 RGB bytes ("" when it cannot be read).
std::string pixelsOf(const std::string& png) {
  const std::string rgb = quietShell("convert '" + png + "' -depth 8 rgb:-");
  return rgb.size() == size_t(kW * kH * 3) ? rgb : std::string();
}

struct TextRgb {
  int r, g, b;
};
TextRgb at(const std::string& rgb, int x, int y) {
  const size_t i = size_t(y * kW + x) * 3;
  return {uint8_t(rgb[i]), uint8_t(rgb[i + 1]), uint8_t(rgb[i + 2])};
}

// Runs a game that draws the body once and saves "o.png" (flag 8: no 16:9 crop).
GameRun drawGame(TestGame& game, const std::string& body, const std::vector<std::string>& args = {},
                 const std::string& settings = "VSyncWait=0") {
  game.addScript("script/0.txt", "screen 800, 600, 800, 10\nsetMessCreate 64, 32\n" + body +
                                     "draw\nsetScreenShot 800, 600\nsaveScreenShot \"o.png\", 1, 24, 9, 0\nend\n");
  EXPECT_TRUE(game.pack());
  return runWithSettings(game, settings, {}, args);
}

// The test's own rendering of a fixed-pitch line of ASCII glyphs as the engine places
// them in a string sprite: a coverage (or mono ink) map of the whole screen.
struct Reference {
  std::vector<int> coverage = std::vector<int>(kW * kH);
  bool ok = false;
};
Reference renderReference(const std::string& text, int size, int outline, bool mono) {
  Reference ref;
  const std::string file = quietShell("fc-match -f '%{file}' IPAGothic");
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return ref;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) {
    FT_Done_FreeType(lib);
    return ref;
  }
  // Baseline: ascender in pixels, then moved so the tallest ideograph starts in the cell.
  const long upem = face->units_per_EM;
  int baseline = int((upem - 1 + long(face->size->metrics.y_ppem) * face->ascender) / upem);
  FT_Load_Glyph(face, FT_Get_Char_Index(face, g_dbcsToUnicode[0xE98A]), FT_LOAD_NO_BITMAP);
  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  const int top = face->glyph->bitmap_top, d = outline + baseline - top;
  if (d < 0) baseline = top - outline;
  if (d >= 2) baseline = top - outline + 2;
  // Sprite: fixed pitch, length x size / 2 wide, size + 2 high, even sizes plus margin.
  const int margin = 2 * outline, w = int(text.size()) * size / 2, h = size + 2;
  const int tw = w + (w & 1) + margin, th = h + (h & 1) + margin;
  const int left0 = (kW - tw) / 2, top0 = (kH - th) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(uint8_t(text[i]))), mono ? FT_LOAD_DEFAULT : FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    const FT_GlyphSlot g = face->glyph;
    const int pen = size * int(i) / 2;
    const int gx = mono ? pen + outline + g->bitmap_left : outline + std::max(0, pen + g->bitmap_left);
    int gy = baseline - g->bitmap_top + outline;
    if (!mono) gy = std::max(gy, outline);
    for (int r = 0; r < int(g->bitmap.rows); ++r)
      for (int c = 0; c < int(g->bitmap.width); ++c) {
        const int x = gx + c, y = gy + r;
        if (x < 0 || x >= tw || y < 0 || y >= th || y >= size + outline + 2) continue;
        const uint8_t* row = g->bitmap.buffer + r * g->bitmap.pitch;
        const int a = mono ? ((row[c >> 3] >> (7 - (c & 7))) & 1) * 255 : row[c];
        int& cell = ref.coverage[size_t((top0 + y) * kW + left0 + x)];
        if (a) cell = a;
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  ref.ok = true;
  return ref;
}

TEST(TextEndToEnd, SmoothWhiteTextEqualsFreeTypeCoverage) {
  TestGame game;
  GameRun run = drawGame(game, "ssp_set \"ＭＳ ゴシック\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\nssp 5, \"Ag8\", 0\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string rgb = pixelsOf(game.gameFolder() + "/o.png");
  ASSERT_FALSE(rgb.empty());
  const Reference ref = renderReference("Ag8", 26, 0, false);
  ASSERT_TRUE(ref.ok);
  int worst = 0, inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const TextRgb p = at(rgb, x, y);
      const int want = ref.coverage[size_t(y * kW + x)];
      inked += want > 0;
      worst = std::max({worst, std::abs(p.r - want), std::abs(p.g - want), std::abs(p.b - want)});
    }
  EXPECT_GT(inked, 100);
  EXPECT_LE(worst, 1);
}

TEST(TextEndToEnd, OutlinedTextShowsOnlyBlackRedAndBlueWithTheInkInPlace) {
  for (const char* colorMode : {"0", "1"}) {  // 32-bit and 16-bit glyph textures
    SCOPED_TRACE(colorMode);
    TestGame game;
    GameRun run = drawGame(game, "ssp_set \"ＭＳ ゴシック\", 26, 4, 0xFF0000, 0xFF0000, 0x0000FF\nssp 5, \"Ab\", 0\n", {},
                           std::string("VSyncWait=0;ColorMode=") + colorMode);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string rgb = pixelsOf(game.gameFolder() + "/o.png");
    ASSERT_FALSE(rgb.empty());
    const Reference ref = renderReference("Ab", 26, 1, true);
    ASSERT_TRUE(ref.ok);
    // A 16-bit canvas reads back full channels as 248 (5 bits shifted up).
    const int full = colorMode[0] == '1' ? 248 : 255;
    std::set<std::tuple<int, int, int>> colours;
    int wrongBody = 0, body = 0, edge = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const TextRgb p = at(rgb, x, y);
        colours.insert({p.r, p.g, p.b});
        const bool red = p.r == full && p.g == 0 && p.b == 0;
        wrongBody += red != (ref.coverage[size_t(y * kW + x)] > 0);
        body += red;
        edge += p.b == full;
      }
    EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {full, 0, 0}, {0, 0, full}}));
    EXPECT_GT(body, 50);
    EXPECT_GT(edge, body);
    EXPECT_EQ(wrongBody, 0);
  }
}

// fontconfig's own listing of the families covering lang, by the rules of the face list.
std::vector<std::string> fontconfigFamilies(const std::string& lang, bool fixedOnly) {
  std::istringstream lines(
      quietShell("fc-list --format '%{family}\\t%{familylang}\\t%{spacing:-0}\\t%{fontformat}\\n' :lang=" + lang));
  std::set<std::string> names;
  std::set<std::string> fixed;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream cols(line);
    for (std::string c; std::getline(cols, c, '\t');) f.push_back(c);
    if (f.size() < 4 || (f[3] != "TrueType" && f[3] != "CFF")) continue;
    std::vector<std::string> fam, langs;
    std::istringstream a(f[0]), b(f[1]);
    for (std::string s; std::getline(a, s, ',');) fam.push_back(s);
    for (std::string s; std::getline(b, s, ',');) langs.push_back(s);
    std::vector<std::string> chosen;
    for (size_t i = 0; i < fam.size() && i < langs.size(); ++i)
      if (langs[i] == lang) chosen.push_back(fam[i]);
    if (chosen.empty() && !fam.empty()) chosen.push_back(fam[0]);
    for (const std::string& n : chosen) {
      names.insert(n);
      if (std::atoi(f[2].c_str()) >= 90) fixed.insert(n);
    }
  }
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (fixedOnly && !fixed.count(n)) continue;
    const std::string cp = toCp932(n);
    if (cp.empty() || cp.find('\0') != std::string::npos) continue;
    const uint8_t first = uint8_t(cp[0]);
    if (!std::isalpha(first) && !isLeadByte(first) && first != '@') continue;
    out.push_back(cp);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(TextEndToEnd, FaceListAgreesWithFontconfig) {
  const std::string listing =
      ", %0\nprint %0, \"|\"\nfor %1, 1, %0 : getFontListStr %1 - 1, $0 : print $0, \"|\" : next\nend\n";
  for (const bool english : {false, true})
    for (const int flags : {0, 2}) {
      SCOPED_TRACE(testing::Message() << "english " << english << " flags " << flags);
      TestGame game;
      const std::string script = "getFontListNum " + std::to_string(flags) + listing;
      game.addScript("script/0.txt", script, english ? 'E' : 'C');
      ASSERT_TRUE(game.pack());
      GameRun run = game.run(english ? std::vector<std::string>{"LC=0"} : std::vector<std::string>{});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const std::vector<std::string> want = fontconfigFamilies(english ? "en" : "ja", flags == 2);
      std::string expected = std::to_string(want.size()) + "|";
      for (const std::string& n : want) expected += n + "|";
      EXPECT_EQ(run.out, expected) << fromCp932(run.out);
      if (!english) {
        EXPECT_FALSE(want.empty());  // IPA Gothic at least
      }
    }
}

// A DejaVu font renamed to a family no system holds ("Corvin Sans" from DejaVu Sans): `to`
// has the six letters of "DejaVu".
std::string renamedFont(const std::string& file = "DejaVuSans.ttf", const std::string& to = "Corvin") {
  std::string bytes = readWholeFile("/usr/share/fonts/truetype/dejavu/" + file);
  std::string wide;
  for (char c : to) wide += std::string(1, '\0') + c;
  const std::pair<std::string, std::string> swaps[] = {{"DejaVu", to},
                                                       {std::string("\0D\0e\0j\0a\0V\0u", 12), wide}};
  for (const auto& [from, to] : swaps)
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
      bytes.replace(at, from.size(), to);
  return bytes;
}

TEST(TextEndToEnd, FontFromADataArchiveIsChosenByItsFamilyName) {
  const std::string font = renamedFont();
  ASSERT_FALSE(font.empty()) << "fonts-dejavu-core is installed by tools/install-deps.sh";
  const std::string line = "ssp 5, \"Ag8W\", 0\n";
  auto shot = [&](const std::string& setup) {
    TestGame game;
    EXPECT_TRUE(game.packData({{"font/corvin.ttf", font}}));
    GameRun run = drawGame(game, setup + line);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
    return pixelsOf(game.gameFolder() + "/o.png");
  };
  const std::string fallback = shot("ssp_set \"ＭＳ ゴシック\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n");
  const std::string unknown = shot("ssp_set \"Corvin Sans\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n");
  const std::string added =
      shot("addFontFile \"font/corvin.ttf\"\nssp_set \"Corvin Sans\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n");
  ASSERT_FALSE(fallback.empty());
  EXPECT_EQ(unknown, fallback);  // a name nothing holds opens IPA Gothic
  EXPECT_NE(added, fallback);
  EXPECT_NE(added.find_first_not_of('\0'), std::string::npos);
}

TEST(TextEndToEnd, CorruptFontFileIsReportedAndTheNextLineRuns) {
  TestGame game;
  game.addFile("bad.ttf", std::string(300, '\x5a'));
  game.addScript("script/0.txt",
                 "screen 800, 600, 800, 10\nsetMessCreate 64, 32\nssp_set \"bad.ttf\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\n"
                 "print \"next\"\nssp 1, \"A\", 0\naddFontFile \"missing.ttf\"\nprint \"|end\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "next|end");
  const std::string log = fromCp932(run.log);
  EXPECT_NE(log.find("FT_Err_Unknown_File_Format bad.ttf"), std::string::npos) << log;
  // A font file that is not there is reported once, by its name, at its line.
  EXPECT_NE(log.find("missing.ttf No such file or directory\r\nscript/0.txt[6] addFontFile"), std::string::npos) << log;
  EXPECT_EQ(log.find("missing.ttf"), log.rfind("missing.ttf")) << log;
}

// The copy that addFontFile registers cannot be written (a full disk): one report that
// names the file as the script gave it, no copy left behind, and the run goes on.
TEST(TextEndToEnd, AFontCopyThatCannotBeWrittenIsReportedByItsScriptName) {
  const std::string font = renamedFont();
  ASSERT_FALSE(font.empty()) << "fonts-dejavu-core is installed by tools/install-deps.sh";
  TestGame game;
  game.addFile("font/corvin.ttf", font);
  game.addScript("script/0.txt", "addFontFile \"font\\corvin.ttf\"\nprint \"on\"\nend\n");
  ASSERT_TRUE(game.pack());
  const std::string temp = game.root() + "/tmp";
  std::filesystem::create_directories(temp);
  // The shell sets the limit (512-byte blocks, far below the font's size) for the engine alone.
  const int status = runProgram("/bin/sh", {"-c", "ulimit -f 32 && TMPDIR=\"$1\" exec \"$0\"",
                                            TestGame::engineBinary(), temp},
                                game.gameFolder(), game.root() + "/engine.out", game.root() + "/engine.err");
  const std::string err = readWholeFile(game.root() + "/engine.err");
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(readWholeFile(game.root() + "/engine.out"), "on");
  const std::string log = fromCp932(game.readFile("Information.txt"));
  EXPECT_NE(log.find("font\\corvin.ttf File too large\r\nscript/0.txt[1] addFontFile"), std::string::npos) << log;
  EXPECT_EQ(log.find(temp), std::string::npos) << log;
  EXPECT_EQ(log.find("corvin"), log.rfind("corvin")) << log;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path() << " was left";
}

// A game whose data archive holds fonts under one file name, "a/font.ttf" (DejaVu Sans as
// "Corvin Sans") and "b/font.ttf" (DejaVu Serif as "Dovrin Serif"), as two games or two
// versions of one may ship them, with a temporary folder of its own that its runs share:
// addFontFile keeps its copies there from one run to the next.
struct SameNamedFonts {
  TestGame game;
  const std::string sans = renamedFont(), serif = renamedFont("DejaVuSerif.ttf", "Dovrin");
  std::string temp = game.root() + "/tmp";

  bool pack(std::vector<std::pair<std::string, std::string>> more = {}) {
    more.push_back({"a/font.ttf", sans});
    more.push_back({"b/font.ttf", serif});
    std::filesystem::create_directories(temp);
    return !sans.empty() && !serif.empty() && game.packData(more);
  }
  // Draws the body as drawGame does, with the engine's temporary folder at temp.
  GameRun draw(const std::string& body) {
    const char* was = getenv("TMPDIR");
    const std::string before = was ? was : "";
    setenv("TMPDIR", temp.c_str(), 1);
    GameRun run = drawGame(game, body);
    if (was) setenv("TMPDIR", before.c_str(), 1);
    else unsetenv("TMPDIR");
    return run;
  }
  // The contents of the regular files under temp, sorted; every folder there must be
  // closed to others.
  std::vector<std::string> copies() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp)) {
      if (entry.is_directory()) {
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::group_all, std::filesystem::perms::none);
        EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::others_all, std::filesystem::perms::none);
      }
      if (!entry.is_regular_file()) continue;
      EXPECT_EQ(entry.path().filename(), "font.ttf");
      files.push_back(readWholeFile(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST(TextEndToEnd, FontsOfOneFileNameEachGetTheirOwnCopy) {
  SameNamedFonts fonts;
  ASSERT_TRUE(fonts.pack()) << "fonts-dejavu-core is installed by tools/install-deps.sh";
  auto shot = [&](const std::string& setup, const std::string& family) {
    GameRun run = fonts.draw(setup + "ssp_set \"" + family + "\", 26, 16, 0xFFFFFF, 0xFFFFFF, 0\nssp 5, \"Ag8W\", 0\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
    return pixelsOf(fonts.game.gameFolder() + "/o.png");
  };
  const std::string sans = shot("addFontFile \"a/font.ttf\"\n", "Corvin Sans");
  // A later run adding the other font of that name gets that font, not the copy left before.
  const std::string serif = shot("addFontFile \"b/font.ttf\"\n", "Dovrin Serif");
  const std::string fallback = shot("", "Dovrin Serif");
  ASSERT_FALSE(sans.empty());
  // (Pictures compared as booleans: a failure would print them whole.)
  EXPECT_TRUE(serif != fallback) << "the second font is not registered";
  EXPECT_TRUE(serif != sans) << "the second font draws as the first";
  // Both in one run, the first twice: adding the second leaves the copy registered for the
  // first as it was.
  EXPECT_TRUE(shot("addFontFile \"a/font.ttf\"\naddFontFile \"a/font.ttf\"\naddFontFile \"b/font.ttf\"\n",
                   "Corvin Sans") == sans)
      << "the first font draws otherwise";
  std::vector<std::string> both = {fonts.sans, fonts.serif};
  std::sort(both.begin(), both.end());
  EXPECT_TRUE(fonts.copies() == both);  // one whole copy each, kept for later runs
}

// A font file that FreeType cannot open, under the name of a font another run registered,
// is reported and its own copy removed; the registered copy stays. So does a copy that holds
// other bytes than the font its folder is named for (cut short by a crash elsewhere): the
// font then gets a folder of its own.
TEST(TextEndToEnd, ABrokenFontIsReportedAndCopiesOfOtherFontsStayAsTheyAre) {
  SameNamedFonts fonts;
  const std::string truncated = fonts.sans.substr(0, 1000);
  ASSERT_TRUE(fonts.pack({{"c/font.ttf", truncated}, {"d/font.ttf", std::string(300, '\x5a')}}))
      << "fonts-dejavu-core is installed by tools/install-deps.sh";
  char digest[17];
  snprintf(digest, sizeof digest, "%016llx",
           static_cast<unsigned long long>(crc64_hash2(fonts.sans.data(), unsigned(fonts.sans.size()))));
  const std::string folder = fonts.temp + "/engine-fonts-" + std::to_string(getuid());
  writeWholeFile(folder + "/" + digest + "/font.ttf", truncated);
  for (const std::string& f : {folder, folder + "/" + digest})
    std::filesystem::permissions(f, std::filesystem::perms::owner_all);
  GameRun run = fonts.draw("addFontFile \"a/font.ttf\"\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.log).find("a/font.ttf"), std::string::npos) << fromCp932(run.log);
  run = fonts.draw("addFontFile \"c/font.ttf\"\naddFontFile \"d/font.ttf\"\nprint \"on\"\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on");
  const std::string log = fromCp932(run.log);
  EXPECT_EQ(occurrences(log, "2,c/font.ttf\r\n"), 1u) << log;
  EXPECT_EQ(occurrences(log, "2,d/font.ttf\r\n"), 1u) << log;
  std::vector<std::string> kept = {fonts.sans, truncated};
  std::sort(kept.begin(), kept.end());
  EXPECT_TRUE(fonts.copies() == kept);
}

// A temporary folder whose name has no Shift-JIS form cannot hold a copy: the font is
// reported and nothing is written anywhere else, the game's folder above all.
TEST(TextEndToEnd, ATemporaryFolderWithoutAShiftJisNameTakesNoCopy) {
  SameNamedFonts fonts;
  fonts.temp += "\xC3\xA9\xE3\x81x";  // é, then a cut sequence before an "x"
  ASSERT_TRUE(fonts.pack()) << "fonts-dejavu-core is installed by tools/install-deps.sh";
  GameRun run = fonts.draw("addFontFile \"a/font.ttf\"\nprint \"on\"\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "on");
  EXPECT_NE(fromCp932(run.log).find("a/font.ttf"), std::string::npos) << fromCp932(run.log);
  // The log is a code-page file: the folder's name is in it with "?" for what it cannot hold.
  EXPECT_NE(run.log.find("/tmp??x/engine-fonts-"), std::string::npos) << run.log;
  EXPECT_TRUE(fonts.copies().empty());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fonts.game.gameFolder()))
    EXPECT_NE(entry.path().filename(), "font.ttf") << entry.path();
}

TEST(TextEndToEnd, FontCommandsPrintTheirValues) {
  TestGame game;
  game.addScript("script/0.txt",
                 "screen 800, 600, 800, 10\nsetMessCreate 64, 32\n"
                 "setFontStyle 7, -1\ngetFontStyle %0\nprint %0, \"|\"\n"
                 "setFontStyle -1, 14\ngetFontStyle %0\nprint %0, \"|\"\n"
                 "setFontStyleDefault 5\ngetFontStyleDefault %0\ngetFontStyle %1\nprint %0, \",\", %1, \"|\"\n"
                 "setFontFile \"\", \"IPAPGothic\"\ngetFontFile $0\ngetFontFileDefault $1\nprint $0, \",\", $1, \"|\"\n"
                 "setFontColor -1, -1\nsetFontColor 0xFF0000, 0x00FF00\nprint \"ok\"\nend\n");
  ASSERT_TRUE(game.pack());
  GameRun run = game.run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fromCp932(run.out), "30|14|5,5|IPAPGothic,ＭＳ ゴシック|ok");
  EXPECT_EQ(fromCp932(run.log).find("Error"), std::string::npos) << fromCp932(run.log);
}

}  // namespace
