// Where a sprite lands on its target (display scales, high-resolution images, groups,
// screen transform, quakes) and its world, view and projection matrices. Compiled with
// -ffp-contract=off: positions must round the same on every machine.
#include <cstring>

#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_geometry.h"
#include "settings/settings.h"
#include "runtime/cpu.h"
#include "runtime/matrix.h"
#include "runtime/saturate.h"
#include "runtime/screen_state.h"

namespace {

constexpr float kDegreesToRadians = 0.01745329f;
constexpr float kPlacementDepth = 0.7f;

// p (x, y, z, 1) through m with the perspective divide.
void transformPoint(const float* m, float x, float y, float z, float* out) {
  const float X = x * m[0] + y * m[4] + z * m[8] + m[12];
  const float Y = x * m[1] + y * m[5] + z * m[9] + m[13];
  const float Z = x * m[2] + y * m[6] + z * m[10] + m[14];
  const float W = x * m[3] + y * m[7] + z * m[11] + m[15];
  out[0] = X / W;
  out[1] = Y / W;
  out[2] = Z / W;
}

// The sprite's own quake offset, unless the EffectSkip setting suppresses it; false when
// it does (then no quake moves the sprite at all).
bool addSpriteQuake(const SpriteSlot& slot, Sprite* q, float* x, float* y) {
  const int skipBit = (q->flags & kSpriteWindowLayer) ? 2 : 1;
  if (g_effectSkip & skipBit) return false;
  *x += slot.quakeOffsetX;
  *y += slot.quakeOffsetY;
  q->transformDirty |= slot.quakeAmplitudeX | slot.quakeAmplitudeY;
  return true;
}

// The view, projection and unprojection of one target size: the same for every sprite
// drawn on that target, so they are made once per size (and per matrix kernel).
struct TargetMatrices {
  float halfWidth = 0.0f, halfHeight = 0.0f, aspect = 0.0f;
  decltype(g_matrixInverse) inverse = nullptr;
  decltype(g_matrixMultiply) multiply = nullptr;
  float view[16], projection[16], unproject[16];
  float origin[3];  // the unprojected top-left corner
};

const TargetMatrices& targetMatrices(float halfWidth, float halfHeight, float aspect) {
  static TargetMatrices m;
  if (m.inverse == g_matrixInverse && m.multiply == g_matrixMultiply && m.halfWidth == halfWidth &&
      m.halfHeight == halfHeight && m.aspect == aspect)
    return m;
  m.halfWidth = halfWidth;
  m.halfHeight = halfHeight;
  m.aspect = aspect;
  m.inverse = g_matrixInverse;
  m.multiply = g_matrixMultiply;
  const float eye[3] = {0.0f, 0.0f, -2.0f}, target[3] = {0.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
  makeLookAtMatrix(m.view, eye, target, up);
  makePerspectiveMatrix(m.projection, 0.01f, aspect, 0.01f, 100.0f);
  float viewport[16];
  makeIdentityMatrix(viewport);
  viewport[0] = halfWidth;
  viewport[12] = halfWidth;
  viewport[5] = -halfHeight;
  viewport[13] = halfHeight;
  float viewportInverse[16], projectionInverse[16], viewInverse[16];
  g_matrixInverse(viewportInverse, nullptr, viewport);
  g_matrixInverse(projectionInverse, nullptr, m.projection);
  g_matrixInverse(viewInverse, nullptr, m.view);
  g_matrixMultiply(m.unproject, viewportInverse, projectionInverse);
  g_matrixMultiply(m.unproject, m.unproject, viewInverse);
  transformPoint(m.unproject, 0.0f, 0.0f, kPlacementDepth, m.origin);
  return m;
}

// Position x (display pixels) of a sprite drawn 1:1 along one axis. Its quad spans
// x - 0.5 -/+ the anchored part of its size, so an odd anchored part (an odd size about
// its centre) puts both edges of a sprite at a whole position on pixel centres, and every
// pixel would sample halfway between two texels (a soft extra column at the far edge).
// Such a sprite sits half a pixel further back at every position, so a moving one does
// not jump: at whole positions each pixel from the near edge on takes one texel.
float alignOneToOne(float x, int cellSize, int anchor) { return (int64_t{anchor} * cellSize) % 2 != 0 ? x - 0.5f : x; }

}  // namespace

void scaleSpriteAxis(const SpriteSlot& slot, uint32_t motionBit, float* value, float position) {
  if (*value == 0.0f) {
    const float p = position * g_screenScale;
    *value = (slot.runningMotions & motionBit) ? p : static_cast<float>(saturatingFloatToInt(p + 0.5f));
  } else {
    *value = (*value + position) * g_screenScale;
  }
}

bool computeSpritePlacement(float* x, float* y, float* scaleX, float* scaleY, Sprite** /*sizeObject*/,
                            Sprite** stateObject, SpriteSlot& slot, int previewPending, uint32_t parentFlag) {
  Sprite* q = *stateObject;
  *x = *y = 0.0f;
  if (!q) return false;
  if (q->parent != 0) {
    addSpriteQuake(slot, q, x, y);
    if (!q->transformDirty) return false;
    q->transformDirty = 0;
    if (parentFlag) {
      if (g_screenScale > 1.0f) {
        if (q->resolutionKind == 0) {
          scaleSpriteAxis(slot, 1, x, q->x);
          scaleSpriteAxis(slot, 2, y, q->y);
        } else if (q->resolutionKind == 1) {
          *x = (*x + q->x) * g_assetScale;
          *y = (*y + q->y) * g_assetScale;
          *scaleX *= g_assetScale;
          *scaleY *= g_assetScale;
        } else if (q->resolutionKind == 2) {
          *x = (*x + q->x) * g_assetScale;
          *y = (*y + q->y) * g_assetScale;
        }
      } else if (g_screenScale < 1.0f) {
        if (q->resolutionKind == 0) {
          scaleSpriteAxis(slot, 1, x, q->x);
          scaleSpriteAxis(slot, 2, y, q->y);
        } else if (q->resolutionKind == 1) {
          *x += q->x;
          *y += q->y;
        }
      } else {
        *x += q->x;
        *y += q->y;
      }
    } else if (g_screenScale != 1.0f && q->resolutionKind != 1) {
      *x += static_cast<float>(saturatingFloatToInt(q->x * g_screenScale + 0.5f));
      *y += static_cast<float>(saturatingFloatToInt(q->y * g_screenScale + 0.5f));
    } else {
      *x += q->x;
      *y += q->y;
    }
    return true;
  }

  if (q->flags & kSpriteWindowLayer) {
    if (addSpriteQuake(slot, q, x, y) && (g_quakeTargets & 2) && !(q->flags & kSpriteNoWindowQuake)) {
      *x += g_quakeOffsetX;
      *y += g_quakeOffsetY;
    }
  } else {
    if (addSpriteQuake(slot, q, x, y) && (g_quakeTargets & 1) && !(q->flags & kSpriteNoStageQuake)) {
      *x += g_quakeOffsetX;
      *y += g_quakeOffsetY;
    }
    if (!(q->flags & kSpriteNoScreenTransform)) {
      const int i = ((previewPending && slot.pending != 0) ? 1 : 0) ^ (g_screenBuf & 1);
      const float w = g_screenW[i], h = g_screenH[i];
      if (w != 100.0f) {
        *x += (q->x - g_screenCenterX) * (w - 100.0f) / 100.0f + g_screenX[i];
        *scaleX = *scaleX * w / 100.0f;
      } else if (g_screenX[i] != 0.0f) {
        *x += g_screenX[i];
      }
      if (h != 100.0f) {
        *y += (q->y - g_screenCenterY) * (h - 100.0f) / 100.0f + g_screenY[i];
        *scaleY = *scaleY * h / 100.0f;
      } else if (g_screenY[i] != 0.0f) {
        *y += g_screenY[i];
      }
    }
  }
  if (!q->transformDirty) return false;
  q->transformDirty = 0;
  if (g_screenScale == 1.0f) {
    *x += q->x;
    *y += q->y;
  } else if (q->resolutionKind == 0) {
    scaleSpriteAxis(slot, 1, x, q->x);
    scaleSpriteAxis(slot, 2, y, q->y);
  } else if (q->resolutionKind == 1) {
    *x = (*x + q->x) * g_screenScale;
    *y = (*y + q->y) * g_screenScale;
    *scaleX *= g_screenScale;
    *scaleY *= g_screenScale;
  } else if (q->resolutionKind == 2) {
    *x = (*x + q->x) * g_screenScale;
    *y = (*y + q->y) * g_screenScale;
    *scaleX *= g_assetDrawScale;
    *scaleY *= g_assetDrawScale;
  }
  return true;
}

void placeSprite3D(Sprite** sizeObject, Sprite** stateObject, SpriteSlot& slot, float halfWidth, float halfHeight,
                   float aspect, int previewPending, uint32_t parentFlag) {
  Sprite* q = *stateObject;
  const Sprite* size = *sizeObject ? *sizeObject : q;
  if (!q) return;
  float x = 0.0f, y = 0.0f, sx = q->scaleX, sy = q->scaleY;
  if (!computeSpritePlacement(&x, &y, &sx, &sy, sizeObject, stateObject, slot, previewPending, parentFlag)) return;
  if (q->rotX == 0.0f && q->rotY == 0.0f && q->rotZ == 0.0f) {
    if (sx == 1.0f) x = alignOneToOne(x, size->cellWidth, q->anchorX);
    if (sy == 1.0f) y = alignOneToOne(y, size->cellHeight, q->anchorY);
  }
  const TargetMatrices& m = targetMatrices(halfWidth, halfHeight, aspect);
  std::memcpy(q->viewMatrix, m.view, sizeof m.view);
  std::memcpy(q->projectionMatrix, m.projection, sizeof m.projection);
  const float* unproject = m.unproject;
  float* world = q->worldMatrix;
  makeYawPitchRollMatrix(world, q->rotY * kDegreesToRadians, q->rotX * kDegreesToRadians,
                         q->rotZ * kDegreesToRadians);
  const float* p0 = m.origin;
  float p1[3];
  transformPoint(unproject, static_cast<float>(size->texWidth), static_cast<float>(size->texHeight), kPlacementDepth,
                 p1);
  const float ax = (p1[0] - p0[0]) * 0.5f * sx;
  const float ay = (p1[1] - p0[1]) * -0.5f * sy;
  for (int k = 0; k < 3; ++k) {
    world[k] *= ax;
    world[4 + k] *= ay;
  }
  float t[3];
  transformPoint(unproject, x - 0.5f, y - 0.5f, kPlacementDepth, t);
  world[12] = t[0];
  world[13] = t[1];
  world[14] = t[2];
}
