// The device objects the renderer draws into: the back buffer, the two game-resolution
// canvases, the mask texture of the rule transition, and the surface the stage goes to
// this frame. All are made by createRenderTargets and released by releaseRenderTargets.
#pragma once
#include "platform/gpu.h"

extern GpuSurface* g_pBackBuffer;      // target of the present step
extern GpuTexture* g_pBackTexture;     // stage canvas (canvas size, g_canvasFormat)
extern GpuSurface* g_pBackSurface;     //   its level 0
extern GpuTexture* g_pRenderTexture;   // second stage image of a transition
extern GpuSurface* g_pRenderSurface;   //   its level 0
extern GpuTexture* g_pMaskTexture;     // rule image (canvas size, g_textureFormat, managed)
extern GpuSurface* g_pStageSurface;    // where the stage is drawn this frame

// Render texture of a group sprite: a render target of the given size in
// g_textureFormat, cleared to transparent. Null after reporting "CreateTexture
// RenderTarget " when it cannot be made.
GpuTexture* createRenderTexture(uint32_t width, uint32_t height, GpuSurface** surface);
// The render state every frame starts from (also set after each creation and reset).
void setDefaultRenderState();
