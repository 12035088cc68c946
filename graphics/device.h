// The renderer's device: creation with its fallbacks, capabilities and the texture
// rules they imply, the device report in "Information.txt", reset and release with the
// plug-in notices. The canvases and other device objects are in canvas.h.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "runtime/cpu.h"

// Device objects.
extern GpuSystem* g_pDirect3D9;
extern GpuDevice* g_pDevice;
extern GpuPresentParams g_presentParameters;
extern GpuFormat g_canvasFormat;   // back buffer and canvases: X8R8G8B8 or R5G6B5
extern GpuFormat g_textureFormat;  // managed textures: A8R8G8B8 or A4R4G4B4

// Row converters (destination row, source row, source byte count) -> destination; the
// block copy unless the 16-bit formats are in use. Other names of the same slots:
// g_rowToSurface and g_rowFromSurface (runtime/cpu.h).
extern MemcpyFn& g_writeTextureRow;
extern MemcpyFn& g_readSurfaceRow;
void* rowA8R8G8B8ToA4R4G4B4(void* dst, const void* src, size_t count);
void* rowX8R8G8B8ToR5G6B5(void* dst, const void* src, size_t count);
void* rowR5G6B5ToX8R8G8B8(void* dst, const void* src, size_t count);  // writes count / 4 pixels

// Capabilities and the rules derived from them.
extern int g_pixelShaderVersion;  // major version in use, 0 = no shaders
extern int g_vertexShaderVersion;  // reported only
extern int g_canReadScanline;
extern int g_hasBlendOp;
extern int g_colorBlendInEffect;
extern int g_stretchPointFilter;
extern int g_stretchLinearFilter;
extern int g_texturePow2InEffect;
extern int g_textureSquareInEffect;
extern int g_mipMapInEffect;
extern int g_maxTextureSize;  // also called g_textureMaxInEffect
extern int g_deviceMaxTextureWidth;
extern int g_deviceMaxTextureHeight;
extern float g_byteToUnit[256];  // i / 255

// The adapter object on the device window, made ahead of the device so that the screen
// set-up can size the canvas by the largest render target; createDevice then makes the
// device on it. 1, or 0 after reporting.
int openAdapter();
// The largest canvas edge the open adapter can draw into; 0 while none is open.
int largestRenderTarget();
// Creation at the `screen` command: after the window shell made the main window and
// computed the canvas size. Both return 1, or 0 after reporting (the run then ends).
int createDevice();
int createRenderTargets(int resetting);
inline int createCanvases(int resetting) { return createRenderTargets(resetting); }
void releaseRenderTargets();
int resetDevice();
int setMultiSampleType(int count);
void clearBackBuffer();
// Managed texture of g_textureFormat of the size asked (the caller applies the texture
// rules). 1 on success.
int createTexture(GpuTexture** texture, uint32_t* width, uint32_t* height, uint32_t levels);
// The device objects (canvases, shaders, device, adapter object) released; a second
// creation starts afresh. The whole renderer's teardown is shutdownRenderer
// (graphics/commands/renderer_setup.h).
void releaseDevice();

// The main window the device draws into (an SDL_Window*), set by the window shell before
// createDevice; null makes a hidden window of the device's own.
extern void* g_deviceWindow;

// Loaded plug-ins' device entries, in load order; plug-in loading appends, and the
// device calls them after creating (DeviceReset) and releasing (DeviceLost) its objects.
struct PluginDeviceEntries {
  void (*deviceReset)();
  void (*deviceLost)();
};
extern std::vector<PluginDeviceEntries> g_pluginDeviceEntries;
void notifyPluginsDeviceReset();
void notifyPluginsDeviceLost();
// The adapter object and the device, through each pointer that is not null (a plug-in
// export).
extern "C" void getDirect3D9(GpuSystem** system, GpuDevice** device);
