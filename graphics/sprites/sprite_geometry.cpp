// Tile quads for the anchor, cell selection and the screen rectangle of a sprite.
#include "graphics/sprites/sprite_geometry.h"

#include "runtime/saturate.h"
#include "runtime/screen_state.h"

namespace {

// Each tile quad stores its corners in a fixed order: 0 is top-left, 1 is bottom-left, 2 is
// top-right and 3 is bottom-right. So vertices 0 and 1 share the left edge, and 2 and 3 share the
// right.
void setLeftRight(SpriteVertex* v, float left, float right) {
  v[0].x = v[1].x = left;
  v[2].x = v[3].x = right;
}
void setTopBottom(SpriteVertex* v, float top, float bottom) {
  v[0].y = v[2].y = top;
  v[1].y = v[3].y = bottom;
}

// Last queued end value of sprite n's chain in map, when the property runs.
bool lastEndValue(MotionChain& map, int n, uint32_t runningMotions, uint32_t bit, int32_t* value) {
  // Without the property's bit in runningMotions, a chain that still holds entries is ignored, and
  // the current value stands.
  if (!(runningMotions & bit)) return false;
  const MotionList* chain = map.find(n);
  if (!chain || chain->empty()) return false;
  *value = chain->back().endValue;
  return true;
}

}  // namespace

void layoutSpriteQuads(Sprite* s) {
  // Blank objects have a tile count of 0, so there is nothing to lay out for them.
  if (!s || s->tileCount < 1) return;
  const int layout = s->cellLayout;
  // The low four bits of cellLayout hold rows minus one and the higher bits hold columns minus
  // one, so a layout below 16 has a single column.
  const int rows = (layout & 15) + 1;
  const float ax = static_cast<float>(s->anchorX), ay = static_cast<float>(s->anchorY);
  // A single tile uses units where the whole texture spans 2.0. fu is the share of the texture one
  // cell covers. For example, a 100-pixel cell in a 128-pixel texture gives fu 0.78125, and the
  // default anchor 1 puts the left edge at -0.78125. Several columns narrow the quad to one cell
  // (2 * fu).
  if (s->tileCount == 1) {
    const float fu = static_cast<float>(s->cellWidth) / static_cast<float>(s->texWidth);
    const float fv = static_cast<float>(s->cellHeight) / static_cast<float>(s->texHeight);
    const float left = -ax * fu, top = ay * fv;
    setLeftRight(s->vertices[0], left, left + (layout < 16 ? 2.0f : 2.0f * fu));
    setTopBottom(s->vertices[0], top, top - (rows > 1 ? 2.0f * fv : 2.0f));
    return;
  }
  // cx is what the cell width leaves past whole textures. For example, texWidth 256 and cellWidth
  // 600 give cx 88 and fx 0.6875. With 3 tiles across and anchor 1, ox = 3 - (1 - 0.34375) =
  // 2.34375, which is half of the cell's 4.6875 units.
  const int T = s->texWidth, U = s->texHeight;
  const int cx = s->cellWidth % T, cy = s->cellHeight % U;
  const float fx = 2.0f * static_cast<float>(cx) / static_cast<float>(T);
  const float fy = 2.0f * static_cast<float>(cy) / static_cast<float>(U);
  const float ox = ax * (static_cast<float>(s->tilesX) - (fx != 0.0f ? 1.0f - fx / 2.0f : 0.0f));
  const float oy = ay * (static_cast<float>(s->tilesY) - (fy != 0.0f ? 1.0f - fy / 2.0f : 0.0f));
  for (int ty = 0; ty < s->tilesY; ++ty) {
    for (int tx = 0; tx < s->tilesX; ++tx) {
      const int i = ty * s->tilesX + tx;
      // Tiles beyond the vertex array are never laid out.
      if (i >= kMaxSpriteTiles) return;
      const float tw = static_cast<float>(s->tileTexWidth[i]), th = static_cast<float>(s->tileTexHeight[i]);
      const float left = 2.0f * static_cast<float>(tx) - ox;
      const float top = oy - 2.0f * static_cast<float>(ty);
      // A last column holding only the remainder keeps the texel size of the full tiles. With T
      // 256, cx 88 and a 128-wide last texture, kx = 2 * 40 / 256 + 0.6875 = 1.0. A last texture
      // as wide as T gives exactly 2.0.
      const float kx = (tx == s->tilesX - 1 && fx != 0.0f)
                           ? 2.0f * (tw - static_cast<float>(cx)) / static_cast<float>(T) + fx
                           : 2.0f;
      const float ky = (ty == s->tilesY - 1 && fy != 0.0f)
                           ? 2.0f * (th - static_cast<float>(cy)) / static_cast<float>(U) + fy
                           : 2.0f;
      // Multi-column layouts scale the span by cellWidth / tw, so the quad covers one cell rather
      // than the whole tile.
      setLeftRight(s->vertices[i], left, left + (layout < 16 ? kx : static_cast<float>(s->cellWidth) * kx / tw));
      setTopBottom(s->vertices[i], top, top - (rows > 1 ? static_cast<float>(s->cellHeight) * ky / th : ky));
    }
  }
}

// Anchors are truncated to integers. Only the quad positions are rebuilt; texture coordinates are
// left as they were.
void setSpriteAnchor(Sprite** entry, float anchorX, float anchorY) {
  Sprite* s = entry ? *entry : nullptr;
  if (!s) return;
  s->anchorX = static_cast<int32_t>(anchorX);
  s->anchorY = static_cast<int32_t>(anchorY);
  layoutSpriteQuads(s);
}

namespace {

// geometry supplies the layout and tile sizes, and s receives the texture coordinates. This lets a
// twin take the coordinates of another object's cell. Cells run down each column first: with 3
// rows, cell 4 is column 1, row 1.
void selectCell(Sprite* s, const Sprite* geometry, int cell) {
  const int layout = geometry->cellLayout;
  const int columns = (layout >> 4) + 1, rows = (layout & 15) + 1;
  const int column = cell / rows, row = cell % rows;
  const int count = geometry->tileCount < kMaxSpriteTiles ? geometry->tileCount : kMaxSpriteTiles;
  for (int i = 0; i < count; ++i) {
    const float tw = static_cast<float>(count == 1 ? geometry->texWidth : geometry->tileTexWidth[i]);
    const float th = static_cast<float>(count == 1 ? geometry->texHeight : geometry->tileTexHeight[i]);
    SpriteVertex* v = s->vertices[i];
    // The tw > 0 check keeps the division defined. A single-column layout leaves u untouched. For
    // example, cellWidth 64 in a 256-wide tile gives du 0.25, so column 1 spans u 0.25 to 0.5.
    if (columns > 1 && tw > 0.0f) {
      const float du = static_cast<float>(geometry->cellWidth) / tw;
      v[0].u = v[1].u = static_cast<float>(column) * du;
      v[2].u = v[3].u = static_cast<float>(column) * du + du;
    }
    if (rows > 1 && th > 0.0f) {
      const float dv = static_cast<float>(geometry->cellHeight) / th;
      v[0].v = v[2].v = static_cast<float>(row) * dv;
      v[1].v = v[3].v = static_cast<float>(row) * dv + dv;
    }
  }
}

}  // namespace

// The twin is given the object's geometry, not its own, so its coordinates follow the object's
// cell and tile sizes.
void setSpriteCell(Sprite** twin, Sprite** object, int cell, bool alsoTwin) {
  Sprite* s = object ? *object : nullptr;
  if (!s) return;
  s->cell = cell;
  selectCell(s, s, cell);
  Sprite* t = twin ? *twin : nullptr;
  if (!alsoTwin || !t) return;
  t->cell = cell;
  selectCell(t, s, cell);
}

// The slot number comes from the slot's offset in g_spriteSlots. A slot outside the table skips
// every motion lookup. Otherwise a running motion's last end value replaces the current one, so
// the rectangle is where the sprite will settle. Bits 1, 2, 4 and 8 select x, y, width and height.
void getSpriteRect(SpriteRect* rect, Sprite** entry, const SpriteSlot& slot) {
  const Sprite* s = entry ? *entry : nullptr;
  if (!rect || !s) return;
  const int n = static_cast<int>(&slot - g_spriteSlots);
  const bool inTable = n >= 0 && n < kSpriteCount;
  float x = s->x, y = s->y;
  int32_t end = 0;
  if (inTable && lastEndValue(g_motionX, n, slot.runningMotions, 1u, &end)) x = static_cast<float>(end);
  if (inTable && lastEndValue(g_motionY, n, slot.runningMotions, 2u, &end)) y = static_cast<float>(end);
  int w = s->cellWidth, h = s->cellHeight;
  float sx = s->scaleX, sy = s->scaleY;
  // Width and height motions are in percent: an end value of 150 gives a scale of 1.5.
  if (inTable && lastEndValue(g_motionW, n, slot.runningMotions, 4u, &end)) sx = static_cast<float>(end) / 100.0f;
  if (inTable && lastEndValue(g_motionH, n, slot.runningMotions, 8u, &end)) sy = static_cast<float>(end) / 100.0f;
  // Scales, sizes and positions from a save or a script may be any values: the arithmetic
  // runs in 64 bits and every result is held within the 32-bit range.
  if (sx != 1.0f) w = saturatingFloatToInt(static_cast<float>(w) * sx + 0.5f);
  if (sy != 1.0f) h = saturatingFloatToInt(static_cast<float>(h) * sy + 0.5f);
  // Bit 2 of resolutionKind marks sizes in asset pixels, which g_invAssetScale brings back to game
  // pixels.
  if (s->resolutionKind & 2) {
    w = saturatingFloatToInt(static_cast<float>(w) * g_invAssetScale + 0.5f);
    h = saturatingFloatToInt(static_cast<float>(h) * g_invAssetScale + 0.5f);
  }
  // A text sprite's height comes from its font size, and its width is half the height per byte of
  // sourceName. For example, h 24 with 10 bytes gives w 120. The loop bound stops at the array's
  // end when no terminator is found.
  if (slot.fontSize != 0) {
    h = saturatingFloatToInt(static_cast<float>(slot.fontSize) / g_screenScale + 0.5f);
    int bytes = 0;
    while (bytes < static_cast<int>(sizeof slot.sourceName) && slot.sourceName[bytes]) ++bytes;
    w = saturatingInt(int64_t{h} * bytes / 2);
  }
  // A parent's front object shifts the rectangle to the parent's anchored corner. For example,
  // parent x 400, width 100 and anchor 1 add 400 - 50 = 350.
  if (s->parent > 0 && s->parent < kSpriteCount) {
    if (const Sprite* p = g_sprites[s->parent][g_spriteSlots[s->parent].frontIndex]) {
      x += static_cast<float>(saturatingFloatToInt(p->x) - (int64_t{p->anchorX} * p->cellWidth >> 1));
      y += static_cast<float>(saturatingFloatToInt(p->y) - (int64_t{p->anchorY} * p->cellHeight >> 1));
    }
  }
  // Anchor 0 puts the left edge at x, 1 centres the sprite and 2 puts the right edge at x. For
  // example, x 320, w 100 and anchor 1 give left 270, right 370 and centreX 320.
  rect->left = saturatingInt(saturatingFloatToInt(x) - (int64_t{w} * s->anchorX >> 1));
  rect->right = saturatingInt(int64_t{rect->left} + w);
  rect->centreX = saturatingInt(int64_t{rect->left} + (w >> 1));
  rect->top = saturatingInt(saturatingFloatToInt(y) - (int64_t{h} * s->anchorY >> 1));
  rect->bottom = saturatingInt(int64_t{rect->top} + h);
  rect->centreY = saturatingInt(int64_t{rect->top} + (h >> 1));
}
