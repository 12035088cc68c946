// Blend modes, placement, growth, alpha blend, cross-fade and their vector forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/images.h"
#include "images/image.h"
#include "runtime/cpu.h"
#include "image_test_helpers.h"

namespace {

// The product is taken as size_t before the vector is built, so width times height is not computed
// in int.
ImagePtr filled(int w, int h, uint32_t v) {
  return makeImage(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, v));
}

// The blended value of each table-driven mode, written from the formulas.
int modeValue(int mode, int d, int s) {
  // Colour burn; a zero source gives 0 so nothing is divided by zero. Example: i 200, k 100 gives
  // 255 + (51000 - 65025) / 100 = 255 - 140 = 115, the quotient truncating toward zero.
  auto burn = [](int i, int k) { return k == 0 ? 0 : std::max(255 + (255 * i - 65025) / k, 0); };
  // Vivid light burns with the doubled source below 128 and dodges against 2 * (255 - k) from 128
  // up; the k == 0 and k == 255 ends return 0 and 255 before any division by zero.
  auto vivid = [&](int i, int k) {
    if (k < 128) return k == 0 ? 0 : std::max(255 + (255 * i - 65025) / (2 * k), 0);
    return k == 255 ? 255 : std::min(255 * i / (2 * (255 - k)), 255);
  };
  // The case numbers are the mode numbers passed to blendImage; 2 and 11 share one formula, which
  // the add-modes test checks against g_blendOps.
  switch (mode) {
    case 2: case 11: return std::min(d + s, 255);
    case 3: return std::max(d - s, 0);
    case 4: return d * s / 255;
    case 5: return s == 0 ? d : std::min(255 * d / s, 255);
    case 6: return d + s - d * s / 255;
    case 7: return std::max(d, s);
    case 8: return std::min(d, s);
    case 9: return std::abs(d - s);
    case 10: return d + s - 2 * d * s / 255;
    case 12: return s == 255 ? 255 : std::min(255 * d / (255 - s), 255);
    case 13: return std::max(d + s - 255, 0);
    case 14: return burn(d, s);
    // Mode 15 picks its branch by the target and mode 16 by the source. Example for 15 with d 200,
    // s 100: 600 - 40000 / 255 - 255 = 600 - 156 - 255 = 189.
    case 15: return d < 128 ? 2 * d * s / 255 : 2 * (d + s) - 2 * d * s / 255 - 255;
    case 16: return s < 128 ? 2 * d * s / 255 : 2 * (d + s) - 2 * d * s / 255 - 255;
    case 17: {
      // The exponent runs from 2 at s 0 down to about 1 at s 127, then 127.5 / s down to 0.5 at
      // 255; the result is truncated, not rounded.
      double e = s < 128 ? 2 - s / 127.5 : 127.5 / s;
      return static_cast<int>(std::pow(d / 255.0, e) * 255.0);
    }
    case 18: return vivid(d, s);
    case 19: return std::clamp(d + 2 * s - 255, 0, 255);
    case 20: return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
    // Thresholding vivid light at 128 makes every channel 0 or 255, which the hard-mix test relies
    // on.
    case 21: return vivid(d, s) >= 128 ? 255 : 0;
  }
  // Any mode outside 2 to 21 gives -1, which no pixel channel can equal.
  return -1;
}

// The expected pixel of modes 2-21 by the six cases.
uint32_t expectTableMode(int mode, uint32_t dp, uint32_t sp, int opacity) {
  uint32_t sa = sp >> 24, da = dp >> 24;
  // Only opacities 0 to 255 scale, and by /256, so 255 is not full strength: 255 * 255 / 256 =
  // 254. Both -1 and 256 leave the alpha as it is.
  if (opacity >= 0 && opacity <= 255) sa = sa * opacity / 256;
  // A transparent source, or one scaled down to 0, leaves the target pixel untouched.
  if (sa == 0) return dp;
  // Over a transparent target the source colour is taken as is, with its scaled alpha.
  if (da == 0) return (sp & 0xFFFFFF) | sa << 24;
  uint32_t out = 0;
  // o is the target coverage left showing, t the overlap where both cover, a the result alpha. For
  // 128 over 128: o = 127 * 128 / 255 = 63, t = 64, a = 191, and recip = 65535 / 191 + 0.5 rounds
  // to 343.
  uint32_t o = (255 - sa) * da / 255, t = sa * da / 255, a = sa + o;
  uint32_t recip = static_cast<uint32_t>(65535.0 / a + 0.5);
  for (int n = 0; n < 3; ++n) {
    uint32_t d = ch(dp, n), s = ch(sp, n), b = modeValue(mode, d, s), v;
    // (x + 1) * 257 >> 16 stands for x / 255. Worked case d 200, s 100, both 128: b = 78, (64 *
    // 100 + 64 * 78 + 63 * 200 + 1) * 343 >> 16 = 23993 * 343 >> 16 = 125.
    if (da == 255 && sa == 255)
      v = b;
    else if (da == 255)
      v = ((b * sa + d * (255 - sa) + 1) * 257) >> 16;
    else if (sa == 255)
      v = ((b * da + s * (255 - da) + 1) * 257) >> 16;
    else
      v = (((sa - t) * s + t * b + o * d + 1) * recip) >> 16;
    out |= v << (8 * n);
  }
  // Either pixel being opaque makes the result opaque; only the four-way mix uses a.
  return out | (da == 255 || sa == 255 ? 255u : a) << 24;
}

// The alpha blend: `mmx` divides by 256 over an opaque target.
uint32_t expectAlpha(uint32_t dp, uint32_t sp, int opacity, bool mmx) {
  uint32_t sa = sp >> 24, da = dp >> 24;
  bool partial = opacity >= 0 && opacity <= 255;
  // The opacity scaling matches the table modes; `partial` also decides below whether the source
  // pixel is copied whole.
  if (partial) sa = sa * opacity / 256;
  if (sa == 0) return dp;
  // An opaque source or a transparent target yields the source colour; with no opacity scaling the
  // whole source pixel is returned unchanged.
  if (sa == 255 || da == 0) return partial ? (sp & 0xFFFFFF) | sa << 24 : sp;
  uint32_t out = 0;
  // Over an opaque target the two forms differ: black under white at alpha 128 gives floor(255 *
  // 128 / 256) = 127 with mmx, and (255 * 128 + 1) * 257 >> 16 = 128 with the plain rule.
  if (da == 255) {
    for (int n = 0; n < 3; ++n) {
      int d = ch(dp, n), s = ch(sp, n);
      int v = mmx ? d + static_cast<int>(std::floor((s - d) * static_cast<int>(sa) / 256.0))
                  : static_cast<int>(((d * (255 - sa) + s * sa + 1) * 257) >> 16);
      out |= static_cast<uint32_t>(v) << (8 * n);
    }
    return out | 0xFF000000u;
  }
  // The result alpha is the usual over sum and w the source weight in 256ths. Example: target 86,
  // source 64 gives a = 64 + 191 * 86 / 255 = 128 and w = 256 * 64 / 128 = 128.
  uint32_t a = sa + (255 - sa) * da / 255;
  int w = static_cast<int>(256.0 * sa / a + 0.5);
  for (int n = 0; n < 3; ++n) {
    int d = ch(dp, n), s = ch(sp, n);
    // floor rounds negative differences downward rather than toward zero, so a darker source moves
    // each channel by at least as much as truncation would.
    out |= static_cast<uint32_t>(d + static_cast<int>(std::floor((s - d) * w / 256.0))) << (8 * n);
  }
  return out | a << 24;
}

// Target and source pixels covering every case: alphas 0, partial and 255, varied colours.
const std::vector<uint32_t> kTargets = {
    argb(255, 200, 100, 0),  argb(255, 0, 255, 128), argb(128, 200, 50, 255),
    argb(0, 10, 20, 30),     argb(86, 255, 0, 64),   argb(255, 127, 128, 255),
    argb(1, 255, 255, 255),  argb(254, 3, 250, 77),  argb(255, 255, 255, 255),
};
// It has as many entries as kTargets, since the tests index both with the one count n.
const std::vector<uint32_t> kSources = {
    argb(255, 100, 200, 50), argb(128, 255, 0, 127), argb(0, 255, 255, 255),
    argb(64, 0, 128, 255),   argb(255, 0, 0, 0),     argb(200, 129, 126, 3),
    argb(1, 255, 255, 255),  argb(255, 255, 255, 255), argb(99, 64, 192, 128),
};

// Every test first builds the image tables that the blends read and that the table test checks
// directly.
class BlendTest : public ::testing::Test {
 protected:
  void SetUp() override { initImageTables(); }
};

TEST_F(BlendTest, EveryTableModeFollowsItsFormulaAtEveryOpacity) {
  int n = static_cast<int>(kTargets.size());
  // Modes 0 and 1 are left to their own test. The opacities cover no scaling (-1, 256), 255
  // falling to 254, a half, and the smallest non-zero step.
  for (int mode = 2; mode < kBlendModeCount; ++mode)
    for (int opacity : {-1, 256, 255, 128, 1}) {
      // Every target pixel meets every source pixel: a 9 x 9 target against a 9-wide
      // source placed on each row.
      std::vector<uint32_t> target, source = kSources, expected;
      // Row r, column c holds target (r + c) % n and meets source c, so across the n rows every
      // target pixel meets every source pixel exactly once.
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          target.push_back(kTargets[(r + c) % n]);
          expected.push_back(expectTableMode(mode, kTargets[(r + c) % n], kSources[c], opacity));
        }
      ImagePtr t = makeImage(n, n, target);
      ImagePtr s = makeImage(n, 1, source);
      // blendImage takes the target by address of its pointer because it can replace the image, as
      // the growth test shows.
      Image* tp = t.get();
      // The source row is placed on row r at x 0; the final 0, unlike the 1 in the growth test,
      // keeps the target's size.
      for (int r = 0; r < n; ++r) ASSERT_EQ(blendImage(&tp, s.get(), mode, 0, r, opacity, 0), 1);
      EXPECT_EQ(pixelsOf(t.get()), expected) << "mode " << mode << " opacity " << opacity;
    }
}

// Mode 1 follows the /255 rule, the portable vector form the /256 rule, and mode 0 copies without
// mixing.
TEST_F(BlendTest, AlphaAndCopyModesFollowTheirRules) {
  int n = static_cast<int>(kTargets.size());
  for (int opacity : {-1, 255, 128, 3})
    for (int r = 0; r < n; ++r) {
      // Three identical rows of one target colour, one for each of the plain blend, the copy and
      // the portable vector form.
      ImagePtr t = makeImage(n, 1, std::vector<uint32_t>(n, kTargets[r]));
      ImagePtr c = makeImage(n, 1, std::vector<uint32_t>(n, kTargets[r]));
      ImagePtr m = makeImage(n, 1, std::vector<uint32_t>(n, kTargets[r]));
      ImagePtr s = makeImage(n, 1, kSources);
      Image* tp = t.get();
      Image* cp = c.get();
      ASSERT_EQ(blendImage(&tp, s.get(), 1, 0, 0, opacity, 0), 1);
      ASSERT_EQ(blendImage(&cp, s.get(), 0, 0, 0, opacity, 0), 1);
      ASSERT_EQ(blendAlphaMmxPortable(m.get(), s.get(), 0, 0, opacity), 1);
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(t->pixels[i], expectAlpha(kTargets[r], kSources[i], opacity, false));
        EXPECT_EQ(m->pixels[i], expectAlpha(kTargets[r], kSources[i], opacity, true));
        // Copy keeps the source colour and only scales its alpha, so even a transparent source
        // pixel overwrites the target.
        uint32_t copied = opacity == -1 ? kSources[i]
                                        : (kSources[i] & 0xFFFFFF) |
                                              ((kSources[i] >> 24) * opacity >> 8) << 24;
        EXPECT_EQ(c->pixels[i], copied);
      }
    }
}

TEST_F(BlendTest, WorkedExamples) {
  struct Case {
    int mode, opacity;
    uint32_t target, source, expected;
  } cases[] = {
      // Multiply 100 @128 over 200 @128: o 63, t 64, B 78, reciprocal 343.
      {4, -1, argb(128, 200, 200, 200), argb(128, 100, 100, 100), argb(191, 125, 125, 125)},
      // 255 is not full opacity: an opaque pixel on a transparent one gets 254.
      {2, 255, 0, argb(255, 9, 9, 9), argb(254, 9, 9, 9)},
      {2, 256, 0, argb(255, 9, 9, 9), argb(255, 9, 9, 9)},
      {2, -1, 0, argb(255, 9, 9, 9), argb(255, 9, 9, 9)},
      // Multiply by 255, screen with 0 and divide by 0 keep the target.
      {4, -1, argb(255, 77, 1, 254), argb(255, 255, 255, 255), argb(255, 77, 1, 254)},
      {6, -1, argb(255, 77, 1, 254), argb(255, 0, 0, 0), argb(255, 77, 1, 254)},
      {5, -1, argb(255, 77, 1, 254), argb(255, 0, 0, 0), argb(255, 77, 1, 254)},
      // Alpha 128 white over opaque black: 128 with the plain blend.
      {1, -1, argb(255, 0, 0, 0), argb(128, 255, 255, 255), argb(255, 128, 128, 128)},
      // Mode 0 copies a fully transparent source pixel too.
      {0, -1, argb(255, 1, 2, 3), argb(0, 4, 5, 6), argb(0, 4, 5, 6)},
      // Opacity 0 changes nothing.
      {1, 0, argb(255, 1, 2, 3), argb(255, 4, 5, 6), argb(255, 1, 2, 3)},
  };
  // Each case is a single pixel blended onto a single pixel at the origin.
  for (const Case& c : cases) {
    ImagePtr t = filled(1, 1, c.target), s = filled(1, 1, c.source);
    Image* tp = t.get();
    EXPECT_EQ(blendImage(&tp, s.get(), c.mode, 0, 0, c.opacity, 0), 1);
    EXPECT_EQ(t->pixels[0], c.expected) << "mode " << c.mode;
  }
  // The vector blend divides by 256 over an opaque target (127), and agrees with the
  // plain one where the alpha tables decide (target alpha 86, source 64: A 128, w 128).
  ImagePtr t = filled(1, 1, argb(255, 0, 0, 0)), s = filled(1, 1, argb(128, 255, 255, 255));
  // The vector form truncates 255 * 128 / 256 to 127 where the plain blend above gave 128.
  blendAlphaMmx(t.get(), s.get(), 0, 0, -1);
  EXPECT_EQ(t->pixels[0], argb(255, 127, 127, 127));
  ImagePtr a = filled(1, 1, argb(86, 0, 0, 0)), b = filled(1, 1, argb(86, 0, 0, 0));
  ImagePtr src = filled(1, 1, argb(64, 255, 255, 255));
  // With a partly transparent target both forms go through the weight w 128 and agree on floor(255
  // * 128 / 256) = 127 and alpha 128.
  blendAlpha(a.get(), src.get(), 0, 0, -1);
  blendAlphaMmx(b.get(), src.get(), 0, 0, -1);
  EXPECT_EQ(a->pixels[0], argb(128, 127, 127, 127));
  EXPECT_EQ(b->pixels[0], a->pixels[0]);
}

TEST_F(BlendTest, AddModesTwoAndElevenAgreeAndHardMixIsBinary) {
  // Both mode numbers point at the same function in g_blendOps.
  EXPECT_EQ(g_blendOps[2], g_blendOps[11]);
  // A fixed seed keeps the random pixels the same on each run.
  std::mt19937 rng(7);
  std::vector<uint32_t> t(64), s(64);
  // Both images are made opaque so each result is the blended value itself, with no mixing that
  // could leave a hard-mix channel between 0 and 255.
  for (auto& v : t) v = rng() | 0xFF000000u;
  for (auto& v : s) v = rng() | 0xFF000000u;
  ImagePtr target = makeImage(8, 8, t), source = makeImage(8, 8, s);
  Image* tp = target.get();
  blendImage(&tp, source.get(), 21, 0, 0, -1, 0);
  for (uint32_t p : pixelsOf(target.get()))
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(ch(p, n) == 0 || ch(p, n) == 255);
}

// A 3 x 3 source on a 4 x 4 target: offsets 4 and -3 miss it entirely, 3 overlaps one column,
// -2,-2 overlaps only the corner pixel, and 2,3 overlaps two pixels of the last row.
TEST_F(BlendTest, PlacementClipsAndRefusesNoOverlap) {
  struct Case {
    int x, y;
    bool ok;
  } cases[] = {{4, 0, false}, {-3, 0, false}, {0, 4, false}, {0, -3, false},
               {3, 0, true},  {-2, -2, true}, {2, 3, true}};
  for (const Case& c : cases) {
    ImagePtr t = filled(4, 4, argb(255, 0, 0, 0));
    ImagePtr s = filled(3, 3, argb(255, 255, 255, 255));
    std::vector<uint32_t> expected = pixelsOf(t.get());
    // The expected change is the source rectangle clipped to the target.
    if (c.ok)
      for (int y = std::max(c.y, 0); y < std::min(c.y + 3, 4); ++y)
        for (int x = std::max(c.x, 0); x < std::min(c.x + 3, 4); ++x)
          expected[y * 4 + x] = argb(255, 255, 255, 255);
    // Refusals print a message, so standard output is captured to check it.
    testing::internal::CaptureStdout();
    Image* tp = t.get();
    EXPECT_EQ(blendImage(&tp, s.get(), 1, c.x, c.y, -1, 0), c.ok ? 1 : 0);
    std::string out = testing::internal::GetCapturedStdout();
    // A refusal prints "-BLD: " followed by kImageBadCoordinates; a placement that overlaps prints
    // nothing.
    EXPECT_EQ(out, c.ok ? "" : std::string("-BLD: ") + kImageBadCoordinates);
    // A refused placement leaves every target pixel as it was.
    EXPECT_EQ(pixelsOf(t.get()), expected) << c.x << "," << c.y;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(copyImageRect(nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-CMP: ") + kImageNotLoaded);
  Image* none = nullptr;
  // Null images make blendImage return 0 even with a mode number outside the table.
  EXPECT_EQ(blendImage(&none, nullptr, 99, 0, 0, -1, 0), 0);
}

TEST_F(BlendTest, GrowthMakesACanvasHoldingBoth) {
  Image* target = createImage(100, 50, 24);
  for (int i = 0; i < target->pixelCount; ++i) target->pixels[i] = argb(255, 1, 1, 1);
  // The name, left and mode are set here so the test can see that the grown image does not keep
  // them.
  strcpy(target->name, "base");
  target->left = 5;
  target->mode = 4;
  ImagePtr source = filled(20, 20, argb(255, 9, 9, 9));
  // Placing at x -10 with the final 1 grows the canvas 10 columns to the left: 110 wide, while the
  // height stays 50 since the 20 rows fit.
  ASSERT_EQ(blendImage(&target, source.get(), 1, -10, 0, -1, 1), 1);
  EXPECT_EQ(target->width, 110);
  EXPECT_EQ(target->height, 50);
  EXPECT_EQ(target->bits, 24);
  EXPECT_STREQ(target->name, "");
  EXPECT_EQ(target->left, 0);
  EXPECT_EQ(target->mode, 0);
  // Source columns 0 to 19 cover new columns 0 to 19, so the old target, which now starts at
  // column 10, is overwritten there and first shows at column 20.
  EXPECT_EQ(target->pixels[0], argb(255, 9, 9, 9));
  EXPECT_EQ(target->pixels[19], argb(255, 9, 9, 9));
  EXPECT_EQ(target->pixels[20], argb(255, 1, 1, 1));
  // Rows below the source keep the new canvas value 0 in the ten columns the growth added.
  EXPECT_EQ(target->pixels[25 * 110 + 5], 0u);  // below the source, left of the old target
  EXPECT_EQ(target->pixels[25 * 110 + 10], argb(255, 1, 1, 1));
  // target now names whatever image blendImage left there, so that is the one freed.
  freeImage(&target);
}

// p is the first frame, q the second, and f its weight in 256ths from 0 to 256.
uint32_t expectFade(uint32_t p, uint32_t q, int f) {
  uint32_t pa = p >> 24, qa = q >> 24;
  // Identical pixels come back unchanged whatever the weight.
  if (p == q) return p;
  // Fading to a transparent pixel keeps p's colour and scales its alpha by (256 - f) / 256; two
  // transparent pixels give 0, colours dropped.
  if (qa == 0) return pa == 0 ? 0 : (p & 0xFFFFFF) | (pa * (256 - f) >> 8) << 24;
  if (pa == 0) return (q & 0xFFFFFF) | (qa * f >> 8) << 24;
  int w;
  uint32_t a;
  // When both alphas are 254 or 255 the result is taken as opaque and the weight is qa * f / 256,
  // e.g. 255 * 128 >> 8 = 127.
  if (pa >= 254 && qa >= 254) {
    w = static_cast<int>(qa * f >> 8);
    a = 255;
  } else {
    // Otherwise both alphas are scaled and combined as q over p. Example pa = qa = 128, f 128: qq
    // = pp = 64, a = 64 + 191 * 64 / 255 = 111, w = 256 * 64 / 111 + 0.5, which rounds to 148.
    uint32_t qq = qa * f >> 8, pp = pa * (256 - f) >> 8;
    a = qq + (255 - qq) * pp / 255;
    // The check keeps a zero alpha from being divided by.
    w = a ? static_cast<int>(256.0 * qq / a + 0.5) : 0;
  }
  uint32_t out = a << 24;
  for (int n = 0; n < 3; ++n) {
    int pc = ch(p, n), qc = ch(q, n);
    out |= static_cast<uint32_t>(pc + static_cast<int>(std::floor((qc - pc) * w / 256.0))) << (8 * n);
  }
  return out;
}

TEST_F(BlendTest, CrossFadeFollowsItsCases) {
  std::vector<uint32_t> first, second;
  // Every target and source pixel pair becomes one column of a single row, 81 pixels.
  for (uint32_t p : kTargets)
    for (uint32_t q : kSources) {
      first.push_back(p);
      second.push_back(q);
    }
  first.push_back(argb(0, 5, 5, 5));
  second.push_back(argb(0, 6, 6, 6));  // transparent in both: 0
  // The weights include both ends, 0 and 256, and the 255 just short of the second frame.
  for (int f : {0, 1, 100, 128, 255, 256}) {
    ImagePtr out = filled(static_cast<int>(first.size()), 1, 0);
    // crossFadeImages reads the two raw pixel arrays and writes the output image, taking its size
    // from that image.
    ASSERT_EQ(crossFadeImages(out.get(), first.data(), second.data(), f), 1);
    for (size_t i = 0; i < first.size(); ++i)
      EXPECT_EQ(out->pixels[i], expectFade(first[i], second[i], f)) << i << " f " << f;
  }
  ImagePtr out = filled(2, 1, 0);
  uint32_t p[2] = {argb(0, 1, 2, 3), argb(77, 1, 2, 3)}, q[2] = {argb(200, 9, 8, 7), 0};
  // At f 256 a transparent first frame gives the second frame exactly: 200 * 256 >> 8 = 200.
  crossFadeImages(out.get(), p, q, 256);
  EXPECT_EQ(out->pixels[0], q[0]);
  // At f 0 fading toward a transparent 0 keeps the first frame exactly: 77 * 256 >> 8 = 77.
  crossFadeImages(out.get(), p, q, 0);
  EXPECT_EQ(out->pixels[1], p[1]);
  testing::internal::CaptureStdout();
  // A null frame makes it return 0 and print "-BLD: " followed by kImageNotLoaded.
  EXPECT_EQ(crossFadeImages(out.get(), nullptr, q, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("-BLD: ") + kImageNotLoaded);
}

// Random pixels biased toward the alphas with short paths (0, 254, 255).
std::vector<uint32_t> randomPixels(std::mt19937& rng, size_t n) {
  std::vector<uint32_t> v(n);
  // 255 appears twice, so it is drawn twice as often as the other listed alphas.
  const uint32_t alphas[] = {0, 255, 255, 254, 128, 1};
  for (auto& p : v) {
    // Two times in three the alpha comes from the list, otherwise it is any byte.
    uint32_t a = rng() % 3 ? alphas[rng() % 6] : rng() & 0xFF;
    p = (rng() & 0xFFFFFF) | a << 24;
  }
  return v;
}

TEST_F(BlendTest, VectorFormsMatchThePortableOnesBitForBit) {
  std::mt19937 rng(1234);
  // The AVX2 forms run only where the processor reports AVX2; the SSE2 forms run every time.
  bool avx2 = __builtin_cpu_supports("avx2");
  auto setAlpha = [](uint32_t& p, uint32_t a) { p = (p & 0xFFFFFF) | a << 24; };
  // The widths sit below, on and above multiples of four and eight pixels, the number of 32-bit
  // pixels in a 128-bit and a 256-bit register.
  for (int w : {1, 3, 4, 7, 8, 9, 17, 33, 75, 150}) {
    int h = 5;
    std::vector<uint32_t> target = randomPixels(rng, w * h), source = randomPixels(rng, w * h);
    // Runs of transparent and of opaque pixels, 8 long or longer than four vectors, take
    // the vector short cuts; the wide cases have opaque targets (the stage) and runs
    // where both frames of the cross-fade are opaque.
    int run = w >= 75 ? 40 : 8;
    // Runs cycle transparent, opaque, then left random: (i / run) % 3 gives 0, 1 or 2.
    if (w >= 16)
      for (int i = 0; i < w * h; ++i)
        if ((i / run) % 3 != 2) setAlpha(source[i], (i / run) % 3 ? 0xFF : 0);
    // Three of every four 50-pixel runs of the target are made opaque.
    if (w >= 75)
      for (int i = 0; i < w * h; ++i)
        if ((i / 50) % 4 != 3) setAlpha(target[i], 0xFF);
    for (int opacity : {-1, 255, 100, 0}) {
      ImagePtr s = makeImage(w, h, source);
      // The reference and each vector form start from their own copy of the same target.
      ImagePtr ref = makeImage(w, h, target), a = makeImage(w, h, target), b = makeImage(w, h, target);
      blendAlphaMmxPortable(ref.get(), s.get(), 0, 0, opacity);
      blendAlphaMmxSse2(a.get(), s.get(), 0, 0, opacity);
      EXPECT_EQ(pixelsOf(a.get()), pixelsOf(ref.get())) << "sse2 w " << w;
      if (avx2) {
        blendAlphaMmxAvx2(b.get(), s.get(), 0, 0, opacity);
        EXPECT_EQ(pixelsOf(b.get()), pixelsOf(ref.get())) << "avx2 w " << w;
      }
    }
    for (int f : {0, 1, 77, 128, 255, 256}) {
      ImagePtr ref = filled(w, h, 0), a = filled(w, h, 0), b = filled(w, h, 0);
      // target serves as the first frame and source as the second, each w * h pixels long like the
      // output.
      crossFadeImages(ref.get(), target.data(), source.data(), f);
      crossFadeImagesSse2(a.get(), target.data(), source.data(), f);
      EXPECT_EQ(pixelsOf(a.get()), pixelsOf(ref.get())) << "sse2 fade w " << w;
      if (avx2) {
        crossFadeImagesAvx2(b.get(), target.data(), source.data(), f);
        EXPECT_EQ(pixelsOf(b.get()), pixelsOf(ref.get())) << "avx2 fade w " << w;
      }
    }
  }
}

// A source of per-pixel mixed alphas over an opaque target (a sprite's soft parts over the
// stage), placed so that its rows start at every alignment and end in every kind of tail:
// the vector forms give the portable result, also where one target pixel is not opaque.
TEST_F(BlendTest, VectorFormsMatchOverOpaqueTargetsAtEveryAlignmentAndTail) {
  struct Case {
    int width, x;
    bool holed;  // one target pixel per row partly transparent
  };
  // Widths fall on either side of multiples of 8 and 32 and the offsets run 0 to 7; holed is false
  // unless given.
  const Case cases[] = {{1, 0}, {7, 1}, {8, 0}, {9, 3}, {31, 5}, {32, 0}, {33, 7}, {63, 2},
                        {64, 1}, {65, 0}, {100, 6}, {257, 3}, {64, 0, true}, {100, 1, true}};
  bool avx2 = __builtin_cpu_supports("avx2");
  std::mt19937 rng(42);
  const uint32_t alphas[] = {0, 1, 127, 128, 254, 255};
  for (const Case& c : cases) {
    // Nine spare columns let every offset up to 7 keep the whole source inside the target.
    const int h = 3, tw = c.width + 9;
    std::vector<uint32_t> target(size_t(tw) * h), source(size_t(c.width) * h);
    for (uint32_t& p : target) p = rng() | 0xFF000000u;
    // Half the source alphas come from the list of edge values, the rest are any byte.
    for (uint32_t& p : source) p = (rng() & 0xFFFFFF) | (rng() % 2 ? alphas[rng() % 6] : rng() & 0xFF) << 24;
    if (c.holed)
      for (int y = 0; y < h; ++y) target[size_t(y) * tw + c.x + c.width / 2] &= 0x80FFFFFFu;
    ImagePtr s = makeImage(c.width, h, source);
    for (int opacity : {-1, 255, 100}) {
      ImagePtr ref = makeImage(tw, h, target), a = makeImage(tw, h, target), b = makeImage(tw, h, target);
      // The source is placed at column c.x of the first row, so rows start misaligned by that
      // offset.
      blendAlphaMmxPortable(ref.get(), s.get(), c.x, 0, opacity);
      blendAlphaMmxSse2(a.get(), s.get(), c.x, 0, opacity);
      EXPECT_EQ(pixelsOf(a.get()), pixelsOf(ref.get())) << "sse2 width " << c.width << " x " << c.x;
      if (avx2) {
        blendAlphaMmxAvx2(b.get(), s.get(), c.x, 0, opacity);
        EXPECT_EQ(pixelsOf(b.get()), pixelsOf(ref.get())) << "avx2 width " << c.width << " x " << c.x;
      }
    }
  }
}

// Over opaque targets (the stage) and opaque cross-fade pairs the vector forms take their
// multiply-add path on whole vectors: every source alpha (the columns) against every
// target channel value (the rows), with source channels at the ends and the middle of
// their range, and every fade weight, must still give the portable result.
TEST_F(BlendTest, VectorFormsMixEveryAlphaAndChannelValueExactly) {
  bool avx2 = __builtin_cpu_supports("avx2");
  // One 256 x 256 image: the row gives the target channel values, the column the source alpha.
  std::vector<uint32_t> target(256 * 256), source(256 * 256);
  // Each pass fixes the source colour channels at sc, 255 - sc and a value that moves with the
  // column.
  for (uint32_t sc : {0u, 1u, 127u, 128u, 254u, 255u}) {
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x) {
        // XOR with a constant maps 0 to 255 one to one, so the third channel also takes every
        // value, in a different order.
        target[y * 256 + x] = argb(255, y, 255 - y, y ^ 0x5A);
        // The source alpha is the column, so every alpha 0 to 255 meets every target row.
        source[y * 256 + x] = argb(x, sc, 255 - sc, (sc + x) & 0xFF);
      }
    for (int opacity : {-1, 200, 1}) {
      ImagePtr s = makeImage(256, 256, source);
      ImagePtr ref = makeImage(256, 256, target), a = makeImage(256, 256, target), b = makeImage(256, 256, target);
      blendAlphaMmxPortable(ref.get(), s.get(), 0, 0, opacity);
      blendAlphaMmxSse2(a.get(), s.get(), 0, 0, opacity);
      EXPECT_EQ(pixelsOf(a.get()), pixelsOf(ref.get())) << "sse2 source " << sc << " opacity " << opacity;
      if (avx2) {
        blendAlphaMmxAvx2(b.get(), s.get(), 0, 0, opacity);
        EXPECT_EQ(pixelsOf(b.get()), pixelsOf(ref.get())) << "avx2 source " << sc << " opacity " << opacity;
      }
    }
    // Opaque sources make every pair opaque in both frames, which sends the fade through its
    // both-opaque case.
    for (uint32_t& p : source) p |= 0xFF000000u;
    // The weight goes 0, 15, up to 255, then steps by one to 256 and stops.
    for (int f = 0; f <= 256; f += f == 255 ? 1 : 15) {
      ImagePtr ref = filled(256, 256, 0), a = filled(256, 256, 0), b = filled(256, 256, 0);
      crossFadeImages(ref.get(), target.data(), source.data(), f);
      crossFadeImagesSse2(a.get(), target.data(), source.data(), f);
      EXPECT_EQ(pixelsOf(a.get()), pixelsOf(ref.get())) << "sse2 fade " << f;
      if (avx2) {
        crossFadeImagesAvx2(b.get(), target.data(), source.data(), f);
        EXPECT_EQ(pixelsOf(b.get()), pixelsOf(ref.get())) << "avx2 fade " << f;
      }
    }
  }
}

TEST_F(BlendTest, CpuSelectionInstallsTheVariants) {
  // Flags 0 install the portable kernels.
  selectImageKernels(0);
  EXPECT_EQ(g_alphaBlendImage, &blendAlpha);
  EXPECT_EQ(g_crossFadeImages, &crossFadeImages);
  // MMX with SSE installs the vector alpha blend and the SSE bilinear resize.
  selectImageKernels(kCpuMmx | kCpuSse);
  EXPECT_EQ(g_alphaBlendImage, &blendAlphaMmx);
  EXPECT_EQ(g_bilinearResizeKernel, &resizeBilinearSse);
  selectImageKernels(kCpuMmx | kCpuSse | kCpuSse2 | kCpuAvx2);
  EXPECT_EQ(g_alphaBlendImage, &blendAlphaMmxAvx2);
  EXPECT_EQ(g_crossFadeImages, &crossFadeImagesAvx2);
  // Mode 1 in g_blendOps stays on the plain blend whatever the flags.
  EXPECT_EQ(g_blendOps[1], &blendAlpha);
  // Putting the portable kernels back keeps this test's choice from reaching later tests.
  selectImageKernels(0);
}

TEST_F(BlendTest, TablesHoldTheirFormulas) {
  // Alpha 0 has no reciprocal, so its entry is 0.
  EXPECT_EQ(g_alphaReciprocal[0], 0);
  // The same 343 as round(65535 / 191) in the worked multiply example.
  EXPECT_EQ(g_alphaReciprocal[191], 343);
  // Result alpha 128 and source alpha 64 give weight 128, as in the partly transparent worked
  // example.
  EXPECT_EQ(g_alphaWeight256[128 * 256 + 64], 128);
  EXPECT_EQ(g_alphaWeight255[0], 0);
  // With alpha 128 as the row, 200 is more than the alpha and clamps to 255, while 255 * 50 / 128
  // truncates to 99.
  EXPECT_EQ(g_alphaDivideTable[128 * 256 + 200], 255);
  EXPECT_EQ(g_alphaDivideTable[128 * 256 + 50], 99);
  // 7 * 200 + 6 = 1406 divided by 7 truncates to 200; the row for 4 holds no table.
  EXPECT_EQ(g_divideByN[7][7 * 200 + 6], 200);
  EXPECT_EQ(g_divideByN[4], nullptr);
  // Mode 7 takes the larger value, here 34 of 12 and 34.
  EXPECT_EQ(g_blendTables[7][12 * 256 + 34], 34);
  for (int n : {0, 500, 1023}) EXPECT_EQ(g_ruleAlphaTable[0][n], 255);
  EXPECT_EQ(g_ruleAlphaTable[1][256], 255);
  // 255 * 300 - 65025 = 11475, and 11475 / 100 truncates to 114.
  EXPECT_EQ(g_ruleAlphaTable[100][300], (255 * 300 - 65025) / 100);
  EXPECT_EQ(g_ruleAlphaTable4[0][5], 0x0F);
  EXPECT_EQ(g_ruleAlphaTable4[2][20], 15 * 16);
  EXPECT_EQ(g_ruleAlphaTable4[30][16], 0);
}

}  // namespace
