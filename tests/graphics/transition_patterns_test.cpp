// The copy patterns on the recording fake: the rectangles each frame copies, checked
// against hand-computed ones at the middle of a 1002 ms linear effect on 800 x 600, the
// first frame showing the old stage unchanged, the last frames showing the new one, and
// the registry's exact-name lookup.
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/transitions/copy_patterns.h"
#include "transition_fixture.h"

namespace {

// Formats a rectangle as "[l,t,r,b]", the same form the recorded StretchRect lines use.
std::string text(const GpuRect& r) {
  char b[64];
  std::snprintf(b, sizeof b, "[%d,%d,%d,%d]", r.left, r.top, r.right, r.bottom);
  return b;
}

// "source->dest" for each StretchRect of the log.
std::vector<std::string> recordedCopies() {
  // Each StretchRect line is read as four tokens, the second and fourth being the source and
  // destination rectangles; a line that does not yield all four is skipped.
  std::vector<std::string> out;
  for (const std::string& line : gpuRecordedCallsStartingWith("StretchRect ")) {
    char src[64], dst[64], a[32], b[32];
    if (std::sscanf(line.c_str(), "StretchRect %31s %63s %31s %63s", a, src, b, dst) == 4)
      out.push_back(std::string(src) + "->" + dst);
  }
  return out;
}

// Draws one frame of the named pattern at elapsed of total and returns its copies in call order.
// The draw must return 1; an unregistered name gives a failure and an empty list.
std::vector<std::string> copiesOf(const char* name, uint32_t elapsed, uint32_t total) {
  gpuStartRecording();
  TransitionDrawFn draw = pattern(name);
  EXPECT_NE(draw, nullptr) << name;
  if (draw) {
    EXPECT_EQ(draw(elapsed, total, 0), 1) << name;
  }
  std::vector<std::string> copies = recordedCopies();
  gpuStopRecording();
  return copies;
}

// A copy whose source and destination are the same rectangle.
std::string same(int l, int t, int r, int b) { return text({l, t, r, b}) + "->" + text({l, t, r, b}); }
std::string pair(GpuRect s, GpuRect d) { return text(s) + "->" + text(d); }

class CopyPatterns : public TransitionTest {
 protected:
  void SetUp() override {
    // Starts on the recording fake at 800 x 600.
    DeviceTestBase::SetUp();
    start(true, 800, 600);
  }
};

TEST_F(CopyPatterns, RectanglesAtTheMiddleFollowTheFormulas) {
  // At 501 of 1002 every g, s and u of an even D is D / 2: W 800 -> 400, H 600 -> 300,
  // CX 400 -> 200, CY 300 -> 150.
  struct Case {
    const char* name;
    std::vector<std::string> copies;
  };
  // Each case lists, in order, every copy a single frame makes.
  std::vector<Case> cases = {
      {"DirectionUp", {same(0, 300, 800, 600)}},
      {"DirectionDown", {same(0, 0, 800, 300)}},
      {"DirectionLeft", {same(400, 0, 800, 600)}},
      {"DirectionRight", {same(0, 0, 400, 600)}},
      {"IrisInLeftUp", {same(400, 300, 800, 600)}},
      {"IrisInRightUp", {same(0, 300, 400, 600)}},
      {"IrisInLeftDown", {same(400, 0, 800, 300)}},
      {"IrisInRightDown", {same(0, 0, 400, 300)}},
      {"IrisOutLeftUp", {same(0, 0, 400, 300)}},
      {"IrisOutRightUp", {same(400, 0, 800, 300)}},
      {"IrisOutLeftDown", {same(0, 300, 400, 600)}},
      {"IrisOutRightDown", {same(400, 300, 800, 600)}},
      {"IrisInUpDown", {same(0, 150, 800, 450)}},
      {"IrisOutUpDown", {same(0, 150, 800, 450)}},
      {"IrisInLeftRight", {same(200, 0, 600, 600)}},
      {"IrisOutLeftRight", {same(200, 0, 600, 600)}},
      {"SlideInUp", {pair({0, 0, 800, 300}, {0, 300, 800, 600})}},
      {"SlideInDown", {pair({0, 300, 800, 600}, {0, 0, 800, 300})}},
      {"SlideInLeft", {pair({0, 0, 400, 600}, {400, 0, 800, 600})}},
      {"SlideInRight", {pair({400, 0, 800, 600}, {0, 0, 400, 600})}},
      {"SlideOutUp", {pair({0, 300, 800, 600}, {0, 0, 800, 300})}},
      {"SlideOutDown", {pair({0, 0, 800, 300}, {0, 300, 800, 600})}},
      {"SlideOutLeft", {pair({400, 0, 800, 600}, {0, 0, 400, 600})}},
      {"SlideOutRight", {pair({0, 0, 400, 600}, {400, 0, 800, 600})}},
      {"SlideInLeftUp", {pair({0, 0, 400, 300}, {400, 300, 800, 600})}},
      {"SlideInRightUp", {pair({400, 0, 800, 300}, {0, 300, 400, 600})}},
      {"SlideInLeftDown", {pair({0, 300, 400, 600}, {400, 0, 800, 300})}},
      {"SlideInRightDown", {pair({400, 300, 800, 600}, {0, 0, 400, 300})}},
      {"SlideOutLeftUp", {pair({400, 300, 800, 600}, {0, 0, 400, 300})}},
      {"SlideOutRightUp", {pair({0, 300, 400, 600}, {400, 0, 800, 300})}},
      {"SlideOutLeftDown", {pair({400, 0, 800, 300}, {0, 300, 400, 600})}},
      {"SlideOutRightDown", {pair({0, 0, 400, 300}, {400, 300, 800, 600})}},
      {"SlideInUpDown", {pair({0, 150, 800, 300}, {0, 0, 800, 150}), pair({0, 300, 800, 450}, {0, 450, 800, 600})}},
      {"SlideOutUpDown", {pair({0, 150, 800, 300}, {0, 0, 800, 150}), pair({0, 300, 800, 450}, {0, 450, 800, 600})}},
      {"SlideInLeftRight", {pair({200, 0, 400, 600}, {0, 0, 200, 600}), pair({400, 0, 600, 600}, {600, 0, 800, 600})}},
      {"SlideOutLeftRight", {pair({200, 0, 400, 600}, {0, 0, 200, 600}), pair({400, 0, 600, 600}, {600, 0, 800, 600})}},
      {"ScrollUp", {pair({0, 300, 800, 600}, {0, 0, 800, 300}), pair({0, 0, 800, 300}, {0, 300, 800, 600})}},
      {"ScrollDown", {pair({0, 0, 800, 300}, {0, 300, 800, 600}), pair({0, 300, 800, 600}, {0, 0, 800, 300})}},
      {"ScrollLeft", {pair({400, 0, 800, 600}, {0, 0, 400, 600}), pair({0, 0, 400, 600}, {400, 0, 800, 600})}},
      {"ScrollRight", {pair({0, 0, 400, 600}, {400, 0, 800, 600}), pair({400, 0, 800, 600}, {0, 0, 400, 600})}},
      {"SquareIn", {same(200, 150, 600, 450)}},
      {"SquareOut", {same(200, 150, 600, 450)}},
  };
  // Shutters: strips of 30 rows (or 40 columns) filled to 15 (20); curtains: strip i of
  // 30 rows filled to min(30, 30 - 1.5 i), of 40 columns to 40 - 2 i.
  Case up{"ShutterUp"}, down{"ShutterDown"}, left{"ShutterLeft"}, right{"ShutterRight"};
  Case cUp{"CurtainUp"}, cDown{"CurtainDown"}, cLeft{"CurtainLeft"}, cRight{"CurtainRight"};
  for (int i = 0; i < 20; ++i) {
    up.copies.push_back(same(0, (20 - i) * 30 - 15, 800, (20 - i) * 30));
    down.copies.push_back(same(0, i * 30, 800, i * 30 + 15));
    left.copies.push_back(same((20 - i) * 40 - 20, 0, (20 - i) * 40, 600));
    right.copies.push_back(same(i * 40, 0, i * 40 + 20, 600));
    // Integer division: i = 1 gives 900 / 600 = 1, so f = 29; i = 3 gives 2700 / 600 = 4, so f =
    // 26.
    const int f = 30 - (i * 900) / 600, fv = 40 - 2 * i;
    cUp.copies.push_back(same(0, 600 - i * 30 - f, 800, 600 - i * 30));
    cDown.copies.push_back(same(0, i * 30, 800, i * 30 + f));
    cLeft.copies.push_back(same(800 - i * 40 - fv, 0, 800 - i * 40, 600));
    cRight.copies.push_back(same(i * 40, 0, i * 40 + fv, 600));
  }
  // The shutters and curtains are added to the case list only once their loop has filled them.
  for (const Case& c : {up, down, left, right, cUp, cDown, cLeft, cRight}) cases.push_back(c);
  for (const Case& c : cases) EXPECT_EQ(copiesOf(c.name, 501, 1002), c.copies) << c.name;

  // Diagonals: legs 800 and 600, one band per row, the edge from one corner to the other.
  struct Diagonal {
    const char* name;
    std::string first, last;
  } diagonals[] = {
      {"DirectionLeftUp", same(0, 0, 800, 1), same(0, 599, 2, 600)},
      {"DirectionRightUp", same(0, 0, 800, 1), same(798, 599, 800, 600)},
      {"DirectionLeftDown", same(0, 0, 800, 1), same(798, 599, 800, 600)},
      {"DirectionRightDown", same(0, 0, 800, 1), same(0, 599, 2, 600)},
  };
  for (const Diagonal& d : diagonals) {
    const std::vector<std::string> copies = copiesOf(d.name, 501, 1002);
    // One band per row of the 600-row canvas.
    ASSERT_EQ(copies.size(), 600u) << d.name;
    EXPECT_EQ(copies.front(), d.first) << d.name;
    EXPECT_EQ(copies.back(), d.last) << d.name;
  }
  // A pattern added to the table without a case here makes this count fail.
  EXPECT_EQ(cases.size() + std::size(diagonals), static_cast<size_t>(kCopyPatternCount));
}

// The frame each pattern composes, pixel by pixel: which stage and which of its pixels.
struct Composer {
  static constexpr int W = 800, H = 600;
  std::vector<uint32_t> frame = std::vector<uint32_t>(W * H, 0);
  // The top byte holds stage + 1, bits 12 to 23 hold y and the low 12 bits hold x, so any pixel
  // tells which stage it came from and where.
  static uint32_t pixel(int stage, int x, int y) { return uint32_t(stage + 1) << 24 | uint32_t(y) << 12 | x; }
  void base(int stage) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) frame[y * W + x] = pixel(stage, x, y);
  }
  // Each destination pixel takes the pixel at the same offset inside the source rectangle.
  void copy(int stage, const RectCopy& c) {
    for (int y = 0; y < c.dest.bottom - c.dest.top; ++y)
      for (int x = 0; x < c.dest.right - c.dest.left; ++x)
        frame[(c.dest.top + y) * W + c.dest.left + x] = pixel(stage, c.source.left + x, c.source.top + y);
  }
  void compose(int index, uint32_t elapsed, uint32_t total) {
    std::vector<RectCopy> copies;
    copyPatternRects(index, {static_cast<int32_t>(elapsed), static_cast<int32_t>(total), 0}, copies);
    const CopySource source = copyPatternSource(index);
    // Stage 0 stands for the old stage and 1 for the new, as the first- and last-frame checks read
    // them. A non-scroll pattern first fills the whole frame with one stage and then copies over
    // it; a scroll pattern chooses the stage for each copy through fromNew.
    if (source != kCopyScroll) base(source == kCopyFromNew ? 0 : 1);
    for (const RectCopy& c : copies) copy(source == kCopyScroll ? (c.fromNew ? 1 : 0) : static_cast<int>(source), c);
  }
  size_t count(int stage, bool inPlace) const {
    size_t n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const uint32_t p = frame[y * W + x];
        // inPlace counts pixels equal to that stage's own pixel at the same spot; otherwise it
        // counts any pixel that came from the stage, wherever it came from.
        n += inPlace ? p == pixel(stage, x, y) : p >> 24 == uint32_t(stage + 1);
      }
    return n;
  }
};

TEST_F(CopyPatterns, FirstFrameShowsTheOldStageAndTheLastAlmostOnlyTheNew) {
  for (int i = 0; i < kCopyPatternCount; ++i) {
    const char* name = kCopyPatterns[i].name;
    // The drawing copies what copyPatternRects computes.
    std::vector<RectCopy> copies;
    // The expected copies come from copyPatternRects itself, checking that drawing a frame issues
    // exactly those copies in the same order.
    copyPatternRects(i, {1001, 1002, 0}, copies);
    std::vector<std::string> expected;
    for (const RectCopy& c : copies) expected.push_back(pair(c.source, c.dest));
    EXPECT_EQ(copiesOf(name, 1001, 1002), expected) << name;

    Composer first;
    first.compose(i, 0, 1002);
    // At elapsed 0, all 480000 pixels must be the old stage's, each in its own place.
    EXPECT_EQ(first.count(0, true), size_t(800 * 600)) << name;
    Composer last;
    last.compose(i, 1001, 1002);
    // At 1001 of 1002, at least 456000 pixels (95%) must come from the new stage.
    EXPECT_GE(last.count(1, false), size_t(800 * 600 * 95 / 100)) << name;
  }
}

TEST_F(CopyPatterns, DiagonalBandsMergeRowsOfEqualSpanOrWiderThanTheCanvas) {
  // At the start the old triangle is twice the canvas: one band covers it all.
  EXPECT_EQ(copiesOf("DirectionLeftUp", 0, 1002), std::vector<std::string>{same(0, 0, 800, 600)});
  // The renderer is shut down before start builds a device at a new canvas size.
  shutdownRenderer();
  // With legs of 400 and 800 the edge moves one column every two rows, so the first band covers
  // rows 0-2 at full width, the next rows 2-4 at 399, and the last rows 798-800 at 1: 400 bands
  // for 800 rows.
  start(true, 400, 800);  // legs 400 and 800 at the middle: two rows per span
  const std::vector<std::string> copies = copiesOf("DirectionRightDown", 501, 1002);
  ASSERT_EQ(copies.size(), 400u);
  EXPECT_EQ(copies.front(), same(0, 0, 400, 2));
  EXPECT_EQ(copies[1], same(0, 2, 399, 4));
  EXPECT_EQ(copies.back(), same(0, 798, 1, 800));
}

TEST_F(CopyPatterns, ShutterStripsOnAnOddWidthLeaveTheRemainderOld) {
  shutdownRenderer();
  start(true, 1366, 768);
  // 1366 / 20 gives strips of 68 columns, and at 1001 of 1002 each strip is filled to 67. The 20
  // strips end at 1360, so the last six columns are never copied.
  const std::vector<std::string> copies = copiesOf("ShutterRight", 1001, 1002);
  ASSERT_EQ(copies.size(), 20u);
  EXPECT_EQ(copies.front(), same(0, 0, 67, 768));
  EXPECT_EQ(copies.back(), same(19 * 68, 0, 19 * 68 + 67, 768));  // columns 1360-1365 stay old
}

TEST_F(CopyPatterns, NamesAreMatchedExactlyAndAnUnknownOneIsReported) {
  // The registry holds both the copy and the fade patterns, one entry each.
  EXPECT_EQ(g_transitionPatterns.size(), size_t(kCopyPatternCount + kFadePatternCount));
  char exact[] = "DirectionLeft", lower[] = "directionleft";
  EXPECT_EQ(startPattern(exact), 1);
  EXPECT_EQ(g_patternDraw, pattern("DirectionLeft"));
  // Names are found by the CRC of the exact string, so the lower-case name is not found:
  // startPattern returns 0 and reports the name followed by a space.
  EXPECT_EQ(startPattern(lower), 0);
  EXPECT_NE(report().find("directionleft "), std::string::npos);
}

}  // namespace
