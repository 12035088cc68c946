// Fade and mosaic transitions.
#include "graphics/transitions/fade_mosaic.h"

#include "graphics/blend_presets.h"
#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/present.h"
#include "graphics/transitions/transition_tables.h"
#include "graphics/transitions/transition_frame.h"
#include "graphics/motion/easing.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

// The mosaic's scratch render-target texture and its level-0 surface; both stay null while no
// mosaic is prepared, and drawMosaic tests the surface to tell.
GpuTexture* g_pMosaicTexture = nullptr;
GpuSurface* g_pMosaicSurface = nullptr;

}  // namespace

// The new stage (mode 1) goes into the render surface and the old stage (mode 0) into the stage
// surface, then the render texture is blended over it. For example, elapsed 50 of 100 with no
// easing gives alpha 255 * 50 / 100 = 127, so the quad colour is 0x7FFFFFFF.
int drawFade(uint32_t elapsed, uint32_t total, int easing) {
  if (!drawStageInto(&g_pRenderSurface, 1, "SetRenderTarget Fade 1 ")) return 0;
  if (!drawStageInto(&g_pStageSurface, 0, "SetRenderTarget Fade 2 ")) return 0;
  applyBlendPreset(1);
  const uint32_t a = static_cast<uint32_t>(tweenInt(255, static_cast<int32_t>(elapsed), static_cast<int32_t>(total), easing));
  setScreenQuadColor(a << 24 | 0xFFFFFFu);
  drawScreenQuad(g_pRenderTexture, kGpuTexfPoint);
  return 1;
}

int g_motionBlurAlpha = 0;

// The timing arguments are unused. The stage surface is selected but not redrawn, so it still
// holds the previous frame, and the current stage is blended over it. Only the low byte of
// g_motionBlurAlpha is used.
int drawMotionBlur(uint32_t, uint32_t, int) {
  if (!drawStageInto(&g_pRenderSurface, 0, "SetRenderTarget MotionBlur 1 ")) return 0;
  if (!selectTarget(&g_pStageSurface, "SetRenderTarget MotionBlur 2 ")) return 0;
  applyBlendPreset(1);
  setScreenQuadColor(static_cast<uint32_t>(g_motionBlurAlpha & 0xFF) << 24 | 0xFFFFFFu);
  drawScreenQuad(g_pRenderTexture, kGpuTexfPoint);
  setScreenQuadColor(0xFFFFFFFFu);  // the other quad draws expect it opaque
  return 1;
}

int startMosaic(char*) {
  // Any texture left from an earlier start is dropped before the new one is made.
  releaseMosaicTexture();
  const GpuResult r =
      gpuCreateTexture(g_pDevice, static_cast<uint32_t>(g_canvasWidth), static_cast<uint32_t>(g_canvasHeight), 1,
                       kGpuUsageRenderTarget, g_canvasFormat, kGpuPoolDefault, &g_pMosaicTexture);
  if (r != kGpuOk || gpuGetSurfaceLevel(g_pMosaicTexture, 0, &g_pMosaicSurface) != kGpuOk) {
    errorc("CreateTexture MosaicTransition " + d3dErrorName(r), 1);
    // A texture may exist even when the surface fetch failed, so both are dropped before the
    // failure returns.
    releaseMosaicTexture();
    return 0;
  }
  return 1;
}

int drawMosaic(uint32_t elapsed, uint32_t total, int easing) {
  if (!g_pMosaicSurface) return 0;
  // The halves split at elapsed = total / 2. With total 1000, elapsed 400 draws the old stage with
  // e = 400, and elapsed 700 draws the new stage with e = 300. Negating the easing mirrors the
  // curve in time, so the blocks shrink the way they grew.
  const bool secondHalf = total < 2 * elapsed;
  if (!drawStageInto(&g_pRenderSurface, secondHalf ? 1 : 0, "SetRenderTarget MosaicTransition 1 ")) return 0;
  const uint32_t e = secondHalf ? total - elapsed : elapsed;
  const int k = secondHalf ? -easing : easing;
  // f tweens from 1 at either end to 1 + softness near the midpoint. With softness 7, f is 8: the
  // stage is reduced to w / 8 by h / 8, and each of its pixels is enlarged back into an 8 x 8
  // block.
  const float f =
      tweenFloat(g_effectRunning, static_cast<int32_t>(e), static_cast<int32_t>(total >> 1), k) + 1.0f;
  applyBlendPreset(0);
  const float w = static_cast<float>(g_canvasWidth), h = static_cast<float>(g_canvasHeight);
  // Shrink: the stage reduced by f into the top-left of the scratch texture, which first
  // gets the whole stage image, as a shrink in place would leave it around the reduced part.
  gpuStretchRect(g_pDevice, g_pRenderSurface, nullptr, g_pMosaicSurface, nullptr, kGpuTexfPoint);
  if (!selectTarget(&g_pMosaicSurface, "SetRenderTarget MosaicTransition 1 ")) return 0;
  setScreenQuadCorners(-0.5f, -0.5f, w / f - 0.5f, h / f - 0.5f);
  drawScreenQuad(g_pRenderTexture, g_canvasFilter);
  // Enlarge: that part over the whole canvas, each of its pixels an f x f block.
  if (!selectTarget(&g_pStageSurface, "SetRenderTarget MosaicTransition 2 ")) return 0;
  // The quad is f times the canvas, so only the reduced top-left part of the scratch texture lands
  // on the canvas and the rest falls outside it. Point filtering keeps the blocks hard-edged.
  setScreenQuadCorners(-0.5f, -0.5f, w * f - 0.5f, h * f - 0.5f);
  drawScreenQuad(g_pMosaicTexture, kGpuTexfPoint);
  return 1;
}

int endFade() {
  // Restores opaque white for the quad draws that follow. Like every clean-up, it returns 0 after
  // the commit.
  setScreenQuadColor(0xFFFFFFFFu);
  commitFrame();
  return 0;
}

int endScreenQuad() {
  // Used by both the named patterns and the mosaic, so it also drops the mosaic texture, and it
  // undoes any corners a pattern set.
  releaseMosaicTexture();
  resetScreenQuadCorners();
  commitFrame();
  return 0;
}

void releaseMosaicTexture() {
  gpuReleaseTexture(g_pMosaicTexture);
  // Nulling both pointers makes drawMosaic refuse to draw until the next successful startMosaic.
  g_pMosaicTexture = nullptr;
  g_pMosaicSurface = nullptr;
}
