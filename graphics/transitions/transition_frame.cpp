// Shared pieces of the transition draws.
#include "graphics/transitions/transition_frame.h"

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/screen_quads.h"
#include "graphics/sprites/stage_draw.h"
#include "script/script.h"
#include "runtime/screen_state.h"

// Only *target is read here. The pointer itself is what drawStageInto passes on to drawStage.
bool selectTarget(GpuSurface** target, const char* failText) {
  const GpuResult r = gpuSetRenderTarget(g_pDevice, 0, *target);
  if (r != kGpuOk) {
    errorc(failText + d3dErrorName(r), 1);
    return false;
  }
  return true;
}

bool drawStageInto(GpuSurface** target, int mode, const char* failText) {
  if (!selectTarget(target, failText)) return false;
  drawStage(mode, target);
  return true;
}

void setScreenQuadColor(uint32_t color) {
  // The colour is ARGB: the callers put the alpha in the top byte and use white for the rest.
  for (ScreenQuadVertex& v : g_screenQuad) v.color = color;
}

void setScreenQuadCorners(float left, float top, float right, float bottom) {
  // The vertices are in strip order TL, TR, BL, BR: 0 and 2 share the left edge and 0 and 1 share
  // the top.
  g_screenQuad[0].x = g_screenQuad[2].x = left;
  g_screenQuad[1].x = g_screenQuad[3].x = right;
  g_screenQuad[0].y = g_screenQuad[1].y = top;
  g_screenQuad[2].y = g_screenQuad[3].y = bottom;
}

void resetScreenQuadCorners() {
  // On an 800 x 600 canvas, this gives -0.5, -0.5 to 799.5, 599.5.
  setScreenQuadCorners(-0.5f, -0.5f, static_cast<float>(g_canvasWidth) - 0.5f,
                       static_cast<float>(g_canvasHeight) - 0.5f);
}

void drawScreenQuad(GpuTexture* texture, uint32_t filter) {
  GpuDevice* d = g_pDevice;
  // The pixel shader is cleared and texture 1 emptied so that nothing set by another draw on the
  // device is left for the quad.
  gpuSetPixelShader(d, nullptr);
  gpuSetFvf(d, kGpuFvfXyzRhw | kGpuFvfDiffuse | kGpuFvfTex1);
  gpuSetSamplerState(d, 0, kGpuSampMipFilter, kGpuTexfNone);
  gpuSetSamplerState(d, 0, kGpuSampMinFilter, filter);
  gpuSetSamplerState(d, 0, kGpuSampMagFilter, filter);
  gpuSetTexture(d, 0, texture);
  gpuSetTexture(d, 1, nullptr);
  gpuDrawPrimitiveUP(d, kGpuPrimTriangleStrip, 2, g_screenQuad, sizeof(ScreenQuadVertex));
}
