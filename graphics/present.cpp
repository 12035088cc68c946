// Present path selection and the present functions of the eight scaling filters.
#include "graphics/present.h"

#include <algorithm>
#include <string>

#include "graphics/blend_presets.h"
#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/frame_pacing.h"
#include "graphics/graphics_hooks.h"
#include "graphics/renderer_hooks.h"
#include "graphics/screen_quads.h"
#include "graphics/shaders.h"
#include "runtime/screen_state.h"

// Starts on the Driver path; setWindowSize and selectPresentFunction later swap in the plain-quad
// or a filter function.
PresentFn g_pPresent = presentDriver;
GpuRect* g_stageDestRect;
GpuRect* g_presentSourceRect;
GpuRect* g_presentDestRect;
GpuRect g_clientRect;
uint32_t g_canvasFilter = kGpuTexfNone;

namespace {

// With a null stage rectangle the quad A corners are left where they were.
void usePlainQuad() {
  g_pPresent = presentPlainQuad;
  if (g_stageDestRect) setQuadCorners(kQuadA, *g_stageDestRect);
}

// Scene start, motions and the stage (or transition frame) into the canvas: 1 when the
// canvas is ready to be scaled, else the frame's result in *result.
bool drawCanvas(int drawIndex, uint32_t elapsed, uint32_t total, int easing, int* result) {
  *result = 1;
  // A lost device draws nothing this frame, and the frame's result is whatever retryLostDevice
  // returns.
  if (g_deviceLost) {
    *result = retryLostDevice();
    return false;
  }
  // A failed BeginScene leaves *result at 1, so the frame is skipped without being treated as
  // fatal.
  if (gpuBeginScene(g_pDevice) != kGpuOk) return false;
  g_rendererHooks.updateMotions();
  // The stage is drawn into g_pBackSurface, the canvas. A failure here ends the open scene and
  // reports 0, which callers treat as fatal.
  GpuResult r = gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  if (r != kGpuOk) {
    reportDeviceError("SetRenderTarget g_pBackSurface ", r);
    gpuEndScene(g_pDevice);
    *result = 0;
    return false;
  }
  g_rendererHooks.drawStage(drawIndex, elapsed, total, easing);
  // The render target goes back to the back buffer so that scaleCanvas draws the canvas texture
  // onto it.
  r = gpuSetRenderTarget(g_pDevice, 0, g_pBackBuffer);
  if (r != kGpuOk) {
    reportDeviceError("SetRenderTarget g_pBackBuffer ", r);
    gpuEndScene(g_pDevice);
    *result = 0;
    return false;
  }
  return true;
}

// The canvas onto the back buffer with one quad, then the frame's end.
template <typename Vertex>
int scaleCanvas(const Vertex* quad, uint32_t fvf, GpuPrimitive primitive, GpuPixelShader* shader, uint32_t filter) {
  // Min and mag use the given filter with no mip filter; stage 1 is unbound so no leftover texture
  // joins the draw. The shader and texture 0 are cleared after the draw so later draws do not
  // inherit them.
  GpuDevice* d = g_pDevice;
  if (shader) gpuSetPixelShader(d, shader);
  applyBlendPreset(0);
  gpuSetFvf(d, fvf);
  gpuSetSamplerState(d, 0, kGpuSampMipFilter, kGpuTexfNone);
  gpuSetSamplerState(d, 0, kGpuSampMinFilter, filter);
  gpuSetSamplerState(d, 0, kGpuSampMagFilter, filter);
  gpuSetTexture(d, 0, g_pBackTexture);
  gpuSetTexture(d, 1, nullptr);
  gpuDrawPrimitiveUP(d, primitive, 2, quad, sizeof(Vertex));
  gpuSetPixelShader(d, nullptr);
  gpuSetTexture(d, 0, nullptr);
  return endFramePresent();
}

// Pixel shader constants c0 = (W, H, 0, 0) and the filter's own from c1 on.
void setFilterConstants(const float* extra, uint32_t extraCount) {
  // Row 0 is the canvas size and rows 1 to extraCount come from extra, so at most 5 extra rows
  // fit. BiCubic passes 5 and uploads 6 registers, c0 to c5.
  float c[6][4] = {{static_cast<float>(g_canvasWidth), static_cast<float>(g_canvasHeight), 0, 0}};
  for (uint32_t i = 0; i < extraCount; ++i) std::copy(extra + i * 4, extra + i * 4 + 4, c[i + 1]);
  gpuSetPixelShaderConstantF(g_pDevice, 0, &c[0][0], extraCount + 1);
}

constexpr uint32_t kFvfQuadA = kGpuFvfXyzRhw | kGpuFvfTex1;
constexpr uint32_t kFvfQuadB = kGpuFvfXyzRhw | kGpuFvfTex4;
// C and D share eight declared coordinate sets; D's vertices still use a stride of
// sizeof(QuadVertexD), which is 88.
constexpr uint32_t kFvfQuadCD = kGpuFvfXyzRhw | kGpuFvfTex8;

}  // namespace

// Filter 1 falls back to none without point support. Filter 2 prefers linear, then point, then
// none. Any value above 2 leaves g_canvasFilter as it was.
void selectCanvasFilter() {
  switch (g_interpolation) {
    case 0: g_canvasFilter = kGpuTexfNone; break;
    case 1: g_canvasFilter = g_stretchPointFilter ? kGpuTexfPoint : kGpuTexfNone; break;
    case 2:
      g_canvasFilter = g_stretchLinearFilter ? kGpuTexfLinear : g_stretchPointFilter ? kGpuTexfPoint : kGpuTexfNone;
      break;
    default: break;
  }
}

// Filters 0 to 2 share the plain quad here; setWindowSize moves filter 0 onto the Driver path
// before this is reached. Unknown values leave g_pPresent unchanged.
void selectPresentFunction() {
  switch (g_interpolation) {
    case 0:
    case 1:
    case 2: usePlainQuad(); return;
    case 3: g_pPresent = presentBiLinearSharp; break;
    case 4: g_pPresent = presentLanczos1; break;
    case 5: g_pPresent = presentBiQuad; break;
    case 6: g_pPresent = presentBiCubic; break;
    case 7: g_pPresent = presentLanczos2; break;
    default: return;
  }
  if (!g_stageDestRect) return;
  // Filters 3 and 4 use quad B, 5 uses quad D, and 6 and 7 use quad C.
  const ScreenQuadKind quad = g_interpolation <= 4 ? kQuadB : g_interpolation == 5 ? kQuadD : kQuadC;
  setQuadCorners(quad, *g_stageDestRect);
}

void setWindowSize(int width, int height) {
  // A zero keeps that dimension as it was, so setWindowSize(0, 0) only re-chooses the present
  // path.
  if (width != 0) {
    g_windowWidth = width;
    g_clientRect.right = width;
    g_outerWidth = width + g_frameExtraW;
  }
  if (height != 0) {
    g_windowHeight = height;
    g_clientRect.bottom = height;
    g_outerHeight = height + g_frameExtraH;
  }
  if (width != 0 && height != 0) g_graphicsHooks.updateWindowSizeMenu();
  g_clientRect.left = g_clientRect.top = 0;
  // Entry 0 of the mode rectangles is the window's.
  g_presentSrcRects[0] = GpuRect{0, 0, g_canvasWidth, g_canvasHeight};
  g_presentDstRects[0] = GpuRect{0, 0, g_windowWidth, g_windowHeight};
  const bool full = g_fullScreen != 0;
  // Any full mode outside 0 to 4 is treated as normal, because mode indexes the mode rectangle
  // arrays.
  const int mode = g_fullMode >= 0 && g_fullMode < 5 ? g_fullMode : kFullModeNormal;
  // Driver path: the stage is drawn straight into the back buffer. Only filter 0 in full screen
  // with a mode from Original up hands that mode's rectangles to the present.
  if (g_interpolation == 0 || (full && mode == kFullModeFull1)) {
    g_pStageSurface = g_pBackBuffer;
    g_stageDestRect = nullptr;
    g_pPresent = presentDriver;
    const bool rects = g_interpolation == 0 && full && mode >= kFullModeOriginal;
    g_presentSourceRect = rects ? &g_presentSrcRects[mode] : nullptr;
    g_presentDestRect = rects ? &g_presentDstRects[mode] : nullptr;
    return;
  }
  g_pStageSurface = g_pBackSurface;
  bool unscaled;
  if (full) {
    // In full screen one mode rectangle serves as the stage destination and as both present
    // rectangles.
    g_stageDestRect = g_presentSourceRect = g_presentDestRect = &g_presentDstRects[mode];
    unscaled = mode == kFullModeOriginal;
  } else {
    g_stageDestRect = g_presentSourceRect = &g_clientRect;
    g_presentDestRect = nullptr;
    // Only the width is compared, so a window of canvas width but another height still takes the
    // plain quad.
    unscaled = g_windowWidth == g_canvasWidth;
  }
  if (unscaled) usePlainQuad();  // the canvas is copied as it is, whatever the filter
  else selectPresentFunction();
}

int updateBackBufferSize(int keepIfSame) {
  // The canvas-sized cases match the Driver cases in setWindowSize, where the stage goes straight
  // to the back buffer.
  const bool canvasSized = (g_fullScreen && g_fullMode == kFullModeFull1) || g_interpolation == 0;
  const uint32_t width = static_cast<uint32_t>(canvasSized ? g_canvasWidth : g_monitorSize[0]);
  const uint32_t height = static_cast<uint32_t>(canvasSized ? g_canvasHeight : g_monitorSize[1]);
  if (keepIfSame && width == g_presentParameters.backBufferWidth && height == g_presentParameters.backBufferHeight) {
    setWindowSize(0, 0);
    return 1;
  }
  g_presentParameters.backBufferWidth = width;
  g_presentParameters.backBufferHeight = height;
  if (!g_pDevice) return 1;  // the device takes the size when it is made
  return resetDevice();
}

void presentLastFrame() {
  // The back buffer keeps the frame after its present until the next frame draws into it.
  if (!g_pDevice || g_deviceLost || !g_pBackBuffer || gpuInScene(g_pDevice)) return;
  // Uses the rectangles of the current present path, so it shows what the last endFramePresent
  // showed.
  gpuPresent(g_pDevice, g_presentSourceRect, g_presentDestRect);
}

int presentDriver(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  if (!g_pDevice) return 1;
  if (g_deviceLost) return retryLostDevice();
  if (gpuBeginScene(g_pDevice) != kGpuOk) return 1;
  g_rendererHooks.updateMotions();
  // Without a canvas, the stage is drawn into whatever render target is set, the back buffer on
  // this path.
  g_rendererHooks.drawStage(drawIndex, elapsed, total, easing);
  gpuSetTexture(g_pDevice, 0, nullptr);
  gpuSetTexture(g_pDevice, 1, nullptr);
  return endFramePresent();
}

int presentPlainQuad(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  // A false drawCanvas passes its result through: 1 after a failed BeginScene, the retry result
  // for a lost device, or 0 after a render-target failure.
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  return scaleCanvas(g_quadA, kFvfQuadA, kGpuPrimTriangleStrip, nullptr, g_canvasFilter);
}

int presentBiLinearSharp(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  // c1.x is max(1, (m - 1) / 2 + 1), where m is the destination width over the canvas width. For
  // example, canvas 800 and destination 1600 give m = 2 and c1.x = 1.5. With no stage rectangle m
  // is 0, so c1.x is 1.
  const float width = g_stageDestRect ? static_cast<float>(g_stageDestRect->right - g_stageDestRect->left) : 0.0f;
  const float magnification = width / static_cast<float>(g_canvasWidth > 0 ? g_canvasWidth : 1);
  const float c1[4] = {std::max(1.0f, (magnification - 1.0f) * 0.5f + 1.0f), 0, 0, 0};
  setFilterConstants(c1, 1);
  return scaleCanvas(g_quadB, kFvfQuadB, kGpuPrimTriangleStrip, g_pSharpShader, kGpuTexfPoint);
}

int presentLanczos1(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  setFilterConstants(nullptr, 0);
  return scaleCanvas(g_quadB, kFvfQuadB, kGpuPrimTriangleStrip, g_pLanczos1Shader, kGpuTexfPoint);
}

int presentBiQuad(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  // down is two texel heights in coordinate units; a 600-high canvas gives about 0.00333. It goes
  // into c1.y, and rows c2 to c4 follow.
  const float down = 2.0f / static_cast<float>(g_canvasHeight > 0 ? g_canvasHeight : 1);
  const float c[4][4] = {{0, down, 0, 0}, {1, -1, 0, 0}, {-1, 0, 1, 0}, {0, 1, 0, 0}};
  setFilterConstants(&c[0][0], 4);
  return scaleCanvas(g_quadD, kFvfQuadCD, kGpuPrimTriangleFan, g_pQuadShader, kGpuTexfPoint);
}

int presentBiCubic(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  const float down = 2.0f / static_cast<float>(g_canvasHeight > 0 ? g_canvasHeight : 1);
  // Same down value in c1.y, followed by four fixed rows in c2 to c5.
  const float c[5][4] = {{0, down, 0, 0}, {-1, 1, -1, 1}, {2, -2, 1, -1}, {-1, 0, 1, 0}, {0, 1, 0, 0}};
  setFilterConstants(&c[0][0], 5);
  return scaleCanvas(g_quadC, kFvfQuadCD, kGpuPrimTriangleFan, g_pCubicShader, kGpuTexfPoint);
}

int presentLanczos2(int drawIndex, uint32_t elapsed, uint32_t total, int easing) {
  int result = 1;
  if (!g_pDevice || !drawCanvas(drawIndex, elapsed, total, easing, &result)) return result;
  // Only c1 is added, (0, 2 / H, 0, 0).
  const float c1[4] = {0, 2.0f / static_cast<float>(g_canvasHeight > 0 ? g_canvasHeight : 1), 0, 0};
  setFilterConstants(c1, 1);
  return scaleCanvas(g_quadC, kFvfQuadCD, kGpuPrimTriangleFan, g_pLanczos2Shader, kGpuTexfPoint);
}
