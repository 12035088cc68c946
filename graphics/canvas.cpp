// The size-dependent device objects: back-buffer reference, the two canvases, the mask
// texture and group render textures; their creation, release, the device reset and the
// render state every frame starts from.
#include "graphics/canvas.h"

#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/present.h"
#include "graphics/renderer_hooks.h"
#include "platform/events.h"
#include "script/script.h"

// The device's back buffer, fetched by createRenderTargets and set back to null by
// releaseRenderTargets; createRenderTexture falls back to it when no stage surface is set.
GpuSurface* g_pBackBuffer;
// The first canvas, of canvas size and format, and its level-0 surface (800), both made by
// makeCanvas.
GpuTexture* g_pBackTexture;
GpuSurface* g_pBackSurface;
// The second canvas, of canvas size and format, and its level-0 surface (802), both made by
// makeCanvas.
GpuTexture* g_pRenderTexture;
GpuSurface* g_pRenderSurface;
// A canvas-sized texture in the texture format, in the managed pool and not a render target.
GpuTexture* g_pMaskTexture;
// When set, createRenderTexture restores this surface as the render target after clearing a new
// texture; releaseRenderTargets sets it to null.
GpuSurface* g_pStageSurface;

namespace {

// Makes a one-level render-target texture of canvas size and format in the default pool, then
// takes its level-0 surface. The two texts name the object in the error report. Returns the first
// failing result, or kGpuOk.
GpuResult makeCanvas(GpuTexture** texture, GpuSurface** surface, const char* textureText, const char* surfaceText) {
  GpuResult r = gpuCreateTexture(g_pDevice, (uint32_t)g_canvasWidth, (uint32_t)g_canvasHeight, 1,
                                 kGpuUsageRenderTarget, g_canvasFormat, kGpuPoolDefault, texture);
  if (r != kGpuOk) {
    reportDeviceError(textureText, r);
    return r;
  }
  r = gpuGetSurfaceLevel(*texture, 0, surface);
  if (r != kGpuOk) reportDeviceError(surfaceText, r);
  return r;
}

}  // namespace

// Render state every frame starts from: no culling, depth or lighting, and blending ONE/ZERO, a
// plain copy matching blend preset 0. Stage 1 is disabled so that the blend presets can enable it.
// Both samplers clamp, so edge texels are not wrapped onto the opposite side. createRenderTargets
// calls this, so the state is set again after every resetDevice.
void setDefaultRenderState() {
  GpuDevice* d = g_pDevice;
  gpuSetRenderState(d, kGpuRsCullMode, kGpuCullNone);
  gpuSetRenderState(d, kGpuRsZWriteEnable, 0);
  gpuSetRenderState(d, kGpuRsZEnable, 0);
  gpuSetRenderState(d, kGpuRsLighting, 0);
  gpuSetRenderState(d, kGpuRsColorVertex, 0);
  gpuSetRenderState(d, kGpuRsClipping, 0);
  gpuSetRenderState(d, kGpuRsLastPixel, 0);
  gpuSetRenderState(d, kGpuRsMultiSampleAntialias, 0);
  gpuSetRenderState(d, kGpuRsDitherEnable, 0);
  gpuSetRenderState(d, kGpuRsAlphaBlendEnable, 1);
  gpuSetRenderState(d, kGpuRsBlendOp, kGpuBlendOpAdd);
  gpuSetRenderState(d, kGpuRsSrcBlend, kGpuBlendOne);
  gpuSetRenderState(d, kGpuRsDestBlend, kGpuBlendZero);
  // Stage 0 takes the colour from the texture; the vertex colour tints only the alpha.
  gpuSetTextureStageState(d, 0, kGpuTssColorOp, kGpuTopSelectArg1);
  gpuSetTextureStageState(d, 0, kGpuTssColorArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 0, kGpuTssColorArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(d, 0, kGpuTssAlphaOp, kGpuTopModulate);
  gpuSetTextureStageState(d, 0, kGpuTssAlphaArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 0, kGpuTssAlphaArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(d, 1, kGpuTssColorOp, kGpuTopDisable);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaOp, kGpuTopDisable);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaArg2, kGpuTaCurrent);
  for (uint32_t s = 0; s < 2; ++s) {
    gpuSetSamplerState(d, s, kGpuSampAddressU, kGpuAddressClamp);
    gpuSetSamplerState(d, s, kGpuSampAddressV, kGpuAddressClamp);
  }
}

// The int argument is unused. Makes, in order, the back-buffer reference, both canvases, the mask
// texture and, through the renderer hook, the group render textures, then restores the default
// state, clears and tells plugins the device is back. It returns 0 at the first failure and keeps
// whatever was made before it.
int createRenderTargets(int) {
  if (!g_pDevice) return 0;
  GpuResult r = gpuGetBackBuffer(g_pDevice, &g_pBackBuffer);
  if (r != kGpuOk) {
    reportDeviceError("GetBackBuffer g_pBackBuffer ", r);
    return 0;
  }
  if (makeCanvas(&g_pBackTexture, &g_pBackSurface, "CreateTexture g_pBackTexture ", "GetSurfaceLevel g_pBackSurface ") !=
      kGpuOk)
    return 0;
  if (makeCanvas(&g_pRenderTexture, &g_pRenderSurface, "CreateTexture g_pRenderTexture ",
                 "GetSurfaceLevel g_pRenderSurface ") != kGpuOk)
    return 0;
  r = gpuCreateTexture(g_pDevice, (uint32_t)g_canvasWidth, (uint32_t)g_canvasHeight, 1, 0, g_textureFormat,
                       kGpuPoolManaged, &g_pMaskTexture);
  if (r != kGpuOk) {
    reportDeviceError("CreateTexture g_pMaskTexture ", r);
    return 0;
  }
  setWindowSize(0, 0);
  if (!g_rendererHooks.createGroupRenderTextures()) return 0;
  setDefaultRenderState();
  clearBackBuffer();
  notifyPluginsDeviceReset();
  return 1;
}

// Undoes createRenderTargets: the group textures are released first, then each canvas texture once
// its surface pointer has been nulled. Plugins hear of the lost device last.
void releaseRenderTargets() {
  g_rendererHooks.releaseGroupRenderTextures();
  gpuReleaseTexture(g_pMaskTexture);
  g_pMaskTexture = nullptr;
  g_pRenderSurface = nullptr;
  gpuReleaseTexture(g_pRenderTexture);
  g_pRenderTexture = nullptr;
  g_pBackSurface = nullptr;
  gpuReleaseTexture(g_pBackTexture);
  g_pBackTexture = nullptr;
  g_pBackBuffer = nullptr;
  g_pStageSurface = nullptr;
  notifyPluginsDeviceLost();
}

// Bit 0 of g_vsyncWait picks the present interval: 3 waits for vertical sync, 2 presents
// immediately. The render targets are released before gpuReset and made again after it.
int resetDevice() {
  if (!g_pDevice) return 0;
  g_presentParameters.presentationInterval =
      (g_vsyncWait & 1) ? kGpuPresentIntervalOne : kGpuPresentIntervalImmediate;
  releaseRenderTargets();
  GpuResult r = gpuReset(g_pDevice, g_presentParameters);
  if (r != kGpuOk) {
    // A failed reset ends the run as failed: both the destroy message and the quit flag are set,
    // and 0 is returned.
    reportDeviceError("Screen Change ", r);
    // The main window's destroy request ends the run; the quit request is set here as
    // well for runs whose messages are not pumped any more.
    WindowMessage destroy;
    destroy.message = WM_DESTROY;
    destroy.window = g_deviceWindow;
    platformPostMessage(destroy);
    g_quitRequest = 1;
    g_runFailed = 1;
    return 0;
  }
  return createRenderTargets(1);
}

// Asks for count samples per pixel. From count down to 1, the first count the canvas format
// supports is taken, with the highest quality level. For example, with count 8 where only 4 is
// supported and 2 levels are reported, the result is type 4, quality 1, then a device reset. A
// count equal to the current one, a negative count, or one with no supported value returns 1
// unchanged.
int setMultiSampleType(int count) {
  if (count == g_presentParameters.multiSampleType) return 1;
  if (count == 0) {
    g_presentParameters.multiSampleType = 0;
    g_presentParameters.multiSampleQuality = 0;
    return resetDevice();
  }
  for (int n = count; n >= 1; --n) {
    uint32_t levels = 0;
    if (gpuCheckMultiSampleType(g_pDirect3D9, g_canvasFormat, n, &levels) == kGpuOk) {
      g_presentParameters.multiSampleType = n;
      g_presentParameters.multiSampleQuality = levels > 0 ? levels - 1 : 0;
      return resetDevice();
    }
  }
  return 1;
}

// Clears the current render target and depth to opaque black and depth 1.0; it does nothing
// without a device.
void clearBackBuffer() {
  if (g_pDevice) gpuClear(g_pDevice, nullptr, kGpuClearTarget | kGpuClearZBuffer, 0xFF000000u, 1.0f);
}

// The width and height pointers are only read here. The texture is managed, in the texture format
// and not a render target. Returns 1 on success and 0 on any failure or null argument.
int createTexture(GpuTexture** texture, uint32_t* width, uint32_t* height, uint32_t levels) {
  if (!g_pDevice || !texture || !width || !height) return 0;
  return gpuCreateTexture(g_pDevice, *width, *height, levels, 0, g_textureFormat, kGpuPoolManaged, texture) == kGpuOk
             ? 1
             : 0;
}

// The caller owns the returned texture and *surface. The new target is cleared to transparent
// black, so undrawn parts blend as nothing. If both the stage surface and the back buffer are
// null, the new surface stays the render target. A failure while setting the target is reported,
// but the texture is still returned.
GpuTexture* createRenderTexture(uint32_t width, uint32_t height, GpuSurface** surface) {
  GpuTexture* texture = nullptr;
  GpuResult r = gpuCreateTexture(g_pDevice, width, height, 1, kGpuUsageRenderTarget, g_textureFormat,
                                 kGpuPoolDefault, &texture);
  if (r != kGpuOk) {
    reportDeviceError("CreateTexture RenderTarget ", r);
    return nullptr;
  }
  r = gpuGetSurfaceLevel(texture, 0, surface);
  if (r != kGpuOk) {
    reportDeviceError("GetSurfaceLevel RenderTarget ", r);
    gpuReleaseTexture(texture);
    return nullptr;
  }
  r = gpuSetRenderTarget(g_pDevice, 0, *surface);
  if (r == kGpuOk) {
    gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x00000000u, 1.0f);
    GpuSurface* stage = g_pStageSurface ? g_pStageSurface : g_pBackBuffer;
    if (stage) r = gpuSetRenderTarget(g_pDevice, 0, stage);
  }
  if (r != kGpuOk) reportDeviceError("CreateTexture RenderTarget ", r);
  return texture;
}
