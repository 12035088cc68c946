// The gpu layer: what the renderer draws with, in place of Direct3D 9. One OpenGL 3.3
// core context on the main window, used only on the main thread. The calls keep the
// Direct3D shape (adapter object, device, textures with surfaces, render/stage/sampler
// states by number, pre-transformed and transformed vertices), so the renderer speaks
// in device states and stages; the numbers are in gpu_constants.h.
//
// Conventions:
// - The back buffer, canvases and render textures are framebuffers with the picture's
//   top row at row 0; only the blit to the window in gpuPresent flips.
// - Read-back gives B, G, R, A bytes per pixel (16-bit words for R5G6B5 surfaces).
// - Multisampling (the present parameters' multiSampleType, 2 or more) covers the back
//   buffer and every render target of the back buffer's format (the canvases); reads,
//   copies from them and present see the resolved picture. Draws into them are never
//   antialiased (every sample of a pixel takes its centre's colour), so the picture is
//   the one without samples: the MULTISAMPLEANTIALIAS state is kept but not applied.
// - Every texture keeps a CPU copy: a lock returns its current contents, an unlock marks
//   it dirty, and the main thread uploads dirty textures before it draws with them.
//   Other threads may lock and unlock (movie frames); they never call anything else. A
//   lock held by another thread is waited for, by a lock and by the upload before a
//   draw; a second lock by the same thread fails.
// - A recorder (gpu_fake.h) can log every call; with the fake driver nothing reaches GL
//   and tests run with no context at all.
#pragma once
#include <cstdint>

#include "platform/gpu_constants.h"

struct GpuSystem;       // the adapter object (IDirect3D9)
struct GpuDevice;       // the device (IDirect3DDevice9)
struct GpuTexture;      // a texture; a render target when made with kGpuUsageRenderTarget
struct GpuSurface;      // level 0 of a texture, or the back buffer
struct GpuPixelShader;  // a compiled pixel shader

struct GpuRect {
  int32_t left, top, right, bottom;
};

struct GpuLockedRect {
  int32_t pitch;  // bytes per row
  void* bits;
};

struct GpuPresentParams {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  GpuFormat backBufferFormat = kGpuFmtX8R8G8B8;
  uint32_t backBufferCount = 1;
  int32_t multiSampleType = 0;
  uint32_t multiSampleQuality = 0;
  int32_t swapEffect = kGpuSwapEffectDiscard;
  void* deviceWindow = nullptr;
  int32_t windowed = 1;
  int32_t enableAutoDepthStencil = 1;
  GpuFormat autoDepthStencilFormat = kGpuFmtD16;
  uint32_t flags = 0;
  uint32_t refreshRate = 0;
  uint32_t presentationInterval = kGpuPresentIntervalOne;
};

// The capability record (the D3DCAPS9 fields the renderer reads). The layer fills it
// from GL: no power-of-two or square rule, largest texture from GL_MAX_TEXTURE_SIZE,
// shader model 3, no scan-line query. maxRenderTargetSize has no D3DCAPS9 field: the
// largest edge a canvas can be drawn into (texture, multisampled storage and viewport).
struct GpuCaps {
  int32_t deviceType = kGpuDevHal;
  uint32_t caps = 0, caps2 = 0, caps3 = 0, presentationIntervals = 0, devCaps = 0;
  uint32_t primitiveMiscCaps = 0, srcBlendCaps = 0, destBlendCaps = 0;
  uint32_t textureCaps = 0, textureFilterCaps = 0, textureAddressCaps = 0;
  uint32_t maxTextureWidth = 0, maxTextureHeight = 0, maxTextureRepeat = 0, maxRenderTargetSize = 0;
  uint32_t textureOpCaps = 0, maxTextureBlendStages = 0, maxSimultaneousTextures = 0;
  uint32_t vertexShaderVersion = 0, maxVertexShaderConst = 0, pixelShaderVersion = 0;
  float pixelShader1xMaxValue = 0;
  uint32_t numSimultaneousRTs = 0, stretchRectFilterCaps = 0, vertexTextureFilterCaps = 0;
};

// ---- Window side (the main window belongs to the window shell) ----
// Sets the SDL GL attributes (3.3 core, no depth, double buffer). Call before the main
// window is created; create that window with the flags of gpuWindowFlags().
void gpuPrepareWindowAttributes();
uint32_t gpuWindowFlags();  // SDL_WINDOW_OPENGL

// ---- Adapter object ----
// Makes the adapter object on the window (an SDL_Window*); null window: a hidden
// offscreen window of its own (tests, and a run without a main window). The GL context
// is made here, so caps can be read before the device exists. Null on failure.
GpuSystem* gpuCreateSystem(void* sdlWindow);
void gpuReleaseSystem(GpuSystem* system);
// Adapter description (the GL renderer and version).
GpuResult gpuGetAdapterDescription(GpuSystem* system, char* out, int size);
// Format of the display mode: X8R8G8B8 (R5G6B5 on a 16-bit display).
GpuResult gpuGetDisplayFormat(GpuSystem* system, GpuFormat* format);
GpuResult gpuGetDeviceCaps(GpuSystem* system, GpuDeviceType type, GpuCaps* caps);
// Whether a back buffer of the format can be used on the display format (windowed).
GpuResult gpuCheckDeviceType(GpuSystem* system, GpuDeviceType type, GpuFormat displayFormat, GpuFormat backBuffer);
// Quality levels of a multisample count for a back-buffer format; kGpuErrNotAvailable
// when the driver does not make that count, kGpuErrInvalidCall past kGpuMaxSamples.
// Counts 0 and 1 (one sample per pixel) are always accepted.
constexpr int32_t kGpuMaxSamples = 16;
GpuResult gpuCheckMultiSampleType(GpuSystem* system, GpuFormat format, int32_t samples, uint32_t* qualityLevels);
// A multisample count the adapter does not offer makes creation (and a reset) fail with
// kGpuErrInvalidCall.
GpuResult gpuCreateDevice(GpuSystem* system, GpuDeviceType type, uint32_t flags, const GpuPresentParams& params,
                          GpuDevice** device);
void gpuReleaseDevice(GpuDevice* device);

// ---- Device ----
// GL knows no device loss: a reset re-makes the back buffer at the new size and
// multisample count.
GpuResult gpuReset(GpuDevice* device, const GpuPresentParams& params);
GpuResult gpuTestCooperativeLevel(GpuDevice* device);
GpuResult gpuGetBackBuffer(GpuDevice* device, GpuSurface** surface);
GpuResult gpuBeginScene(GpuDevice* device);
GpuResult gpuEndScene(GpuDevice* device);
// Between gpuBeginScene and gpuEndScene: the back buffer holds a frame not yet finished.
bool gpuInScene(const GpuDevice* device);
// Blits the back buffer (or its source rectangle) to the window's (destination
// rectangle of the) client area, flipping it upright, and swaps. Null rects: whole.
GpuResult gpuPresent(GpuDevice* device, const GpuRect* source, const GpuRect* dest);
// The picture around a present's destination rectangle (when the present names one):
// 32-bit pixels (0xAARRGGBB, alpha ignored) tiled from the window's top-left corner;
// null pixels: black. Copied; the window shows it from the next present.
GpuResult gpuSetWallpaper(GpuDevice* device, const uint32_t* pixels, int width, int height);
// Raster status: there is no scan-line query, so the beam is reported outside the
// vertical blank at scan line 1 (pacing then follows the frame period alone).
GpuResult gpuGetRasterStatus(GpuDevice* device, int32_t* inVBlank, uint32_t* scanLine);

GpuResult gpuCreateTexture(GpuDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GpuFormat format, GpuPool pool, GpuTexture** texture);
void gpuReleaseTexture(GpuTexture* texture);
GpuResult gpuGetSurfaceLevel(GpuTexture* texture, uint32_t level, GpuSurface** surface);
void gpuGetTextureSize(const GpuTexture* texture, uint32_t* width, uint32_t* height);
GpuFormat gpuGetTextureFormat(const GpuTexture* texture);
// Lock of the CPU copy (any thread). rect null: whole level. DISCARD is ignored.
GpuResult gpuLockRect(GpuTexture* texture, uint32_t level, GpuLockedRect* locked, const GpuRect* rect, uint32_t flags);
GpuResult gpuUnlockRect(GpuTexture* texture, uint32_t level);
void gpuGetSurfaceSize(const GpuSurface* surface, uint32_t* width, uint32_t* height);
GpuFormat gpuGetSurfaceFormat(const GpuSurface* surface);

// Sets the target and the viewport (whole surface).
GpuResult gpuSetRenderTarget(GpuDevice* device, uint32_t index, GpuSurface* surface);
GpuSurface* gpuGetRenderTarget(GpuDevice* device);
// Clears the render target (flags kGpuClearTarget/ZBuffer) to an 0xAARRGGBB colour;
// rect null: whole target.
GpuResult gpuClear(GpuDevice* device, const GpuRect* rect, uint32_t flags, uint32_t color, float z);
GpuResult gpuSetRenderState(GpuDevice* device, GpuRenderState state, uint32_t value);
uint32_t gpuGetRenderState(GpuDevice* device, GpuRenderState state);
GpuResult gpuSetTextureStageState(GpuDevice* device, uint32_t stage, GpuStageState state, uint32_t value);
uint32_t gpuGetTextureStageState(GpuDevice* device, uint32_t stage, GpuStageState state);
GpuResult gpuSetSamplerState(GpuDevice* device, uint32_t sampler, GpuSamplerState state, uint32_t value);
GpuResult gpuSetTexture(GpuDevice* device, uint32_t stage, GpuTexture* texture);
// Asks the processor to bring the part of a texture a draw reads into its cache (null:
// nothing), for loops that draw many textures one after another.
void gpuPrefetchTexture(const GpuTexture* texture);
// Row-major 4x4 matrices as Direct3D's row-vector convention uses them.
GpuResult gpuSetTransform(GpuDevice* device, GpuTransform which, const float* matrix16);
GpuResult gpuSetFvf(GpuDevice* device, uint32_t fvf);
// Draws from caller memory with the current FVF. XYZRHW vertices are screen positions
// (pixel centres at integers); XYZ vertices go through world x view x projection.
// A stage that samples the render target itself samples a copy taken before the draw.
GpuResult gpuDrawPrimitiveUP(GpuDevice* device, GpuPrimitive type, uint32_t primitiveCount, const void* vertices,
                             uint32_t stride);
// Copies a rectangle between surfaces (scaled with point or linear filtering, no blend,
// no scissor). A surface is never copied into itself.
GpuResult gpuStretchRect(GpuDevice* device, GpuSurface* source, const GpuRect* sourceRect, GpuSurface* dest,
                         const GpuRect* destRect, uint32_t filter);
// Reads a rectangle of a render-target surface (null: whole) into rows of `pitch` bytes,
// once every draw before the call has finished: the back buffer read after a present is
// the frame presented.
GpuResult gpuReadSurface(GpuDevice* device, GpuSurface* surface, const GpuRect* rect, void* out, int32_t pitch);

// Pixel shaders: GLSL fragment bodies written against the layer's header (gl_programs.cpp):
// inputs `tc[8]` (vec2 coordinate sets),
// `diffuse` (vertex colour), uniforms `c[32]` (vec4 constants), samplers `s0`, `s1`;
// the body writes `result` (vec4). The output is clamped to 0..1 as a ps_2_0 write.
GpuResult gpuCreatePixelShader(GpuDevice* device, const char* glslBody, GpuPixelShader** shader);
void gpuReleasePixelShader(GpuPixelShader* shader);
GpuResult gpuSetPixelShader(GpuDevice* device, GpuPixelShader* shader);
GpuResult gpuSetPixelShaderConstantF(GpuDevice* device, uint32_t firstRegister, const float* values, uint32_t count4);

// ---- Tests: capability overrides and fault injection ----
// A hook run on every caps record the layer hands out (null: none).
using GpuCapsHook = void (*)(GpuCaps& caps);
void gpuSetCapsHook(GpuCapsHook hook);
// Display format the adapter reports (kGpuFmtUnknown: the real one), and the back-buffer
// formats CheckDeviceType refuses (bit per format: 1 << (format - 20); 0 none).
void gpuSetDisplayFormatOverride(GpuFormat format);
void gpuSetRefusedFormats(uint32_t mask);
// Multisample counts the adapter offers (bit n: n samples; kGpuDriverSampleCounts: the
// driver's own).
constexpr uint32_t kGpuDriverSampleCounts = 0xFFFFFFFFu;
void gpuSetOfferedSampleCounts(uint32_t mask);
// Operations that can be made to fail with a given result.
enum GpuFaultPoint {
  kGpuFaultCreateSystem,
  kGpuFaultCreateDeviceHalHw,
  kGpuFaultCreateDeviceHalSw,
  kGpuFaultCreateDeviceRef,
  kGpuFaultCreateTexture,
  kGpuFaultCreateRenderTarget,
  kGpuFaultCreatePixelShader,
  kGpuFaultGetCapsHal,
  kGpuFaultReset,
  kGpuFaultSetRenderTarget,
  kGpuFaultPresent,
  kGpuFaultTestCooperativeLevel,
  kGpuFaultCpuCopy,  // a managed texture's CPU copy cannot be made (its result is not used)
  kGpuFaultCount
};
// The next `skip` calls succeed, then `count` calls fail with `result` (count -1: all).
void gpuInjectFault(GpuFaultPoint point, GpuResult result, int skip = 0, int count = -1);
void gpuClearFaults();  // also clears the caps hook, format and sample-count overrides and raster hook
// The texture budget: the memory textures and what goes with them may hold, as video
// memory would bound it. A texture past it is refused with D3DERR_OUTOFVIDEOMEMORY; a
// managed texture counts twice (the driver's storage and the CPU copy). 0: 2 GiB, or half
// the machine's memory when that is less (the default).
void gpuSetTextureBudget(uint64_t bytes);
uint64_t gpuTextureBudget();
// What a texture of that size counts against the budget: its levels, twice for a managed
// one (the driver's storage and the CPU copy), and a multisampled target's samples.
uint64_t gpuTextureMemoryBytes(uint32_t width, uint32_t height, uint32_t levels, GpuFormat format, uint32_t samples,
                               bool managed);
// The memory of the device's live textures, as the budget counts it.
uint64_t gpuTextureMemoryInUse(const GpuDevice* device);
// Memory that goes with textures without being one (a movie's file, decoded frames and
// decoder) taken from the same budget, from any thread: false, taking nothing, when the
// budget cannot hold it (a refusal, counted below, unless countRefusal is false).
bool gpuTakeTextureBudget(uint64_t bytes, bool countRefusal = true);
void gpuGiveBackTextureBudget(uint64_t bytes);
// What the budget holds now: every live texture and what was taken above.
uint64_t gpuTextureBudgetInUse();
// Texture creations and takes refused for the budget so far.
uint64_t gpuTextureBudgetRefusals();
// Makes a managed texture's CPU copy (which its first lock or upload would make) now;
// false when there is no memory for it. Any thread.
bool gpuReadyCpuCopy(GpuTexture* texture);
// A hook that replaces the raster status (tests simulate a beam; null: none).
using GpuRasterHook = GpuResult (*)(int32_t* inVBlank, uint32_t* scanLine);
void gpuSetRasterHook(GpuRasterHook hook);
