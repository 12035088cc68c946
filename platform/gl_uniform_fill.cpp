// A draw that can only fill a rectangle with one colour: a pre-transformed quad covering
// whole pixels, sampling a render target known to hold one colour through stage 0 alone,
// written without blending. The screen's plain present of a cleared stage is one; done
// as a clear, it needs no program, so the first frame waits for no shader build.
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gl_driver.h"

namespace {

struct Corner {
  float x, y, z, rhw;
};

// The stage-0 argument is the texture, or the white of a vertex without a colour (the
// diffuse, or the current value, which starts as the diffuse).
bool isTexture(uint32_t arg) { return arg == kGpuTaTexture; }
bool isWhite(uint32_t arg) { return arg == kGpuTaDiffuse || arg == kGpuTaCurrent; }

// The operation gives the texture's value exactly.
bool givesTexture(uint32_t op, uint32_t arg1, uint32_t arg2) {
  switch (op) {
    case kGpuTopSelectArg1: return isTexture(arg1);
    case kGpuTopSelectArg2: return isTexture(arg2);
    case kGpuTopModulate: return (isTexture(arg1) && isWhite(arg2)) || (isWhite(arg1) && isTexture(arg2));
    default: return false;
  }
}

// A framebuffer edge (position + 0.5) that falls on a pixel border.
bool border(float position, long* edge) {
  const double e = static_cast<double>(position) + 0.5;
  if (!std::isfinite(e) || e != std::floor(e) || std::fabs(e) > 1e7) return false;
  *edge = static_cast<long>(e);
  return true;
}

}  // namespace

bool glUniformFill(const GpuDevice* d, GpuPrimitive type, uint32_t vertexCount, const void* vertices, uint32_t stride,
                   GpuRect* rect, uint32_t* color) {
  const GpuTexture* target = d->renderTarget ? d->renderTarget->texture : nullptr;
  const GpuTexture* t = d->textures[0];
  if (!target || d->pixelShader || d->fvf != (kGpuFvfXyzRhw | kGpuFvfTex1) || vertexCount != 4 || stride < sizeof(Corner))
    return false;
  if (type != kGpuPrimTriangleStrip && type != kGpuPrimTriangleFan) return false;
  if (!t || t == target || !t->uniform || t->levels != 1) return false;
  const uint32_t* rs = d->renderStates;
  const bool copies = rs[kGpuRsBlendOp] == kGpuBlendOpAdd && rs[kGpuRsSrcBlend] == kGpuBlendOne &&
                      rs[kGpuRsDestBlend] == kGpuBlendZero;
  if (rs[kGpuRsAlphaBlendEnable] && !copies) return false;
  const uint32_t* s0 = d->stageStates[0];
  if (!givesTexture(s0[kGpuTssColorOp], s0[kGpuTssColorArg1], s0[kGpuTssColorArg2])) return false;
  if (d->stageStates[1][kGpuTssColorOp] > kGpuTopDisable) return false;
  // Alpha: the texture's, or the white diffuse's when stage 0 leaves it.
  uint32_t alpha;
  if (s0[kGpuTssAlphaOp] <= kGpuTopDisable) alpha = 0xFF000000u;
  else if (givesTexture(s0[kGpuTssAlphaOp], s0[kGpuTssAlphaArg1], s0[kGpuTssAlphaArg2])) alpha = t->uniformColor & 0xFF000000u;
  else return false;

  Corner c[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&c[k], static_cast<const char*>(vertices) + k * stride, sizeof(Corner));
  // The two triangles cover the rectangle when its opposite corners are 0 and 3 (strip)
  // or 0 and 2 (fan).
  const int far = type == kGpuPrimTriangleStrip ? 3 : 2;
  const int side1 = 1, side2 = type == kGpuPrimTriangleStrip ? 2 : 3;
  long left, right, top, bottom;
  if (!border(c[0].x, &left) || !border(c[far].x, &right) || !border(c[0].y, &top) || !border(c[far].y, &bottom))
    return false;
  const bool sidesMatch = (c[side1].x == c[0].x && c[side1].y == c[far].y && c[side2].x == c[far].x && c[side2].y == c[0].y) ||
                          (c[side1].x == c[far].x && c[side1].y == c[0].y && c[side2].x == c[0].x && c[side2].y == c[far].y);
  if (!sidesMatch || left == right || top == bottom) return false;
  for (const Corner& k : c)
    if (!(k.rhw > 0.0f) || !std::isfinite(k.z)) return false;
  // Culling: the winding of the first triangle as the framebuffer sees it (y downwards,
  // counter-clockwise with a positive area) is that of the second.
  const double area = static_cast<double>(c[1].x - c[0].x) * (c[2].y - c[0].y) -
                      static_cast<double>(c[2].x - c[0].x) * (c[1].y - c[0].y);
  if ((rs[kGpuRsCullMode] == kGpuCullCw && area > 0) || (rs[kGpuRsCullMode] == kGpuCullCcw && area < 0)) return false;

  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  left = left < 0 ? 0 : left;
  top = top < 0 ? 0 : top;
  right = right > static_cast<long>(target->width) ? static_cast<long>(target->width) : right;
  bottom = bottom > static_cast<long>(target->height) ? static_cast<long>(target->height) : bottom;
  if (left >= right || top >= bottom) return false;
  *rect = GpuRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                  static_cast<int32_t>(bottom)};
  *color = (t->uniformColor & 0x00FFFFFFu) | alpha;
  return true;
}
