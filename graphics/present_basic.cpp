// The plain present path (see present_basic.h).
#include "graphics/present_basic.h"

#include "graphics/canvas.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "persist/settings_defaults.h"
#include "shell/display_modes.h"

// selectPresentFunction only ever sets it back to this same function.
PresentFn g_pPresent = presentPlainFrame;
int g_effectRunning = 0;
int g_zoomRedrawCount = 0;
// Opaque black.
uint32_t g_stageColor = 0xFF000000u;

void commitFrame() {}

// Draws nothing unless the device, back surface and back buffer all exist. The back surface is
// cleared to g_stageColor and stretched linearly over the whole back buffer. The GPU call results
// are not checked, and the four parameters are unused.
void presentPlainFrame(int, uint32_t, uint32_t, int) {
  if (!g_pDevice || !g_pBackSurface || !g_pBackBuffer) return;
  commitFrame();
  gpuBeginScene(g_pDevice);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, g_stageColor, 1.0f);
  uint32_t bw = 0, bh = 0;
  gpuGetSurfaceSize(g_pBackBuffer, &bw, &bh);
  const GpuRect whole{0, 0, static_cast<int32_t>(bw), static_cast<int32_t>(bh)};
  gpuStretchRect(g_pDevice, g_pBackSurface, nullptr, g_pBackBuffer, &whole, kGpuTexfLinear);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackBuffer);
  gpuEndScene(g_pDevice);
  // Full modes 1 to 4 present into that mode's destination rectangle; every other case presents
  // the whole back buffer.
  if (g_fullScreen && g_fullMode > 0 && g_fullMode < 5) {
    gpuPresent(g_pDevice, nullptr, &g_presentDstRects[g_fullMode]);
  } else {
    gpuPresent(g_pDevice, nullptr, nullptr);
  }
}

void selectPresentFunction() {
  g_pPresent = presentPlainFrame;
  g_presentSrcRects[0] = GpuRect{0, 0, g_canvasWidth, g_canvasHeight};
  g_presentDstRects[0] = GpuRect{0, 0, g_windowWidth, g_windowHeight};
}

void setWindowSize(int width, int height) {
  if (width != 0) g_windowWidth = width;
  if (height != 0) g_windowHeight = height;
  // Unlike the full present path, the outer size is recomputed even when both arguments are 0.
  g_outerWidth = g_windowWidth + g_frameExtraW;
  g_outerHeight = g_windowHeight + g_frameExtraH;
  selectPresentFunction();
}

int updateBackBufferSize(int allowSkip) {
  const bool canvasSized = (g_fullScreen && g_fullMode == kFullModeFull1) || g_interpolation == 0;
  const uint32_t width = static_cast<uint32_t>(canvasSized ? g_canvasWidth : g_monitorWidth);
  const uint32_t height = static_cast<uint32_t>(canvasSized ? g_canvasHeight : g_monitorHeight);
  // Same rule as the scaling path: if the size is unchanged, only the present path is re-selected
  // and the device is kept.
  if (allowSkip && width == g_presentParameters.backBufferWidth && height == g_presentParameters.backBufferHeight) {
    selectPresentFunction();
    return 1;
  }
  g_presentParameters.backBufferWidth = width;
  g_presentParameters.backBufferHeight = height;
  if (!g_pDevice) return 1;  // the device takes the size when it is made
  return resetDevice();
}
