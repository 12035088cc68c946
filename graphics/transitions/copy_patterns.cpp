// The 54 copy patterns: each frame draws one stage into the render surface, the other
// into the stage surface, and copies rectangles from the first onto the second.
#include "graphics/transitions/copy_patterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "graphics/canvas.h"
#include "graphics/device.h"
#include "graphics/sprites/stage_draw.h"
#include "graphics/transitions/transition_frame.h"

namespace {

using Out = std::vector<RectCopy>;
using RectsFn = void (*)(const PatternProgress& p, Out& out);

// A pattern's registered name, which stage its copies come from, and the function that appends one
// frame's copies.
struct CopyPattern {
  const char* name;
  CopySource source;
  RectsFn rects;
};

// The pattern area's size and half-size, read again at each call.
int W() { return g_patternWidth; }
int H() { return g_patternHeight; }
int CX() { return g_patternHalfWidth; }
int CY() { return g_patternHalfHeight; }

// Inside the canvas and not empty; other copies would fail on the device and change
// nothing, so they are not made (an easing that overshoots can ask for them).
bool copyable(const GpuRect& r) {
  // Right and bottom are exclusive, so a rectangle ending exactly at W or H still passes.
  return r.left >= 0 && r.top >= 0 && r.right <= W() && r.bottom <= H() && r.left < r.right && r.top < r.bottom;
}

void copy(Out& out, GpuRect source, GpuRect dest, bool fromNew = false) {
  // Both rectangles must pass; if either fails, the pair is dropped.
  if (copyable(source) && copyable(dest)) out.push_back({source, dest, fromNew});
}
// The same rectangle on both sides: that area of the source stage covers the base in place.
void same(Out& out, GpuRect r) { copy(out, r, r); }

// A right triangle hanging from the top edge with legs x (along the top) and y, copied
// band by band; rows of equal span, or wider than the canvas, share one band.
void triangle(Out& out, int x, int y, bool anchorLeft) {
  const int w = W(), h = H();
  // Rows at or below y would have no span; when y is 0 no row is visited, so the divisions by y
  // below never run with a zero divisor.
  const int rows = std::min(h, y);
  for (int row = 0; row < rows;) {
    // The span shrinks from x at row 0 toward 0 at row y, and the 64-bit product keeps row*x from
    // overflowing: x 800 and y 600 give 400 at row 300.
    const int span = x - static_cast<int>(static_cast<int64_t>(row) * x / y);
    int band = 1;
    // A band takes in following rows while their span equals this one or is still wider than the
    // canvas, since those all clip to the full width: with W 800, H 600, x 1600 and y 1200, all
    // 600 rows form one full-width band.
    if (h - row >= 2) {
      while (band < h - row) {
        const int next = x - static_cast<int>(static_cast<int64_t>(row + band) * x / y);
        if (next <= w && next != span) break;
        ++band;
      }
    }
    // Spans past the canvas are clipped to its width, so the rectangle stays copyable.
    const int width = std::min(w, span);
    same(out, anchorLeft ? GpuRect{0, row, width, row + band} : GpuRect{w - width, row, w, row + band});
    row += band;
  }
}

// Shutters: 20 strips filling at one pace.
template <bool Vertical, bool FromFar>
void shutter(const PatternProgress& p, Out& out) {
  // Every strip is one twentieth of the width or height and gets the same fill, p.g(size): a
  // height of 600 gives 30-pixel strips.
  const int size = (Vertical ? W() : H()) / 20, fill = p.g(size);
  for (int i = 0; i < 20; ++i) {
    // FromFar strips fill from their far edge back: strip 0 ends at 20*size and strip 19 at size.
    const int a = FromFar ? (20 - i) * size - fill : i * size;
    const int b = FromFar ? (20 - i) * size : i * size + fill;
    same(out, Vertical ? GpuRect{a, 0, b, H()} : GpuRect{0, a, W(), b});
  }
}

// Curtains: 20 strips starting one after another.
template <bool Vertical, bool FromFar>
void curtain(const PatternProgress& p, Out& out) {
  // Strip i's fill is grown less i*size*size/extent, capped at size: with extent 600 and size 30,
  // strip 19 loses 28 and is full once grown reaches 58.
  const int extent = Vertical ? W() : H(), size = extent / 20, grown = p.g(2 * size);
  for (int i = 0; i < 20; ++i) {
    int f = grown - (i * size * size) / extent;
    // A strip whose fill is still negative is skipped; a zero fill makes an empty rectangle that
    // copy drops.
    if (f < 0) continue;
    f = std::min(f, size);
    const int a = FromFar ? extent - i * size - f : i * size;
    const int b = FromFar ? extent - i * size : i * size + f;
    same(out, Vertical ? GpuRect{a, 0, b, H()} : GpuRect{0, a, W(), b});
  }
}

// Copy patterns in registration order.
const CopyPattern kPatterns[kCopyPatternCount] = {
    {"DirectionLeftUp", kCopyFromOld, [](const PatternProgress& p, Out& o) { triangle(o, p.s(2 * W()), p.s(2 * H()), true); }},
    {"DirectionRightUp", kCopyFromOld, [](const PatternProgress& p, Out& o) { triangle(o, p.s(2 * W()), p.s(2 * H()), false); }},
    {"DirectionLeftDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { triangle(o, p.g(2 * W()), p.g(2 * H()), false); }},
    {"DirectionRightDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { triangle(o, p.g(2 * W()), p.g(2 * H()), true); }},
    {"DirectionUp", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {0, p.s(H()), W(), H()}); }},
    {"DirectionDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {0, 0, W(), p.g(H())}); }},
    {"DirectionLeft", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {p.s(W()), 0, W(), H()}); }},
    {"DirectionRight", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {0, 0, p.g(W()), H()}); }},
    {"IrisInLeftUp", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {p.s(W()), p.s(H()), W(), H()}); }},
    {"IrisInRightUp", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {0, p.s(H()), p.g(W()), H()}); }},
    {"IrisInLeftDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {p.s(W()), 0, W(), p.g(H())}); }},
    {"IrisInRightDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { same(o, {0, 0, p.g(W()), p.g(H())}); }},
    {"IrisOutLeftUp", kCopyFromOld, [](const PatternProgress& p, Out& o) { same(o, {0, 0, p.s(W()), p.s(H())}); }},
    {"IrisOutRightUp", kCopyFromOld, [](const PatternProgress& p, Out& o) { same(o, {p.g(W()), 0, W(), p.s(H())}); }},
    {"IrisOutLeftDown", kCopyFromOld, [](const PatternProgress& p, Out& o) { same(o, {0, p.g(H()), p.s(W()), H()}); }},
    {"IrisOutRightDown", kCopyFromOld, [](const PatternProgress& p, Out& o) { same(o, {p.g(W()), p.g(H()), W(), H()}); }},
    {"IrisInUpDown", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       // The band of height p.u(H()) is centred, with the odd leftover row going below: H 601 and
       // a band of 100 give rows 250 to 350.
       const int h = p.u(H());
       same(o, {0, (H() - h) / 2, W(), (H() - h) / 2 + h});
     }},
    {"IrisOutUpDown", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       const int h = p.g(H());
       same(o, {0, (H() - h) / 2, W(), (H() - h) / 2 + h});
     }},
    {"IrisInLeftRight", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       // A column band centred across the width, with the odd leftover column going right.
       const int w = p.u(W());
       same(o, {(W() - w) / 2, 0, (W() - w) / 2 + w, H()});
     }},
    {"IrisOutLeftRight", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       const int w = p.g(W());
       same(o, {(W() - w) / 2, 0, (W() - w) / 2 + w, H()});
     }},
    {"SlideInUp", kCopyFromNew, [](const PatternProgress& p, Out& o) { const int d = p.g(H()); copy(o, {0, 0, W(), d}, {0, H() - d, W(), H()}); }},
    {"SlideInDown", kCopyFromNew, [](const PatternProgress& p, Out& o) { const int d = p.g(H()); copy(o, {0, H() - d, W(), H()}, {0, 0, W(), d}); }},
    {"SlideInLeft", kCopyFromNew, [](const PatternProgress& p, Out& o) { const int d = p.g(W()); copy(o, {0, 0, d, H()}, {W() - d, 0, W(), H()}); }},
    {"SlideInRight", kCopyFromNew, [](const PatternProgress& p, Out& o) { const int d = p.g(W()); copy(o, {W() - d, 0, W(), H()}, {0, 0, d, H()}); }},
    {"SlideOutUp", kCopyFromOld, [](const PatternProgress& p, Out& o) { const int d = p.g(H()); copy(o, {0, d, W(), H()}, {0, 0, W(), H() - d}); }},
    {"SlideOutDown", kCopyFromOld, [](const PatternProgress& p, Out& o) { const int d = p.g(H()); copy(o, {0, 0, W(), H() - d}, {0, d, W(), H()}); }},
    {"SlideOutLeft", kCopyFromOld, [](const PatternProgress& p, Out& o) { const int d = p.g(W()); copy(o, {d, 0, W(), H()}, {0, 0, W() - d, H()}); }},
    {"SlideOutRight", kCopyFromOld, [](const PatternProgress& p, Out& o) { const int d = p.g(W()); copy(o, {0, 0, W() - d, H()}, {d, 0, W(), H()}); }},
    {"SlideInLeftUp", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       // Corner slides move along both axes, and the source and destination corners are opposite:
       // with W 800, H 600, dx 200 and dy 150, the new stage's top-left 200x150 lands at the
       // bottom-right.
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {0, 0, dx, dy}, {W() - dx, H() - dy, W(), H()});
     }},
    {"SlideInRightUp", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {W() - dx, 0, W(), dy}, {0, H() - dy, dx, H()});
     }},
    {"SlideInLeftDown", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {0, H() - dy, dx, H()}, {W() - dx, 0, W(), dy});
     }},
    {"SlideInRightDown", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {W() - dx, H() - dy, W(), H()}, {0, 0, dx, dy});
     }},
    {"SlideOutLeftUp", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       // The old stage's picture from (dx, dy) onward moves to the top-left corner, leaving the
       // new stage visible along the right and bottom.
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {dx, dy, W(), H()}, {0, 0, W() - dx, H() - dy});
     }},
    {"SlideOutRightUp", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {0, dy, W() - dx, H()}, {dx, 0, W(), H() - dy});
     }},
    {"SlideOutLeftDown", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {dx, 0, W(), H() - dy}, {0, dy, W() - dx, H()});
     }},
    {"SlideOutRightDown", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       const int dx = p.g(W()), dy = p.g(H());
       copy(o, {0, 0, W() - dx, H() - dy}, {dx, dy, W(), H()});
     }},
    {"SlideInUpDown", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       // The d rows just above the centre line go to the top, and the d rows just below it go to
       // the bottom.
       const int d = p.g(CY());
       copy(o, {0, CY() - d, W(), CY()}, {0, 0, W(), d});
       copy(o, {0, CY(), W(), CY() + d}, {0, H() - d, W(), H()});
     }},
    {"SlideOutUpDown", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       // The old stage's top half moves up by d and its bottom half down by d, so the new stage
       // shows in a band of 2d rows around the centre line.
       const int d = p.g(CY());
       copy(o, {0, d, W(), CY()}, {0, 0, W(), CY() - d});
       copy(o, {0, CY(), W(), H() - d}, {0, CY() + d, W(), H()});
     }},
    {"SlideInLeftRight", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       // The columns beside the centre line go to the left and right edges, as in the vertical
       // case.
       const int d = p.g(CX());
       copy(o, {CX() - d, 0, CX(), H()}, {0, 0, d, H()});
       copy(o, {CX(), 0, CX() + d, H()}, {W() - d, 0, W(), H()});
     }},
    {"SlideOutLeftRight", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       const int d = p.g(CX());
       copy(o, {d, 0, CX(), H()}, {0, 0, CX() - d, H()});
       copy(o, {CX(), 0, W() - d, H()}, {CX() + d, 0, W(), H()});
     }},
    {"ScrollUp", kCopyScroll,
     [](const PatternProgress& p, Out& o) {
       // The old stage moves up by d and the new stage's top d rows fill the gap below; only the
       // second copy is marked fromNew.
       const int d = p.g(H());
       copy(o, {0, d, W(), H()}, {0, 0, W(), H() - d});
       copy(o, {0, 0, W(), d}, {0, H() - d, W(), H()}, true);
     }},
    {"ScrollDown", kCopyScroll,
     [](const PatternProgress& p, Out& o) {
       const int d = p.g(H());
       copy(o, {0, 0, W(), H() - d}, {0, d, W(), H()});
       copy(o, {0, H() - d, W(), H()}, {0, 0, W(), d}, true);
     }},
    {"ScrollLeft", kCopyScroll,
     [](const PatternProgress& p, Out& o) {
       const int d = p.g(W());
       copy(o, {d, 0, W(), H()}, {0, 0, W() - d, H()});
       copy(o, {0, 0, d, H()}, {W() - d, 0, W(), H()}, true);
     }},
    {"ScrollRight", kCopyScroll,
     [](const PatternProgress& p, Out& o) {
       const int d = p.g(W());
       copy(o, {0, 0, W() - d, H()}, {d, 0, W(), H()});
       copy(o, {W() - d, 0, W(), H()}, {0, 0, d, H()}, true);
     }},
    {"ShutterUp", kCopyFromNew, shutter<false, true>},
    {"ShutterDown", kCopyFromNew, shutter<false, false>},
    {"ShutterLeft", kCopyFromNew, shutter<true, true>},
    {"ShutterRight", kCopyFromNew, shutter<true, false>},
    {"CurtainUp", kCopyFromNew, curtain<false, true>},
    {"CurtainDown", kCopyFromNew, curtain<false, false>},
    {"CurtainLeft", kCopyFromNew, curtain<true, true>},
    {"CurtainRight", kCopyFromNew, curtain<true, false>},
    {"SquareIn", kCopyFromOld,
     [](const PatternProgress& p, Out& o) {
       // A centred rectangle of the old stage is kept over the new one, with the odd leftover
       // pixel going right and below.
       const int w = p.s(W()), h = p.s(H()), x = (W() - w) / 2, y = (H() - h) / 2;
       same(o, {x, y, x + w, y + h});
     }},
    {"SquareOut", kCopyFromNew,
     [](const PatternProgress& p, Out& o) {
       // The counterpart, with a centred rectangle of the new stage over the old.
       const int w = p.g(W()), h = p.g(H()), x = (W() - w) / 2, y = (H() - h) / 2;
       same(o, {x, y, x + w, y + h});
     }},
};

// Every copy pairs rectangles of equal size, so the stretch is a plain copy and no filter is asked
// for.
void stretch(const RectCopy& c) {
  gpuStretchRect(g_pDevice, g_pRenderSurface, &c.source, g_pStageSurface, &c.dest, kGpuTexfNone);
}

// One frame of pattern `index`.
template <int Index>
int drawCopyPattern(uint32_t elapsed, uint32_t total, int easing) {
  static std::vector<RectCopy> copies;  // main thread only; kept to avoid a per-frame allocation
  copies.clear();
  const PatternProgress p{static_cast<int32_t>(elapsed), static_cast<int32_t>(total), easing};
  kPatterns[Index].rects(p, copies);
  const CopySource source = kPatterns[Index].source;
  if (source == kCopyScroll) {
    // The old stage's copy, then the new stage's: together they cover the canvas.
    if (!drawStageInto(&g_pRenderSurface, 0, "SetRenderTarget Stretch 1 ")) return 0;
    // The old-stage copies must be made now, while the render surface still holds the old picture,
    // before the new picture is drawn.
    for (const RectCopy& c : copies)
      if (!c.fromNew) stretch(c);
    // The render surface is passed as the target that drawStage makes current again after its
    // group textures.
    drawStage(1, &g_pRenderSurface);
    if (!selectTarget(&g_pStageSurface, "SetRenderTarget Stretch 2 ")) return 0;
    for (const RectCopy& c : copies)
      if (c.fromNew) stretch(c);
    return 1;
  }
  // The copies' source stage goes into the render surface and the other stage into the stage
  // surface as the base: kCopyFromNew draws mode 1 as source over mode 0, and kCopyFromOld does
  // the reverse.
  if (!drawStageInto(&g_pRenderSurface, source == kCopyFromNew ? 1 : 0, "SetRenderTarget Stretch 1 ")) return 0;
  if (!drawStageInto(&g_pStageSurface, source == kCopyFromNew ? 0 : 1, "SetRenderTarget Stretch 2 ")) return 0;
  // Copies are made in list order, so later ones land over earlier ones where they overlap.
  for (const RectCopy& c : copies) stretch(c);
  return 1;
}

// A function pointer carries no index, so each pattern gets its own drawCopyPattern instantiation
// with the index built in.
template <int... I>
std::array<NamedPattern, sizeof...(I)> namedCopyPatterns(std::integer_sequence<int, I...>) {
  return {NamedPattern{kPatterns[I].name, drawCopyPattern<I>}...};
}

}  // namespace

// Names and draws are paired by position, so the order of kPatterns is the registration order.
const std::array<NamedPattern, kCopyPatternCount> kCopyPatterns =
    namedCopyPatterns(std::make_integer_sequence<int, kCopyPatternCount>());

// index must be 0 to kCopyPatternCount-1, since it indexes kPatterns directly.
CopySource copyPatternSource(int index) { return kPatterns[index].source; }

// Appends to out without clearing it, so a caller wanting one frame's copies passes an empty
// vector.
void copyPatternRects(int index, const PatternProgress& p, std::vector<RectCopy>& out) { kPatterns[index].rects(p, out); }
