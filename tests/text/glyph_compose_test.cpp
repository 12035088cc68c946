// Glyph composition on small fixtures: the edge shapes of every style in both pixel
// depths, coverage accumulation, the body blend over an edge, gradient rows, clipping at
// the target's edges, the blend tables and the code-to-Unicode mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "text/glyph_compose.h"
#include "text/text_object.h"

namespace {

using Cell = std::pair<int, int>;

// A glyph bitmap of w x h coverage bytes.
struct Fixture {
  // The bitmap points into bytes, so it is valid only while the fixture lives. Each pixel is one
  // coverage byte, and the pitch equals the width.
  std::vector<uint8_t> bytes;
  FT_Bitmap bitmap{};
  Fixture(int w, int h, std::initializer_list<std::pair<Cell, int>> covered) : bytes(size_t(w * h)) {
    // Cells are (x, y), stored row by row, so (2, 0) of a 3-wide fixture is byte 2.
    for (const auto& [at, a] : covered) bytes[size_t(at.second * w + at.first)] = uint8_t(a);
    bitmap.width = unsigned(w);
    bitmap.rows = unsigned(h);
    bitmap.pitch = w;
    bitmap.buffer = bytes.data();
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  }
};

constexpr int kSide = 24;

// An object of the given style that draws the fixture's (0, 0) at target pixel (10, 10).
CString& styled(int style, int sixteen) {
  // One object serves every call. Each call re-creates it with the new style, so a reference kept
  // from an earlier call sees the new style too.
  static CString t;
  t.Create("", 20, style, 0, sixteen);
  // The body is red and the edge blue, so tests tell body cells from edge cells by colour. Colours
  // 1 and 2 are equal, so a gradient would stay flat.
  t.SetColor(0xFF0000, 0xFF0000, 0x0000FF);
  t.baseline = 0;
  // The composers clip to this 24 x 24 size.
  t.targetWidth = t.targetHeight = kSide;
  return t;
}

using Compose = int (*)(CString&, uint8_t*, int, const GlyphImage&, int, int);

// Holds a 32-bit and a 16-bit buffer of the same side; bits and pitch hand out the one matching
// the depth under test.
struct Target {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kSide * kSide);
  std::vector<uint16_t> small = std::vector<uint16_t>(kSide * kSide);
  bool sixteen;
  explicit Target(bool s) : sixteen(s) {}
  uint8_t* bits() { return sixteen ? reinterpret_cast<uint8_t*>(small.data()) : reinterpret_cast<uint8_t*>(pixels.data()); }
  int pitch() const { return kSide * (sixteen ? 2 : 4); }
  // Widened to 32 bits (nibbles repeated).
  uint32_t at(int x, int y) const {
    if (!sixteen) return pixels[size_t(y * kSide + x)];
    const uint32_t p = small[size_t(y * kSide + x)];
    uint32_t out = 0;
    // Each 4-bit channel k becomes byte k times 0x11, so 0xF00F widens to 0xFF0000FF. This lets
    // the same 32-bit expectations hold for both depths.
    for (int k = 0; k < 4; ++k) out |= ((p >> (4 * k)) & 0xF) * 0x11u << (8 * k);
    return out;
  }
};

// Only pixels with some alpha count, so untouched zero pixels never match black.
std::set<Cell> cellsOf(const Target& t, uint32_t rgb) {
  std::set<Cell> cells;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (t.at(x, y) >> 24 && (t.at(x, y) & 0xFFFFFF) == rgb) cells.insert({x, y});
  return cells;
}

// Gives the cells of the square from lo to hi around (10, 10), leaving out the body pixel;
// square(0, 2) is the eight cells to the right and below.
std::set<Cell> square(int lo, int hi) {
  std::set<Cell> cells;
  for (int dy = lo; dy <= hi; ++dy)
    for (int dx = lo; dx <= hi; ++dx)
      if (dx != 0 || dy != 0) cells.insert({10 + dx, 10 + dy});
  return cells;
}

std::set<Cell> cells(std::initializer_list<Cell> offsets) {
  std::set<Cell> out;
  for (const Cell& c : offsets) out.insert({10 + c.first, 10 + c.second});
  return out;
}

TEST(GlyphCompose, EdgeShapesOfOneFullyCoveredPixel) {
  std::set<Cell> aaOutline2;
  // The 16 cells of the ring two pixels out. In anti-aliased mode the inner ring gets no edge.
  for (int d = -2; d <= 2; ++d) aaOutline2.insert({10 + d, 8}), aaOutline2.insert({10 + d, 12});
  for (int d = -1; d <= 1; ++d) aaOutline2.insert({8, 10 + d}), aaOutline2.insert({12, 10 + d});
  std::set<Cell> aaOutline2Shadow;
  for (int d = -2; d <= 2; ++d) aaOutline2Shadow.insert({10 + d, 8});
  // With a shadow, the right and bottom sides move one further out, to column 13 and row 13.
  for (int d = -1; d <= 2; ++d) aaOutline2Shadow.insert({8, 10 + d}), aaOutline2Shadow.insert({13, 10 + d});
  for (int d = -1; d <= 3; ++d) aaOutline2Shadow.insert({10 + d, 13});
  struct Case {
    int style;
    std::set<Cell> mono, smooth;
  } cases[] = {
      {0, {}, {}},
      {kStyleShadow, square(0, 2), cells({{2, 1}, {1, 2}, {2, 2}})},
      {kStyleOutline, square(-1, 1), square(-1, 1)},
      {kStyleOutline | kStyleShadow, square(-1, 2),
       cells({{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {2, 0}, {-1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}})},
      {kStyleOutline | kStyleWideOutline, square(-2, 2), aaOutline2},
      {kStyleOutline | kStyleWideOutline | kStyleShadow, square(-2, 3), aaOutline2Shadow},
  };
  // Indexed by [16-bit][anti-aliased].
  const Compose composers[2][2] = {{composeGlyphMono32, composeGlyphAA32}, {composeGlyphMono16, composeGlyphAA16}};
  Fixture one(1, 1, {{{0, 0}, 255}});
  for (const Case& c : cases)
    for (int sixteen = 0; sixteen < 2; ++sixteen)
      for (int smooth = 0; smooth < 2; ++smooth) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " 16-bit " << sixteen << " smooth " << smooth);
        CString& t = styled(c.style | (smooth ? kStyleAntiAlias : 0), sixteen);
        Target target(sixteen != 0);
        // The composers add the outline to the position, so subtracting it puts the body at (10,
        // 10) in every style.
        const int x = 10 - t.outline, y = 10 - t.outline;
        composers[sixteen][smooth](t, target.bits(), target.pitch(), {&one.bitmap, 0, 0}, x, y);
        EXPECT_EQ(target.at(10, 10), 0xFFFF0000u);
        EXPECT_EQ(cellsOf(target, 0x0000FF), smooth ? c.smooth : c.mono);
        // No edge pixel lands on the body or takes the body colour.
        EXPECT_EQ(cellsOf(target, 0xFF0000), (std::set<Cell>{{10, 10}}));
      }
}

// Drawn at (0, 0) with no outline, the shadow offsets all point right and down, so all three cells
// stay inside the target.
TEST(GlyphCompose, ShadowOfAPixelAtTheCornerStaysInside) {
  CString& t = styled(kStyleShadow | kStyleAntiAlias, 0);
  Target target(false);
  Fixture one(1, 1, {{{0, 0}, 255}});
  composeGlyphAA32(t, target.bits(), target.pitch(), {&one.bitmap, 0, 0}, 0, 0);
  EXPECT_EQ(cellsOf(target, 0x0000FF), (std::set<Cell>{{2, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(target.at(0, 0), 0xFFFF0000u);
}

TEST(GlyphCompose, EdgeCoverageAccumulatesAndTheBodyBlendsOverIt) {
  // Consistent with old + a × (255 − old) / 255, truncated: 128 + 128 × 127 / 255 = 191.
  EXPECT_EQ(CString::overTable[128][128], 191);
  CString& t = styled(kStyleOutline | kStyleAntiAlias, 0);
  t.SetColor(0xFFFFFF, 0xFFFFFF, 0x000000);
  Target target(false);
  // Two half-covered pixels two apart: the pixel between them is edge of both.
  Fixture two(3, 1, {{{0, 0}, 128}, {{2, 0}, 128}});
  composeGlyphAA32(t, target.bits(), target.pitch(), {&two.bitmap, 0, 0}, 9, 9);
  EXPECT_EQ(target.at(11, 10) >> 24, 191u);
  EXPECT_EQ(target.at(11, 9) >> 24, 191u);
  EXPECT_EQ(target.at(9, 10) >> 24, 128u);
  // Three half-covered pixels in a row: the middle body pixel lies over the edges of its
  // neighbours (alpha 191), so A = over[191][128] and white's share is div[128][A].
  Target row(false);
  Fixture three(3, 1, {{{0, 0}, 128}, {{1, 0}, 128}, {{2, 0}, 128}});
  composeGlyphAA32(t, row.bits(), row.pitch(), {&three.bitmap, 0, 0}, 9, 9);
  const uint32_t body = row.at(11, 10);
  const int alpha = CString::overTable[191][128];
  EXPECT_EQ(body >> 24, uint32_t(alpha));
  // The edge is black, so the blue channel is white's share alone, 255 × div[128][A] / 256, within
  // 1 for the rounding of the mix.
  EXPECT_NEAR(int(body & 0xFF), 255 * CString::divTable[128][alpha] / 256, 1);
}

TEST(GlyphCompose, GradientTakesTheRampRowAndRowsPast255ReadTheLast) {
  CString t;
  // A size of 4 makes the ramp run over rows 0 to 4.
  t.Create("", 4, kStyleGradient, 0, 0);
  t.SetColor(0xFF0000, 0x0000FF, 0);
  EXPECT_EQ(t.ramp[0], 0xFF0000);
  EXPECT_EQ(t.ramp[2], 0x80007F);  // 255 - 510 / 4, 0 + 510 / 4
  EXPECT_EQ(t.ramp[4], 0x0000FF);
  EXPECT_EQ(t.ramp[255], 0x0000FF);
  t.baseline = 0;
  t.targetWidth = t.targetHeight = kSide;
  Target target(false);
  Fixture tall(1, 6, {{{0, 0}, 255}, {{0, 1}, 255}, {{0, 5}, 255}});
  // Rows 0 and 1 take the ramp, row 5 lies past the font size and takes colour 2.
  composeGlyphMono32(t, target.bits(), target.pitch(), {&tall.bitmap, 0, 0}, 0, 0);
  EXPECT_EQ(target.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(target.at(0, 1), 0xFF000000u | uint32_t(t.ramp[1]));
  EXPECT_EQ(target.at(0, 5), 0xFF0000FFu);
}

// Each composer runs at four positions that hang an 8 x 8 block with wide outline and shadow off
// the corners. The rows just before and after the 24 x 24 target must keep their guard value.
TEST(GlyphCompose, GlyphsOutsideTheTargetAreClipped) {
  for (const Compose compose : {composeGlyphMono32, composeGlyphAA32}) {
    CString& t = styled(kStyleOutline | kStyleWideOutline | kStyleShadow, 0);
    Fixture block(8, 8, {});
    std::fill(block.bytes.begin(), block.bytes.end(), 200);
    std::vector<uint32_t> guarded(kSide * (kSide + 2), 0x12345678u);
    // The target starts one row into the guarded buffer, leaving one guard row on each side.
    uint8_t* bits = reinterpret_cast<uint8_t*>(guarded.data() + kSide);
    for (const Cell& at : {Cell{-6, -6}, Cell{20, 20}, Cell{-6, 20}, Cell{20, -6}})
      compose(t, bits, kSide * 4, {&block.bitmap, 0, 0}, at.first, at.second);
    for (int i = 0; i < kSide; ++i) {
      EXPECT_EQ(guarded[size_t(i)], 0x12345678u);
      EXPECT_EQ(guarded[size_t(kSide * (kSide + 1) + i)], 0x12345678u);
    }
  }
}

TEST(GlyphCompose, BlendTables) {
  CString t;
  t.Create("", 10, 0, 0, 0);
  // The values fit a × 255 / A, truncated, with A 0 giving a: 100 × 255 / 200 = 127.5, so 127.
  // divTable16 works the same way with 15: 7 × 15 / 14 = 7.
  EXPECT_EQ(CString::divTable[200][0], 200);
  EXPECT_EQ(CString::divTable[128][255], 128);
  EXPECT_EQ(CString::divTable[100][200], 127);
  EXPECT_EQ(CString::overTable[0][77], 77);
  EXPECT_EQ(CString::overTable[255][10], 255);
  EXPECT_EQ(CString::overTable16[8][8], 8 + 8 * 7 / 15);
  EXPECT_EQ(CString::divTable16[7][14], 7);
}

TEST(GlyphCompose, CodeToUnicode) {
  // The recode map is emptied so the built-in mapping is tested. ASCII maps to itself, 0x80 to 0,
  // the single bytes 0xA1 to 0xDF to U+FF61 to U+FF9F, and two-byte codes through the table.
  g_charRecode.clear();
  const std::pair<int, uint32_t> cases[] = {{0x41, 0x41}, {0x80, 0}, {0xA1, 0xFF61}, {0xDF, 0xFF9F}, {0x82A0, 0x3042}, {0x8140, 0x3000}};
  for (const auto& [code, unicode] : cases) EXPECT_EQ(charCodeToUnicode(code), unicode) << code;
  // An entry in g_charRecode takes precedence over the built-in mapping.
  g_charRecode[0x41] = 0x263A;
  EXPECT_EQ(charCodeToUnicode(0x41), 0x263Au);
  // Emptied again so later tests see the built-in mapping.
  g_charRecode.clear();
}

}  // namespace
