// Sprite and screen commands as the engine binary runs them: draw order and groups,
// image effects through sp_sv, the screen shift, zoom, quakes and motion blur, colour and
// mask motions, each compared with the picture ImageMagick composes or sampled; an alpha
// given in the frame of a new source; properties given around a cross-faded image switch;
// queries printed by a script and read from Lua.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace {

class SpriteCommandGame : public testing::Test {
 protected:
  void SetUp() override {
    work_ = game_.root() + "/work/";
    shell("mkdir -p '" + work_ + "'");
    shell("convert -size 800x600 gradient:'#203040'-'#A0C0E0' PNG24:'" + work("bg.png") + "'");
    shell("convert -size 100x80 xc:'#E02020' PNG24:'" + work("r.png") + "'");
    shell("convert -size 100x80 xc:'#20C020' PNG24:'" + work("g.png") + "'");
    shell("convert -size 100x80 xc:'#2040E0' PNG24:'" + work("b.png") + "'");
    shell("convert -size 100x80 gradient:white-black PNG24:'" + work("m.png") + "'");
    shell("convert -size 100x80 gradient:yellow-navy -fill white -draw 'rectangle 5,5 30,20' PNG24:'" +
          work("a.png") + "'");
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* n : {"bg.png", "r.png", "g.png", "b.png", "a.png", "m.png"})
      files.emplace_back(std::string("img/") + n, readWholeFile(work(n)));
    ASSERT_TRUE(game_.packData(files));
  }
  std::string work(const std::string& name) const { return work_ + name; }
  std::string out(const std::string& name) const { return game_.gameFolder() + "/" + name; }
  // Background as sprite 999 (behind everything), then the body.
  GameRun run(const std::string& body, const std::string& settings = "") {
    game_.addScript("script/0.txt", "screen 800, 600, 800, 10\nsp 999, \"img/bg.png\", 0, 0\n" + body + "end\n");
    EXPECT_TRUE(game_.pack());
    GameRun result = runWithSettings(game_, "VSyncWait=0;TestClock=1000" + settings);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fromCp932(result.log).find("Error"), std::string::npos) << fromCp932(result.log);
    return result;
  }
  static std::string shot(const std::string& name) {
    return "draw\nsetScreenShot 800, 600\nsaveScreenShot \"" + name + "\", 1, 24, 9, 0\n";
  }
  // The background with images composed in the given order, each "name@x,y" at its
  // top-left corner (x, y may be negative to shift the background).
  std::string compose(const std::string& name, const std::string& base,
                      const std::vector<std::pair<std::string, std::pair<int, int>>>& layers) {
    std::string command = "convert " + base;
    for (const auto& [image, at] : layers)
      command += " '" + work(image) + "' -geometry " + (at.first < 0 ? "" : "+") + std::to_string(at.first) +
                 (at.second < 0 ? "" : "+") + std::to_string(at.second) + " -composite";
    const std::string ref = work(name);
    shell(command + " PNG24:'" + ref + "'");
    return ref;
  }
  std::string onBackground(const std::string& name,
                           const std::vector<std::pair<std::string, std::pair<int, int>>>& layers) {
    return compose(name, "'" + work("bg.png") + "'", layers);
  }
  TestGame game_;
  std::string work_;
};

TEST_F(SpriteCommandGame, OrderPutsLowerKeysInFront) {
  // r, g, b as 5, 3, 9, overlapping; centres at (300, 300), (340, 320), (380, 340).
  run("sp 5, \"img/r.png\", 0, 0\nsp_xy 5, 300, 300\n"
      "sp 3, \"img/g.png\", 0, 0\nsp_xy 3, 340, 320\n"
      "sp 9, \"img/b.png\", 0, 0\nsp_xy 9, 380, 340\n" +
      shot("o1.png") + "sp_o 9, -1\n" + shot("o2.png") + "sp_o 3, 1\n" + shot("o3.png"));
  const std::pair<std::string, std::pair<int, int>> r{"r.png", {250, 260}}, g{"g.png", {290, 280}},
      b{"b.png", {330, 300}};
  EXPECT_EQ(differingPixels(onBackground("ref1.png", {b, r, g}), out("o1.png")), 0);  // 3 in front
  EXPECT_EQ(differingPixels(onBackground("ref2.png", {r, g, b}), out("o2.png")), 0);  // 9 before all
  // Order 1 puts 3 behind all, the background (999 at order 0) included.
  EXPECT_EQ(differingPixels(onBackground("ref3.png", {r, b}), out("o3.png")), 0);
}

TEST_F(SpriteCommandGame, OrdersAtTheEdgesOfTheirRangeKeepTheirPlaceThroughASave) {
  // The background furthest back at the largest order, g (3) before it, r (5) at 3000000
  // before g, b (9) at the smallest order before all; a save restores the same picture.
  game_.addFile("save.dat", "");
  const std::string orders =
      "sp_o 999, 2147483647\nsp 5, \"img/r.png\", 0, 0\nsp_xy 5, 300, 300\nsp_o 5, 3000000\n"
      "sp 3, \"img/g.png\", 0, 0\nsp_xy 3, 340, 320\nsp_o 3, 2147483646\n"
      "sp 9, \"img/b.png\", 0, 0\nsp_xy 9, 380, 340\nsp_o 9, -2147483647 - 1\n";
  const GameRun result = run("loadSetting \"Maker\", \"Game\", 0\n" + orders + shot("before.png") +
      "sp_go 9, %1\nprint %1, \";\"\nmakeSave\nsaveSave 1, 0\nsp_o 9, 0\nsp_o 5, 0\nloadSave 1, 0\nend\n"
      "*load_lb\n" + shot("after.png") + "sp_go 9, %1\nsp_go 5, %2\nprint %1, \" \", %2, \";\"\n");
  const std::string ref = onBackground("ref.png", {{"g.png", {290, 280}}, {"r.png", {250, 260}}, {"b.png", {330, 300}}});
  EXPECT_EQ(differingPixels(ref, out("before.png")), 0);
  EXPECT_EQ(differingPixels(ref, out("after.png")), 0);
  EXPECT_EQ(result.out, "-2147483648;-2147483648 3000000;");
}

TEST_F(SpriteCommandGame, GroupMemberIsDrawnInsideTheGroupTarget) {
  // A 200 x 100 group centred on (400, 300): its top-left is (300, 250). Member 11 at
  // group-local (50, 40) lies at the group's top-left corner.
  run("spg 10, 200, 100\nsp 11, \"img/r.png\", 0, 0\nsp_g 11, 10\nsp_xy 11, 50, 40\n"
      "sp 12, \"img/g.png\", 0, 0\nsp_xy 12, 600, 100\n" + shot("o.png"));
  EXPECT_EQ(differingPixels(onBackground("ref.png", {{"g.png", {550, 60}}, {"r.png", {300, 250}}}), out("o.png")), 0);
}

TEST_F(SpriteCommandGame, ImageEffectsApplyToLaterLoadsAndSurviveDeletion) {
  run("sp_rot 1, 1\nsp 1, \"img/a.png\", 0, 0\nsp_sv 1, \"flop.png\", 1, 32, 9, 0\n"
      "sp_rot 2, 2\nsp 2, \"img/a.png\", 0, 0\nsp_sv 2, \"flip.png\", 1, 32, 9, 0\n"
      "sp_neg 3, 1\nsp 3, \"img/a.png\", 0, 0\ndraw\nsp_d 3\ndraw\n"
      "sp 3, \"img/a.png\", 0, 0\nsp_sv 3, \"neg.png\", 1, 32, 9, 0\n");
  const std::string a = work("a.png");
  shell("convert '" + a + "' -flop PNG32:'" + work("flop.png") + "'");
  shell("convert '" + a + "' -flip PNG32:'" + work("flip.png") + "'");
  shell("convert '" + a + "' -channel RGB -negate PNG32:'" + work("neg.png") + "'");
  for (const char* name : {"flop.png", "flip.png", "neg.png"})
    EXPECT_EQ(differingPixels(work(name), out(name)), 0) << name;
}

TEST_F(SpriteCommandGame, MaskProgressShowsOrHidesTheSprite) {
  run("sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 300, 300\nsp_mask 1, \"img\\m.png\", 0, 0, 0, 0, 0\n" + shot("whole.png") +
      "sp_mask 1, \"img/m.png\", 0, 512, 2, 0, 0\n" + shot("hidden.png") + "sp_gm 1, $1\nprint $1, \";\"\n");
  EXPECT_EQ(differingPixels(onBackground("whole_ref.png", {{"r.png", {250, 260}}}), out("whole.png")), 0);
  EXPECT_EQ(differingPixels(work("bg.png"), out("hidden.png")), 0);
}

TEST_F(SpriteCommandGame, MaskProgressOfAnySizeWithoutShaders) {
  // The mask threshold worked out on the processor: a progress whose products leave the
  // 32-bit range draws as one beyond the threshold table that does not.
  game_.addScript("script/0.txt", "screen 800, 600, 800, 10\nsp 999, \"img/bg.png\", 0, 0\n"
                                  "sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 300, 300\n"
                                  "sp_mask 1, \"img/m.png\", 0, 2000000, 2, 0, 0\n" + shot("beyond.png") +
                                  "sp_mask 1, \"img/m.png\", 0, 100000000, 2, 0, 0\n" + shot("far.png") + "end\n");
  ASSERT_TRUE(game_.pack());
  const GameRun result = runWithSettings(game_, "VSyncWait=0;TestClock=1000;PixelShader=0");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(differingPixels(out("beyond.png"), out("far.png")), 0);
}

TEST_F(SpriteCommandGame, ScreenShiftLeavesWindowLayerSpritesAndMotionBlurBlends) {
  // The stage moves 100 to the right; sprite 2 (window layer, flag 2) stays where it is.
  run("sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 200, 300\nsp 2, \"img/g.png\", 2, 0\nsp_xy 2, 600, 300\n"
      "sc_x 100, 0, 0, 0\n" + shot("shift.png") +
      "sc_x 0, 0, 0, 0\nsc_mb 1, 255\nsp_xy 1, 500, 100\n" + shot("mb255.png") +
      "sc_mb 1, 0\nsp_xy 1, 300, 500\n" + shot("mb0.png") + "sc_mb 0, 0\n" + shot("plain.png"));
  const std::string shifted = compose("shift_ref.png", "-size 800x600 xc:black '" + work("bg.png") + "' -geometry +100+0 -composite",
                                      {{"r.png", {250, 260}}, {"g.png", {550, 260}}});
  EXPECT_EQ(differingPixels(shifted, out("shift.png")), 0);
  // Alpha 255 shows each frame as it is; alpha 0 keeps the previous picture.
  const std::string at500 = onBackground("mb_ref.png", {{"r.png", {450, 60}}, {"g.png", {550, 260}}});
  EXPECT_EQ(differingPixels(at500, out("mb255.png")), 0);
  EXPECT_EQ(differingPixels(at500, out("mb0.png")), 0);
  EXPECT_EQ(differingPixels(onBackground("plain_ref.png", {{"r.png", {250, 460}}, {"g.png", {550, 260}}}),
                            out("plain.png")),
            0);
}

// The colour of one pixel of a shot as "RRGGBB".
std::string pixelAt(const std::string& path, int x, int y) {
  return commandOutput("convert '" + path + "' -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                       " -depth 8 -format '%[hex:u.p{0,0}]' info: 2>/dev/null");
}

TEST_F(SpriteCommandGame, ZoomScalesTheStageAboutTheScreenCentre) {
  // r (100 x 80) at (300, 300) at 200 %: 200 x 160 around (200, 300), x 100..299, y 220..379.
  run("sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 300, 300\nsc_w 200, 0, 0, 0\nsc_h 200, 0, 0, 0\nsleep 10\n" + shot("zoom.png"));
  for (auto [x, y] : {std::pair{100, 300}, {299, 300}, {200, 220}, {200, 379}})
    EXPECT_EQ(pixelAt(out("zoom.png"), x, y), "E02020") << x << "," << y;
  for (auto [x, y] : {std::pair{97, 300}, {302, 300}, {200, 217}, {200, 382}})
    EXPECT_NE(pixelAt(out("zoom.png"), x, y), "E02020") << x << "," << y;
}

TEST_F(SpriteCommandGame, ColourAndMaskMotionsEndAtTheirTargets) {
  // Sprite 1 is tinted from white to green (modulate), sprite 2's mask closes over it.
  run("sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 200, 300\nsp_c 1, 4, 0xFFFFFF\n"
      "sp 2, \"img/g.png\", 0, 0\nsp_xy 2, 600, 300\nsp_mask 2, \"img/m.png\", 0, 0, 0, 0, 0\n" + shot("before.png") +
      "sp_ac 1, 0x00FF00, 100, 0, 0, 0\nsp_am 2, 0, 512, 100, 0, 0, 0\nsleep 200\n" + shot("after.png"));
  EXPECT_EQ(pixelAt(out("before.png"), 200, 300), "E02020");
  EXPECT_EQ(pixelAt(out("before.png"), 600, 300), "20C020");
  EXPECT_EQ(pixelAt(out("after.png"), 200, 300), "002000");
  EXPECT_EQ(differingPixels(onBackground("after_ref.png", {{"r.png", {150, 260}}}), out("after.png")), 100 * 80);
}

TEST_F(SpriteCommandGame, SpriteQuakeMovesTheSpriteUntilItEndsAndEffectSkipHoldsEveryQuake) {
  // Sprite 1 quakes 20 pixels sideways for one 400 ms period; sprite 2 runs a motion that
  // keeps it where it is while the screen quakes.
  const std::string atRest = "sp 1, \"img/r.png\", 0, 0\nsp_xy 1, 200, 300\nsp 2, \"img/g.png\", 0, 0\n"
                             "sp_xy 2, 600, 300\ndraw\n";
  const std::string quakes = "sp_qx 1, 20, 400, 1, 0, 1, 0\nsp_qy 1, 20, 400, 1, 0, 1, 0\n"
                             "sp_ax 2, 600, 100000, 0, 0, 0\nsc_qx 1, 30, 400, 0, 0, 1, 0\nsleep 100\n";
  run(atRest + quakes + shot("moving.png") + "sleep 600\nsc_qx 0, 0, 400, 0, 0, 1, 0\nsleep 10\n" + shot("ended.png") +
      "setEffectSkip 1\n" + quakes + shot("held.png") + "sc_qx 0, 0, 400, 0, 0, 1, 0\nsp_qx 1, 0, 400, 1, 0, 1, 0\n");
  const std::string rest = onBackground("rest.png", {{"r.png", {150, 260}}, {"g.png", {550, 260}}});
  EXPECT_GT(differingPixels(rest, out("moving.png")), 1000);
  EXPECT_EQ(differingPixels(rest, out("ended.png")), 0);
  EXPECT_EQ(differingPixels(rest, out("held.png")), 0);
}

// An alpha set in the frame of a new source is drawn with it: the alpha, then another
// file, the same file, an image switch (at once, and over a running cross-fade), a movie
// or a string sprite, all in one frame, give the picture of the same source given the
// alpha a frame later (and not the opaque one).
TEST_F(SpriteCommandGame, AnAlphaSetInTheFrameOfANewSourceIsDrawn) {
  shell("convert -size 100x80 xc:'#E0E020' '" + work("y.jpg") + "'");
  shell(TestGame::packTool() + " movie '" + out("y.mjpg") + "' --mjpg --size 100x80 --fps 1 '" + work("y.jpg") + "'");
  struct Row {
    const char* before;  // the frame before, after the sprite's first image
    const char* source;
  } rows[] = {
      {"", "sp {n}, \"img/g.png\", 0, 0"},
      {"", "sp {n}, \"img/r.png\", 0, 0"},
      {"", "sp_st {n}, \"img/g.png\", 0, 100, 80, 0, 0"},
      {"sp_st {n}, \"img/b.png\", 0, 100, 80, 500, 0\n", "sp_st {n}, \"img/g.png\", 0, 100, 80, 0, 0"},
      {"", "sp_ani {n}, \"y.mjpg\", 0, 0, 3, 0, 0"},
      {"", "ssp {n}, \"Alpha\", 0"},
  };
  // `pattern` for the sprites first, first + 1, ... in a row each: {before} and {source}
  // stand for the row's lines, {n} for the number, {x} and {y} for the sprite's place.
  auto each = [&](int first, const std::string& pattern) {
    auto put = [](std::string& text, const std::string& name, const std::string& value) {
      for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
    };
    std::string script;
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
      std::string text = pattern;
      put(text, "{before}", rows[i].before);
      put(text, "{source}", rows[i].source);
      put(text, "{n}", std::to_string(first + i));
      put(text, "{x}", std::to_string(120 + 150 * (i % 4)));
      put(text, "{y}", std::to_string(150 + 200 * (i / 4)));
      script += text;
    }
    return script;
  };
  auto setUp = [&](int first) {
    return each(first, "sp {n}, \"img/r.png\", 0, 0\nsp_xy {n}, {x}, {y}\n") + "draw\n" + each(first, "{before}") +
           "draw\n";
  };
  const GameRun r = run("setMessCreate 64, 32\nssp_set \"ＭＳ ゴシック\", 26, 0, 0xFFFFFF, 0xFFFFFF, 0\n" + setUp(1) +
                        each(1, "sp_a {n}, 128\n{source}\n") + each(1, "sp_ga {n}, %1\nprint %1, \" \"\n") +
                        shot("same.png") + each(1, "sp_d {n}\n") +
                        setUp(21) + each(21, "{source}\n") + "draw\n" + each(21, "sp_a {n}, 128\n") + shot("later.png") +
                        each(21, "sp_a {n}, 255\n") + shot("opaque.png"));
  EXPECT_EQ(r.out, "128 128 128 128 128 128 ");
  EXPECT_EQ(differingPixels(out("later.png"), out("same.png")), 0);
  EXPECT_GT(differingPixels(out("opaque.png"), out("same.png")), 6 * 3000);
}

// Each property command given in the frame of a cross-faded image switch (before the
// sp_st and after it) or during the fade ends as given: after the fade the picture is that
// of the new image given the properties a frame after it came, and sp_ga reads the alpha
// drawn, during the fade and after it, with and without pixel shaders.
TEST_F(SpriteCommandGame, PropertiesGivenAroundACrossFadeEndAsGiven) {
  const char* properties[] = {"sp_xy {n}, {x2}, {y2}", "sp_a {n}, 128", "sp_wh {n}, 150, 50",
                              "sp_rz {n}, 30",                 "sp_c {n}, 4, 0x40FF40", "sp_b {n}, 2"};
  constexpr int kAlpha = 1;  // the row of sp_a
  const char* const switchTo = "sp_st {n}, \"img/a.png\", 0, 100, 80, 200, 0\n";
  // Sprite first + 6 * timing + property, where timing 0 gives the property before the
  // sp_st, 1 after it and 2 during the fade.
  auto each = [&](int first, int timing, const std::string& pattern) {
    std::string script;
    for (int p = 0; p < static_cast<int>(std::size(properties)); ++p) {
      std::string text = pattern;
      auto put = [&](const std::string& name, const std::string& value) {
        for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
      };
      put("{property}", properties[p]);
      put("{n}", std::to_string(first + 6 * timing + p));
      put("{x2}", std::to_string(90 + 130 * p));
      put("{y2}", std::to_string(125 + 190 * timing));
      put("{x}", std::to_string(70 + 130 * p));
      put("{y}", std::to_string(110 + 190 * timing));
      script += text;
    }
    return script;
  };
  auto all = [&](int first, const std::string& pattern) {
    return each(first, 0, pattern) + each(first, 1, pattern) + each(first, 2, pattern);
  };
  auto printAlphas = [&](int first) {
    std::string script;
    for (int timing = 0; timing < 3; ++timing)
      script += "sp_ga " + std::to_string(first + 6 * timing + kAlpha) + ", %1\nprint %1, \" \"\n";
    return script + "print \"| \"\n";
  };
  const std::string body =
      all(1, "sp {n}, \"img/r.png\", 0, 0\nsp_xy {n}, {x}, {y}\n") + "draw\n" +
      each(1, 0, "{property}\n" + std::string(switchTo)) + each(1, 1, switchTo + std::string("{property}\n")) +
      each(1, 2, switchTo) + "draw\nsleep 100\n" + each(1, 2, "{property}\n") + "draw\n" + printAlphas(1) +
      "sleep 200\ndraw\ndraw\n" + printAlphas(1) + shot("faded.png") + all(1, "sp_d {n}\n") +
      all(21, "sp {n}, \"img/a.png\", 0, 0\nsp_xy {n}, {x}, {y}\n") + "draw\n" + all(21, "{property}\n") +
      shot("given.png");
  for (const char* caps : {"", ";PixelShader=0"}) {
    const GameRun r = run(body, caps);
    EXPECT_EQ(r.out, "128 128 128 | 128 128 128 | ") << "settings " << caps;
    EXPECT_EQ(differingPixels(out("given.png"), out("faded.png")), 0) << "settings " << caps;
  }
}

TEST_F(SpriteCommandGame, QueriesPrintedByAScriptAndReadFromLua) {
  game_.addFile("q.lua",
                "local x, y = sp_gxy(1, 1, 1)\nlocal w, h = sp_gsz(1)\n"
                "print('lua ', x, ' ', y, ' ', w, ' ', h, '\\n')\n");
  GameRun r = run("sp 1, \"img/a.png\", 0, 0\nsp_xy 1, 320, 240\nsp_cxy 1, 0, 0\ndraw\n"
                  "sp_gxy 1, 1, 1, %10, %11\nsp_a 1, 300\nsp_w 1, 33.3\nsp_ref 1\nsp_ga 1, %12\nsp_gwh 1, %13, %14\n"
                  "sp_aa 1, 255, 1000, 0, 0, 256\nsp_ga 1, %15\nsp_gn 1, $10\nsp_o 1, 4\nsp_go 1, %16\n"
                  "print %10, \" \", %11, \" \", %12, \" \", %13, \" \", %14, \" \", %15, \" \", $10, \" \", %16, \";\"\n"
                  "loadLua \"q.lua\"\n");
  EXPECT_TRUE(contains(r.out, "370 280 44 33 100 255 img/a.png 4;")) << r.out;
  EXPECT_TRUE(contains(r.out, "lua 370 280 100 80\n")) << r.out;
}

}  // namespace
