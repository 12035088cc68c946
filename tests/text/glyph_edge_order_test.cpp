// The anti-aliased rasterisers against a plain model of their composition: every covered
// source pixel, in source order, adds its coverage at each offset of the edge shape, then
// the body is blended on top. The rasterisers compute the edge pass another way round; the
// pixels must come out identical, on random coverage fixtures (full, partial and empty
// pixels, targets already holding pixels (an edge recolours opaque ones too), glyphs
// crossing the target's edges) and on real glyphs of IPA Gothic) and with every width of
// vector kernels the processor runs. The body blend of 32-bit pixels is also checked alone
// for every coverage over every alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "text/glyph_compose.h"
#include "text/glyph_lanes.h"
#include "text/text_fixture.h"
#include "text/text_object.h"

namespace {

struct Offset {
  int dx, dy;
};
struct Shape {
  int count;
  Offset at[24];
};
const Shape kShapes[6] = {
    {0, {}},
    {3, {{2, 1}, {1, 2}, {2, 2}}},
    {8, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
    {10, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {2, 0}, {-1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
    {16, {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
          {-2, -1}, {-2, 0}, {-2, 1}, {2, -1}, {2, 0}, {2, 1}}},
    {18, {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {3, -1},
          {3, 0}, {3, 1}, {3, 2}, {-1, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}},
};

// The model, for 32-bit (max 255, shift 24) and 16-bit (max 15, shift 12) pixels.
template <typename Pixel>
struct Model {
  static constexpr bool kSmall = sizeof(Pixel) == 2;
  static constexpr int kMax = kSmall ? 15 : 255, kShift = kSmall ? 12 : 24, kBits = kSmall ? 4 : 8;
  static int over(int old, int a) { return kSmall ? CString::overTable16[old][a] : CString::overTable[old][a]; }
  static uint32_t mix(uint32_t e, uint32_t b, int w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 3 * kBits; shift += kBits) {
      const int ec = int((e >> shift) & kMax), bc = int((b >> shift) & kMax);
      out |= uint32_t(ec + (((bc - ec) * w) >> kBits)) << shift;
    }
    return out;
  }

  static int draw(CString& t, uint8_t* bits, int pitch, const GlyphImage& g, int x, int y, bool keepInside) {
    const FT_Bitmap& bm = *g.bitmap;
    const int w = int(bm.width);
    int left = x + t.outline + g.left, top = y + t.baseline - g.top + t.outline;
    if (keepInside) left = t.outline + std::max(0, x + g.left), top = std::max(top, t.outline);
    const int rows = std::min(top + int(bm.rows), y + t.fontSize + t.shadow + t.outline + 2) - top;
    const int advance = g.left + w + 2 * t.outline;
    if (w <= 0 || rows <= 0) return advance;
    const int tw = t.targetWidth, th = t.targetHeight;
    auto pixel = [&](int px, int py) -> Pixel& { return reinterpret_cast<Pixel*>(bits + long(py) * pitch)[px]; };
    auto cov = [&](int c, int r) { return bm.buffer[long(r) * bm.pitch + c] >> (kSmall ? 4 : 0); };
    const uint32_t edge = kSmall ? uint32_t(t.c3_16) : uint32_t(t.color3) & 0xFFFFFF;
    const uint32_t body = kSmall ? uint32_t(t.c1_16) : uint32_t(t.color1) & 0xFFFFFF;
    const Shape& shape = kShapes[t.outline * 2 + t.shadow];
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < w; ++c) {
        const int a = cov(c, r);
        if (a == 0) continue;
        for (int k = 0; k < shape.count; ++k) {
          const int qx = left + c + shape.at[k].dx, qy = top + r + shape.at[k].dy;
          if (qx < 0 || qx >= tw || qy < 0 || qy >= th) continue;
          Pixel& q = pixel(qx, qy);
          const int old = int(q >> kShift);
          q = Pixel((uint32_t(a == kMax ? kMax : over(old, a)) << kShift) | edge);
        }
      }
    for (int r = 0; r < rows; ++r) {
      const int py = top + r;
      if (py < 0 || py >= th) continue;
      const uint32_t b = t.gradient && t.color1 != t.color2 ? uint32_t(t.ramp[std::clamp(py - y, 0, 255)]) : body;
      for (int c = 0; c < w; ++c) {
        const int px = left + c, a = cov(c, r);
        if (px < 0 || px >= tw || a == 0) continue;
        Pixel& p = pixel(px, py);
        const int a0 = int(p >> kShift);
        if (shape.count == 0 || a == kMax || a0 == 0) {
          p = Pixel((uint32_t(a) << kShift) | b);
        } else if (a0 == kMax) {
          p = Pixel((uint32_t(kMax) << kShift) | mix(edge, b, a));
        } else {
          const int A = over(a0, a);
          const int share = kSmall ? CString::divTable16[a][A] : std::min(CString::divTable[a][A], 255);
          p = Pixel((uint32_t(A) << kShift) | mix(edge, b, share));
        }
      }
    }
    return advance;
  }
};

const int kStyles[] = {kStyleShadow,
                       kStyleOutline,
                       kStyleOutline | kStyleShadow,
                       kStyleOutline | kStyleWideOutline,
                       kStyleOutline | kStyleWideOutline | kStyleShadow,
                       kStyleOutline | kStyleShadow | kStyleGradient,
                       0};

// Composes g at (x, y) over `before` with the rasteriser and with the model; both results.
template <typename Pixel>
std::pair<std::vector<Pixel>, std::vector<Pixel>> composeBoth(CString& t, const GlyphImage& g, int x, int y,
                                                              const std::vector<Pixel>& before, int side) {
  constexpr bool small = sizeof(Pixel) == 2;
  std::vector<Pixel> got = before, want = before;
  const int pitch = side * int(sizeof(Pixel));
  const int advance = small ? composeGlyphAA16(t, reinterpret_cast<uint8_t*>(got.data()), pitch, g, x, y)
                            : composeGlyphAA32(t, reinterpret_cast<uint8_t*>(got.data()), pitch, g, x, y);
  EXPECT_EQ(advance, Model<Pixel>::draw(t, reinterpret_cast<uint8_t*>(want.data()), pitch, g, x, y, !small));
  return {got, want};
}

// The kernel widths the processor runs; the widest is left in use afterwards.
std::vector<int> laneWidths() {
  std::vector<int> widths;
  for (const int width : {8, 16, 32})
    if (useGlyphLanes(width)) widths.push_back(width);
  return widths;
}

// Whether g composed at (0, 0) over an empty side x side target comes out as the model's.
template <typename Pixel>
bool composesAlike(CString& t, const GlyphImage& g, int side) {
  const auto [got, want] = composeBoth<Pixel>(t, g, 0, 0, std::vector<Pixel>(size_t(side * side)), side);
  return got == want;
}

template <typename Pixel>
void randomFixtures(int sixteen, int rounds) {
  constexpr int kSide = 80;
  std::mt19937 random(1234 + sixteen);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // One object per style; the font size changes from round to round.
  std::vector<std::unique_ptr<CString>> objects;
  for (const int style : kStyles) {
    objects.push_back(std::make_unique<CString>());
    objects.back()->Create("", 20, style | kStyleAntiAlias, 0, sixteen);
  }
  int mismatches = 0;
  for (int round = 0; round < rounds && mismatches < 3; ++round) {
    CString& t = *objects[size_t(round) % objects.size()];
    const int style = kStyles[size_t(round) % objects.size()];
    t.fontSize = pick(4, 40);
    t.SetColor(0x20A0F0, pick(0, 1) ? 0x20A0F0 : 0xF04010, 0x3050C0);
    t.baseline = pick(0, 12);
    t.targetWidth = t.targetHeight = kSide;
    // Coverage: empty, full and partial pixels in random shares.
    const int w = pick(1, 70), h = pick(1, 40), empty = pick(0, 80), full = pick(0, 60);
    std::vector<uint8_t> bytes(size_t(w * h));
    for (uint8_t& b : bytes) {
      const int roll = pick(0, 99);
      b = uint8_t(roll < empty ? 0 : roll < empty + full ? 255 : pick(1, 254));
    }
    FT_Bitmap bitmap{};
    bitmap.width = unsigned(w), bitmap.rows = unsigned(h), bitmap.pitch = w, bitmap.buffer = bytes.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    const GlyphImage g{&bitmap, pick(-3, 3), pick(0, 14)};
    // Targets: cleared, or holding earlier pixels (opaque, clear and partly covered).
    std::vector<Pixel> before(kSide * kSide);
    if (round % 3 != 0)
      for (Pixel& p : before) {
        const int roll = pick(0, 2);
        const uint32_t alpha = roll == 0 ? 0 : roll == 1 ? Model<Pixel>::kMax : uint32_t(pick(1, Model<Pixel>::kMax));
        p = Pixel((alpha << Model<Pixel>::kShift) | uint32_t(pick(0, 0xFFFFFF) & (sixteen ? 0xFFF : 0xFFFFFF)));
      }
    const int x = pick(-10, kSide - 4), y = pick(-10, kSide - 4);
    const auto [got, want] = composeBoth<Pixel>(t, g, x, y, before, kSide);
    if (got != want) {
      ADD_FAILURE() << "round " << round << " style " << style << " glyph " << w << "x" << h << " at " << x << ","
                    << y;
      ++mismatches;
    }
  }
}

TEST(GlyphEdgeOrder, RandomCoverageComposesAsTheSourceOrderModel) {
  // The widest kernels, which the processor runs, most; the narrower ones too.
  const std::vector<int> widths = laneWidths();
  for (const int width : widths) {
    SCOPED_TRACE(testing::Message() << "lanes " << width);
    ASSERT_TRUE(useGlyphLanes(width));
    const int rounds = width == widths.back() ? 2000 : 600;
    randomFixtures<uint32_t>(0, rounds);
    randomFixtures<uint16_t>(1, rounds);
  }
}

// Every coverage 0..255 over every alpha 0..255 of the pixel beneath, in runs of lengths that
// leave every kind of remainder after the whole blocks.
TEST(GlyphEdgeOrder, BodyBlendOfEveryCoverageOverEveryAlpha) {
  CString t;
  t.Create("", 20, kStyleAntiAlias | kStyleOutline, 0, 0);  // the blend tables
  const uint32_t body = 0x20A0F0, edge = 0xF04010;
  std::vector<uint8_t> cov(256);
  for (int a = 0; a < 256; ++a) cov[size_t(a)] = uint8_t(a);
  for (const int width : laneWidths()) {
    ASSERT_TRUE(useGlyphLanes(width));
    int mismatches = 0;
    for (int a0 = 0; a0 < 256 && mismatches < 3; ++a0) {
      std::vector<uint32_t> got(256), want(256);
      for (int c = 0; c < 256; ++c) got[size_t(c)] = (uint32_t(a0) << 24) | uint32_t(c * 0x10101 ^ 0x5A3C);
      want = got;
      for (int c = 0, run = 1; c < 256; c += run, run = run % 37 + 1)
        glyphLanes().body32(got.data() + c, cov.data() + c, std::min(run, 256 - c), body, edge);
      for (int a = 1; a < 256; ++a) {
        uint32_t& p = want[size_t(a)];
        if (a == 255 || a0 == 0) {
          p = (uint32_t(a) << 24) | body;
        } else if (a0 == 255) {
          p = 0xFF000000u | Model<uint32_t>::mix(edge, body, a);
        } else {
          const int A = CString::overTable[a0][a];
          p = (uint32_t(A) << 24) | Model<uint32_t>::mix(edge, body, CString::divTable[a][A]);
        }
      }
      for (int a = 0; a < 256; ++a)
        if (got[size_t(a)] != want[size_t(a)] && mismatches++ < 3)
          ADD_FAILURE() << "lanes " << width << " coverage " << a << " over alpha " << a0 << ": " << std::hex
                        << got[size_t(a)] << " not " << want[size_t(a)];
    }
  }
}

TEST(GlyphEdgeOrder, IpaGothicGlyphsComposeAsTheSourceOrderModel) {
  std::vector<int> codes;
  for (int k = 0; k < 30; ++k) codes.push_back(0x82A0 + k);
  for (int k = 0; k < 20; ++k) codes.push_back(0x88A0 + k);
  for (int k = 0; k < 20; ++k) codes.push_back('A' + k);
  CString t;
  for (const int size : {13, 26, 52})
    for (const int style : kStyles)
      for (int sixteen = 0; sixteen < 2; ++sixteen) {
        SCOPED_TRACE(testing::Message() << "size " << size << " style " << style << " 16-bit " << sixteen);
        ASSERT_EQ(t.Create(defaultFace(), size, style | kStyleAntiAlias | kStyleBold, 0, sixteen), 1);
        ASSERT_TRUE(t.ftFace);
        t.SetColor(0xFFFFFF, 0x808080, 0x000000);
        const int side = textureEdgeFor(size + 4);
        t.targetWidth = t.targetHeight = side;
        std::vector<uint32_t> scratch(size_t(side * side));
        for (const int code : codes) {
          // Renders the glyph into the face's slot; the slot's bitmap is composed both ways.
          t.DrawGlyphAA32(reinterpret_cast<uint8_t*>(scratch.data()), side * 4, code, 0, 0);
          const FT_GlyphSlot slot = t.ftFace->glyph;
          const GlyphImage g{&slot->bitmap, slot->bitmap_left, slot->bitmap_top};
          for (const int width : laneWidths()) {
            ASSERT_TRUE(useGlyphLanes(width));
            ASSERT_TRUE(sixteen ? composesAlike<uint16_t>(t, g, side) : composesAlike<uint32_t>(t, g, side))
                << "lanes " << width << " code " << std::hex << code;
          }
        }
      }
}

TEST(GlyphEdgeOrder, PartialEdgeOverAnOpaqueBodyTakesTheEdgeColour) {
  // One pixel of half coverage with an outline of 1: its eight neighbours get the edge, the
  // opaque body pixel of an earlier glyph among them too (alpha stays full).
  for (const int width : laneWidths()) {
    ASSERT_TRUE(useGlyphLanes(width));
    CString t;
    t.Create("", 20, kStyleOutline | kStyleAntiAlias, 0, 0);
    t.SetColor(0xFFFFFF, 0xFFFFFF, 0xFF0000);
    t.fontSize = 20, t.baseline = 0, t.targetWidth = t.targetHeight = 16;
    uint8_t half = 128;
    FT_Bitmap bitmap{};
    bitmap.width = bitmap.rows = 1, bitmap.pitch = 1, bitmap.buffer = &half, bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    std::vector<uint32_t> pixels(16 * 16);
    const int px = 5 + t.outline, py = 5 + t.outline;  // where the glyph pixel lands
    pixels[size_t((py + 1) * 16 + px + 1)] = 0xFFFFFFFFu;  // a white body pixel below right
    composeGlyphAA32(t, reinterpret_cast<uint8_t*>(pixels.data()), 16 * 4, GlyphImage{&bitmap, 0, 0}, 5, 5);
    EXPECT_EQ(pixels[size_t((py + 1) * 16 + px + 1)], 0xFFFF0000u) << "lanes " << width;
    EXPECT_EQ(pixels[size_t((py - 1) * 16 + px - 1)], 0x80FF0000u) << "lanes " << width;
  }
}

TEST(GlyphEdgeOrder, GlyphsOverlappingEarlierOnesComposeAsTheModel) {
  // A string's glyphs drawn close enough that each one's edge reaches the bodies before it.
  const int codes[] = {'W', 'W', 'M', 'M', 'm', 'm', '@', '@', '#', '#', 0x849F, 0x849F, 0x815C, 0x815C};
  CString t;
  for (const int width : laneWidths()) {
    ASSERT_TRUE(useGlyphLanes(width));
    ASSERT_EQ(t.Create(defaultFace(), 26, kStyleOutline | kStyleAntiAlias, 0, 0), 1);
    t.SetColor(0xFFFFFF, 0xFFFFFF, 0xFF0000);
    const int side = 512, height = textureEdgeFor(30);
    t.targetWidth = side, t.targetHeight = height;
    std::vector<uint32_t> got(size_t(side * height)), want(got.size());
    int x = 0;
    for (const int code : codes) {
      const int advance = t.DrawGlyphAA32(reinterpret_cast<uint8_t*>(got.data()), side * 4, code, x, 0);
      const FT_GlyphSlot slot = t.ftFace->glyph;
      const GlyphImage g{&slot->bitmap, slot->bitmap_left, slot->bitmap_top};
      Model<uint32_t>::draw(t, reinterpret_cast<uint8_t*>(want.data()), side * 4, g, x, 0, true);
      x += advance - 3;
    }
    int differing = 0;
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0) << "lanes " << width;
  }
}

}  // namespace
