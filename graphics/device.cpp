// Device creation: the adapter object, formats by the colour mode, capabilities and the
// texture rules they imply, the scaling-filter check, the device itself with its three
// attempts, the shaders, and the report in "Information.txt".
#include "graphics/device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/graphics_hooks.h"
#include "graphics/device_messages.h"
#include "graphics/device_settings.h"
#include "graphics/present.h"
#include "graphics/renderer_hooks.h"
#include "graphics/shaders.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/paths.h"

GpuSystem* g_pDirect3D9;
GpuDevice* g_pDevice;
GpuPresentParams g_presentParameters;
// Starts at the 32-bit formats and changes only through chooseFormats during createDevice.
GpuFormat g_canvasFormat = kGpuFmtX8R8G8B8;
GpuFormat g_textureFormat = kGpuFmtA8R8G8B8;
// A reference, so the use*BitFormats assignments replace g_rowToSurface and g_rowFromSurface
// themselves, and every user of either name sees the same converter.
MemcpyFn& g_writeTextureRow = g_rowToSurface;
MemcpyFn& g_readSurfaceRow = g_rowFromSurface;

int g_pixelShaderVersion;
int g_vertexShaderVersion;
int g_canReadScanline;
int g_hasBlendOp;
int g_colorBlendInEffect;
int g_stretchPointFilter;
int g_stretchLinearFilter;
int g_texturePow2InEffect;
int g_textureSquareInEffect;
int g_mipMapInEffect;
int g_maxTextureSize;
int g_deviceMaxTextureWidth;
int g_deviceMaxTextureHeight;
// Filled in createDevice with i / 255, so 0 maps to 0.0 and 255 to 1.0.
float g_byteToUnit[256];

// Passed to gpuCreateSystem whenever openAdapter makes the adapter object.
void* g_deviceWindow;

// count is in source bytes, so it covers count / 4 pixels and writes count / 2 bytes. Bytes are
// taken in memory order B, G, R, A, keeping each channel's top 4 bits. For example, 12 34 56 78
// gives 0x7531. Like memcpy, it returns dst.
void* rowA8R8G8B8ToA4R4G4B4(void* dst, const void* src, size_t count) {
  auto* out = static_cast<uint16_t*>(dst);
  auto* p = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < count / 4; ++i, p += 4)
    out[i] = (uint16_t)((p[3] >> 4) << 12 | (p[2] >> 4) << 8 | (p[1] >> 4) << 4 | p[0] >> 4);
  return dst;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue, and drops the fourth byte. For example, B
// 0x10, G 0x20, R 0x80 gives 0x8102.
void* rowX8R8G8B8ToR5G6B5(void* dst, const void* src, size_t count) {
  auto* out = static_cast<uint16_t*>(dst);
  auto* p = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < count / 4; ++i, p += 4) out[i] = (uint16_t)((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
  return dst;
}

// count is in destination bytes, so it reads count / 4 16-bit pixels. Low bits are filled with
// zeros and alpha with 0xFF, so 0xFFFF gives F8 FC F8 FF in memory.
void* rowR5G6B5ToX8R8G8B8(void* dst, const void* src, size_t count) {
  auto* out = static_cast<uint8_t*>(dst);
  auto* in = static_cast<const uint16_t*>(src);
  for (size_t i = 0; i < count / 4; ++i, out += 4) {
    uint16_t w = in[i];
    out[0] = (uint8_t)((w & 0x1F) << 3);
    out[1] = (uint8_t)((w >> 5 & 0x3F) << 2);
    out[2] = (uint8_t)((w >> 11) << 3);
    out[3] = 0xFF;
  }
  return dst;
}

namespace {

// The report: lines gathered per block and appended to the log "Information.txt" in the
// storage folder, each line whole.
struct Report {
  std::string text;
  void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Each line is cut at 511 characters, and the result is always terminated.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
  }
  // Writes a line of two tabs, the name, and 1 or 0.
  void flag(const char* name, bool set) { line("\t\t%s %d\n", name, set ? 1 : 0); }
  // Does nothing when empty. Clearing afterwards keeps a line from being appended twice.
  void flush() {
    if (text.empty()) return;
    appendLogLines(text);
    text.clear();
  }
};

void use16BitFormats() {
  g_canvasFormat = kGpuFmtR5G6B5;
  g_textureFormat = kGpuFmtA4R4G4B4;
  g_writeTextureRow = rowA8R8G8B8ToA4R4G4B4;
  g_readSurfaceRow = rowR5G6B5ToX8R8G8B8;
  // The setting is rewritten to the depth actually in use, so the settings line in the report
  // shows it.
  g_colorMode = 1;
}

void use32BitFormats() {
  g_canvasFormat = kGpuFmtX8R8G8B8;
  g_textureFormat = kGpuFmtA8R8G8B8;
  // Canvas and texture rows match the 32-bit source layout, so rows are copied unchanged.
  g_writeTextureRow = memcpy_simd;
  g_readSurfaceRow = memcpy_simd;
  g_colorMode = 0;
}

// A canvas colour depth the device may be asked for.
struct FormatChoice {
  GpuFormat format;
  const char* checkName;
  void (*use)();
  // Reported only when this depth was wanted and the other depth was taken.
  const char* unavailable;  // told when this depth was wanted and the other one is used
};
const FormatChoice k16BitChoice{kGpuFmtR5G6B5, "CheckDeviceType 16bit ", use16BitFormats, kMsg16BitUnavailable};
const FormatChoice k32BitChoice{kGpuFmtX8R8G8B8, "CheckDeviceType 32bit ", use32BitFormats,
                                kMsg32BitUnavailable};

// Step 6: the formats by "ColorMode": the wanted depth, else the other one when the display
// already uses it; 0 after reporting the failed check.
int chooseFormats(GpuDeviceType type, GpuFormat display) {
  const FormatChoice& want = g_colorMode != 0 ? k16BitChoice : k32BitChoice;
  const FormatChoice& other = g_colorMode != 0 ? k32BitChoice : k16BitChoice;
  auto check = [&](GpuFormat f) { return gpuCheckDeviceType(g_pDirect3D9, type, display, f); };
  // For example, with ColorMode 0 and the 32-bit check failing on a 16-bit display, 16-bit is
  // checked. If that check passes, the 16-bit formats are used and kMsg32BitUnavailable is
  // reported.
  if (check(want.format) == kGpuOk) {
    want.use();
    return 1;
  }
  // The fallback is tried only when the display already runs at the other depth. Otherwise the
  // wanted check is repeated for its result and reported.
  if (display != other.format) {
    reportDeviceError(want.checkName, check(want.format));
    return 0;
  }
  GpuResult r = check(other.format);
  if (r != kGpuOk) {
    reportDeviceError(other.checkName, r);
    return 0;
  }
  other.use();
  reportError(want.unavailable);
  return 1;
}

// Writes into rep only. The caller flushes.
void writeCapsReport(Report& rep, const GpuCaps& c) {
  rep.line("CheckDeviceType\n");
  // Must run after chooseFormats so that this line shows the canvas format actually chosen.
  rep.line("\tScreenColor %s\n", g_canvasFormat == kGpuFmtR5G6B5 ? "D3DFMT_R5G6B5" : "D3DFMT_X8R8G8B8");
  rep.line("GetDeviceCaps\n");
  // Any other device type is written as D3DDEVTYPE_FORCE_DWORD.
  const char* type = c.deviceType == kGpuDevHal       ? "D3DDEVTYPE_HAL"
                     : c.deviceType == kGpuDevRef     ? "D3DDEVTYPE_REF"
                     : c.deviceType == kGpuDevSw      ? "D3DDEVTYPE_SW"
                     : c.deviceType == kGpuDevNullRef ? "D3DDEVTYPE_NULLREF"
                                                      : "D3DDEVTYPE_FORCE_DWORD";
  rep.line("\tDeviceType %s\n", type);
  rep.line("\tCaps\n");
  rep.flag("D3DCAPS_READ_SCANLINE", c.caps & kGpuCapsReadScanline);
  rep.line("\tCaps2\n");
  rep.flag("D3DCAPS2_CANMANAGERESOURCE", c.caps2 & kGpuCaps2CanManageResource);
  rep.flag("D3DCAPS2_DYNAMICTEXTURES", c.caps2 & kGpuCaps2DynamicTextures);
  rep.line("\tCaps3\n");
  rep.flag("D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD", c.caps3 & kGpuCaps3AlphaFullscreenFlipOrDiscard);
  rep.flag("D3DCAPS3_COPY_TO_VIDMEM", c.caps3 & kGpuCaps3CopyToVidMem);
  rep.flag("D3DCAPS3_COPY_TO_SYSTEMMEM", c.caps3 & kGpuCaps3CopyToSystemMem);
  rep.line("\tPresentationIntervals\n");
  rep.flag("D3DPRESENT_INTERVAL_IMMEDIATE", c.presentationIntervals & kGpuPresentIntervalImmediate);
  rep.flag("D3DPRESENT_INTERVAL_ONE", c.presentationIntervals & kGpuPresentIntervalOne);
  rep.line("\tDevCaps\n");
  rep.flag("D3DDEVCAPS_DRAWPRIMTLVERTEX", c.devCaps & kGpuDevCapsDrawPrimTlVertex);
  rep.flag("D3DDEVCAPS_HWTRANSFORMANDLIGHT", c.devCaps & kGpuDevCapsHwTransformAndLight);
  rep.flag("D3DDEVCAPS_PUREDEVICE", c.devCaps & kGpuDevCapsPureDevice);
  rep.flag("D3DDEVCAPS_TEXTURENONLOCALVIDMEM", c.devCaps & kGpuDevCapsTextureNonLocalVidMem);
  rep.line("\tPrimitiveMiscCaps\n");
  rep.flag("D3DPMISCCAPS_BLENDOP", c.primitiveMiscCaps & kGpuMiscCapsBlendOp);
  rep.flag("D3DPMISCCAPS_SEPARATEALPHABLEND", c.primitiveMiscCaps & kGpuMiscCapsSeparateAlphaBlend);
  const char* blendSections[] = {"SrcBlendCaps", "DestBlendCaps"};
  const uint32_t blendCaps[] = {c.srcBlendCaps, c.destBlendCaps};
  for (int i = 0; i < 2; ++i) {
    rep.line("\t%s\n", blendSections[i]);
    uint32_t b = blendCaps[i];
    rep.flag("D3DPBLENDCAPS_BLENDFACTOR", b & kGpuBlendCapsBlendFactor);
    rep.flag("D3DPBLENDCAPS_INVDESTCOLOR", b & kGpuBlendCapsInvDestColor);
    rep.flag("D3DPBLENDCAPS_INVSRCALPHA", b & kGpuBlendCapsInvSrcAlpha);
    rep.flag("D3DPBLENDCAPS_INVSRCCOLOR", b & kGpuBlendCapsInvSrcColor);
    rep.flag("D3DPBLENDCAPS_ONE", b & kGpuBlendCapsOne);
    rep.flag("D3DPBLENDCAPS_SRCALPHA", b & kGpuBlendCapsSrcAlpha);
    rep.flag("D3DPBLENDCAPS_SRCCOLOR", b & kGpuBlendCapsSrcColor);
    rep.flag("D3DPBLENDCAPS_ZERO", b & kGpuBlendCapsZero);
  }
  rep.line("\tTextureCaps\n");
  rep.flag("D3DPTEXTURECAPS_ALPHA", c.textureCaps & kGpuTexCapsAlpha);
  // Printed as 1 only without POW2, which is the same condition deriveRules uses for mip mapping.
  rep.flag("D3DPTEXTURECAPS_MIPMAP", (c.textureCaps & kGpuTexCapsMipMap) && !(c.textureCaps & kGpuTexCapsPow2));
  rep.flag("D3DPTEXTURECAPS_NONPOW2CONDITIONAL", c.textureCaps & kGpuTexCapsNonPow2Conditional);
  rep.flag("D3DPTEXTURECAPS_POW2", c.textureCaps & kGpuTexCapsPow2);
  rep.flag("D3DPTEXTURECAPS_SQUAREONLY", c.textureCaps & kGpuTexCapsSquareOnly);
  rep.line("\tTextureFilterCaps\n");
  rep.flag("D3DPTFILTERCAPS_MAGFPOINT", c.textureFilterCaps & kGpuFilterCapsMagPoint);
  rep.flag("D3DPTFILTERCAPS_MINFPOINT", c.textureFilterCaps & kGpuFilterCapsMinPoint);
  rep.flag("D3DPTFILTERCAPS_MIPFPOINT", c.textureFilterCaps & kGpuFilterCapsMipPoint);
  rep.flag("D3DPTFILTERCAPS_MAGFLINEAR", c.textureFilterCaps & kGpuFilterCapsMagLinear);
  rep.flag("D3DPTFILTERCAPS_MINFLINEAR", c.textureFilterCaps & kGpuFilterCapsMinLinear);
  rep.flag("D3DPTFILTERCAPS_MIPFLINEAR", c.textureFilterCaps & kGpuFilterCapsMipLinear);
  rep.line("\tTextureAddressCaps\n");
  rep.flag("D3DPTADDRESSCAPS_MIRROR", c.textureAddressCaps & kGpuAddressCapsMirror);
  rep.flag("D3DPTADDRESSCAPS_CLAMP", c.textureAddressCaps & kGpuAddressCapsClamp);
  rep.flag("D3DPTADDRESSCAPS_MIRRORONCE", c.textureAddressCaps & kGpuAddressCapsMirrorOnce);
  rep.line("\tMaxTextureWidth %d\n\tMaxTextureHeight %d\n", (int)c.maxTextureWidth, (int)c.maxTextureHeight);
  rep.line("\tMaxTextureRepeat %d\n", (int)c.maxTextureRepeat);
  rep.line("\tTextureOpCaps\n");
  rep.flag("D3DTEXOPCAPS_BLENDCURRENTALPHA", c.textureOpCaps & kGpuTexOpCapsBlendCurrentAlpha);
  rep.flag("D3DTEXOPCAPS_DISABLE", c.textureOpCaps & kGpuTexOpCapsDisable);
  rep.flag("D3DTEXOPCAPS_SELECTARG1", c.textureOpCaps & kGpuTexOpCapsSelectArg1);
  rep.flag("D3DTEXOPCAPS_ADD", c.textureOpCaps & kGpuTexOpCapsAdd);
  rep.flag("D3DTEXOPCAPS_SUBTRACT", c.textureOpCaps & kGpuTexOpCapsSubtract);
  rep.flag("D3DTEXOPCAPS_MODULATE", c.textureOpCaps & kGpuTexOpCapsModulate);
  rep.line("\tMaxTextureBlendStages %d\n", (int)c.maxTextureBlendStages);
  rep.line("\tMaxSimultaneousTextures %d\n", (int)c.maxSimultaneousTextures);
  // Major version is in bits 8-15 and minor in bits 0-7. For example, 0xFFFE0300 prints "3.0".
  rep.line("\tVertexShaderVersion %d.%d\n", (int)(c.vertexShaderVersion >> 8 & 0xFF), (int)(c.vertexShaderVersion & 0xFF));
  rep.line("\tMaxVertexShaderConst %d\n", (int)c.maxVertexShaderConst);
  rep.line("\tPixelShaderVersion %d.%d\n", (int)(c.pixelShaderVersion >> 8 & 0xFF), (int)(c.pixelShaderVersion & 0xFF));
  rep.line("\tPixelShader1xMaxValue %g\n", (double)c.pixelShader1xMaxValue);
  rep.line("\tNumSimultaneousRTs %d\n", (int)c.numSimultaneousRTs);
  rep.line("\tStretchRectFilterCaps\n");
  rep.flag("D3DPTFILTERCAPS_MINFPOINT", c.stretchRectFilterCaps & kGpuFilterCapsMinPoint);
  rep.flag("D3DPTFILTERCAPS_MAGFPOINT", c.stretchRectFilterCaps & kGpuFilterCapsMagPoint);
  rep.flag("D3DPTFILTERCAPS_MINFLINEAR", c.stretchRectFilterCaps & kGpuFilterCapsMinLinear);
  rep.flag("D3DPTFILTERCAPS_MAGFLINEAR", c.stretchRectFilterCaps & kGpuFilterCapsMagLinear);
  rep.line("\tVertexTextureFilterCaps %d\n", c.vertexTextureFilterCaps ? 1 : 0);
}

// Step 9: the texture rules and shader versions from the caps and the settings.
void deriveRules(const GpuCaps& c) {
  // Colour blending needs BLENDFACTOR for both source and destination. Without it the setting
  // itself is cleared as well, so the report shows 0.
  bool blendFactor = (c.srcBlendCaps & kGpuBlendCapsBlendFactor) && (c.destBlendCaps & kGpuBlendCapsBlendFactor);
  if (blendFactor) {
    g_colorBlendInEffect = g_colorBlend;
  } else {
    g_colorBlend = 0;
    g_colorBlendInEffect = 0;
  }
  // Power-of-two sizes are forced only when POW2 is set and NONPOW2CONDITIONAL is not.
  bool pow2 = (c.textureCaps & kGpuTexCapsPow2) && !(c.textureCaps & kGpuTexCapsNonPow2Conditional);
  g_mipMapInEffect = (c.textureCaps & kGpuTexCapsMipMap) && !(c.textureCaps & kGpuTexCapsPow2) ? g_mipMap : 0;
  if (g_textureMax == -1) g_textureMax = pow2 ? 256 : 0;
  g_texturePow2InEffect = pow2 ? 1 : g_texturePow2;
  // A square-only device forces square textures, whatever the setting says.
  g_textureSquareInEffect = (c.textureCaps & kGpuTexCapsSquareOnly) ? 1 : g_textureSquare;
  g_deviceMaxTextureWidth = (int)c.maxTextureWidth;
  g_deviceMaxTextureHeight = (int)c.maxTextureHeight;
  // A tile edge the device cannot make (or a negative one) would fail every image load:
  // the device's limit bounds the setting.
  int deviceMax = (int)std::min(c.maxTextureWidth, c.maxTextureHeight);
  // For example, a device of 2048 x 4096 gives deviceMax 2048. A TextureMax of 4096 or 0 then
  // gives 2048, while 1024 stays 1024.
  g_maxTextureSize = g_textureMax > 0 && g_textureMax <= deviceMax ? g_textureMax : deviceMax;
  // Low 16 bits of zero mean no shader. Otherwise the major version is taken from bits 8-15.
  int vsMajor = (c.vertexShaderVersion & 0xFFFF) ? (int)(c.vertexShaderVersion >> 8 & 0xFF) : 0;
  int psMajor = (c.pixelShaderVersion & 0xFFFF) ? (int)(c.pixelShaderVersion >> 8 & 0xFF) : 0;
  // A vertex shader setting of 0 only zeroes the version. A device without pixel shaders also
  // clears the pixel shader setting.
  g_vertexShaderVersion = g_vertexShader ? vsMajor : 0;
  if (psMajor == 0) g_pixelShader = 0;
  g_pixelShaderVersion = g_pixelShader ? psMajor : 0;
}

void rejectScalingFilter(const char* name) {
  reportError(std::string(kMsgFilterPrefix) + name + kMsgFilterSuffix);
  // Falls back to 2 when the OS major version is above 5, and otherwise to 0.
  g_interpolation = g_osMajorVersion > 5 ? 2 : 0;
}

// Step 10: filters the shader version cannot run fall back to BiLinear (or Driver).
void checkScalingFilter() {
  // Indexed by Interpolation - 3 for 3 to 6, while 7 uses the fifth name. For example,
  // Interpolation 5 with pixel shader version 1 rejects "BiQuad".
  static const char* names[] = {"BiLinearSharp", "Lanczos1", "BiQuad", "BiCubic", "Lanczos2"};
  if (g_interpolation >= 3 && g_interpolation <= 6 && g_pixelShaderVersion < 2)
    rejectScalingFilter(names[g_interpolation - 3]);
  else if (g_interpolation == 7 && g_pixelShaderVersion < 3)
    rejectScalingFilter(names[4]);
}

void fillPresentParameters() {
  // The back buffer takes the canvas size when FullScreen is on with FullMode 0, or when
  // Interpolation is 0. Otherwise it takes the monitor size, once both monitor dimensions are
  // known.
  bool canvasSized = (g_fullScreen && g_fullMode == 0) || g_interpolation == 0;
  int w = g_canvasWidth, h = g_canvasHeight;
  if (!canvasSized && g_monitorSize[0] > 0 && g_monitorSize[1] > 0) {
    w = g_monitorSize[0];
    h = g_monitorSize[1];
  }
  // Zeroed first, so every field not set below keeps its zero default.
  g_presentParameters = GpuPresentParams{};
  g_presentParameters.backBufferWidth = (uint32_t)(w > 0 ? w : 0);
  g_presentParameters.backBufferHeight = (uint32_t)(h > 0 ? h : 0);
  g_presentParameters.backBufferFormat = g_canvasFormat;
  g_presentParameters.backBufferCount = 1;
  g_presentParameters.swapEffect = kGpuSwapEffectDiscard;
  g_presentParameters.windowed = 1;
  g_presentParameters.enableAutoDepthStencil = 1;
  g_presentParameters.autoDepthStencilFormat = kGpuFmtD16;
  // Only bit 0 of VSyncWait is read here. Bit 1 was checked against scanline reading in
  // createDevice.
  g_presentParameters.presentationInterval =
      (g_vsyncWait & 1) ? kGpuPresentIntervalOne : kGpuPresentIntervalImmediate;
}

// Step 12: hardware vertex processing (when the setting allows it), then software, then
// the reference device.
int createTheDevice(Report& rep) {
  struct Attempt {
    GpuDeviceType type;
    uint32_t flags;
    const char* text;
  };
  static const Attempt attempts[] = {
      {kGpuDevHal, kGpuCreateHardwareVertexProcessing, "D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING"},
      {kGpuDevHal, kGpuCreateSoftwareVertexProcessing, "D3DDEVTYPE_HAL D3DCREATE_SOFTWARE_VERTEXPROCESSING"},
      {kGpuDevRef, kGpuCreateSoftwareVertexProcessing, "D3DDEVTYPE_REF D3DCREATE_SOFTWARE_VERTEXPROCESSING"},
  };
  GpuResult r = kGpuOk;
  for (int i = 0; i < 3; ++i) {
    const Attempt& a = attempts[i];
    // Every attempt adds the multithreaded flag.
    r = gpuCreateDevice(g_pDirect3D9, a.type, a.flags | kGpuCreateMultithreaded, g_presentParameters, &g_pDevice);
    // When hardware vertex processing is not allowed, a successful hardware device is released and
    // the loop goes on to software. The line logged for it then still carries D3D_OK.
    if (r == kGpuOk && i == 0 && !g_hardwareVertex) {
      gpuReleaseDevice(g_pDevice);
      g_pDevice = nullptr;
    }
    if (g_pDevice) {
      rep.line("%s D3D_OK\n", a.text);
      return 1;
    }
    rep.line("%s %s\n", a.text, d3dErrorName(r).c_str());
  }
  // Flushed first, so that the log holds every failed attempt before the error is reported.
  rep.flush();
  reportDeviceError("CreateDevice ", r);
  return 0;
}

// Lets createDevice reuse an adapter object made just before it instead of opening another one.
bool g_adapterAhead = false;  // openAdapter made the adapter object for the next createDevice

}  // namespace

void releaseDevice() {
  g_adapterAhead = false;
  // Render targets are released only while a device exists. Pixel shaders, the device and the
  // adapter object are released in that order, each pointer being nulled after it.
  if (g_pDevice) releaseRenderTargets();
  releasePixelShaders();
  gpuReleaseDevice(g_pDevice);
  g_pDevice = nullptr;
  gpuReleaseSystem(g_pDirect3D9);
  g_pDirect3D9 = nullptr;
}

int openAdapter() {
  // Opening an adapter discards any existing device and adapter object first.
  releaseDevice();
  g_pDirect3D9 = gpuCreateSystem(g_deviceWindow);
  if (!g_pDirect3D9) {
    reportError("Direct3DCreate9");
    return 0;
  }
  // The next createDevice uses this adapter object without calling openAdapter again.
  g_adapterAhead = true;
  return 1;
}

// Needs only the adapter object, not a device. Returns 0 without one or when neither the HAL nor
// the REF caps can be read.
int largestRenderTarget() {
  if (!g_pDirect3D9) return 0;
  GpuCaps caps;
  if (gpuGetDeviceCaps(g_pDirect3D9, kGpuDevHal, &caps) != kGpuOk &&
      gpuGetDeviceCaps(g_pDirect3D9, kGpuDevRef, &caps) != kGpuOk)
    return 0;
  // The smallest of the maximum texture width, height and render target size, capped at INT32_MAX
  // so the int stays positive.
  return (int)std::min({caps.maxTextureWidth, caps.maxTextureHeight, caps.maxRenderTargetSize, uint32_t{INT32_MAX}});
}

int createDevice() {
  Report rep;
  if (!g_adapterAhead && !openAdapter()) return 0;
  // The flag is consumed, so a later createDevice opens a fresh adapter unless openAdapter runs
  // again.
  g_adapterAhead = false;
  char description[512];
  GpuResult r = gpuGetAdapterDescription(g_pDirect3D9, description, sizeof description);
  if (r != kGpuOk) {
    reportDeviceError("GetAdapterIdentifier ", r);
    return 0;
  }
  // The data folder is made only when it differs from the game folder. It must exist before the
  // first flush appends to Information.txt.
  if (std::strcmp(g_dataFolder, g_gameFolder) != 0 && !ensureFolder(g_dataFolder)) return 0;
  rep.line("GetAdapterIdentifier\n");
  rep.line("\tDescription %s\n", description);
  // Flushed here, so the adapter description is logged even if a later step fails.
  rep.flush();

  GpuFormat display = kGpuFmtUnknown;
  r = gpuGetDisplayFormat(g_pDirect3D9, &display);
  if (r != kGpuOk) {
    reportDeviceError("GetAdapterDisplayMode ", r);
    return 0;
  }
  GpuCaps caps;
  GpuDeviceType type = kGpuDevHal;
  // The HAL caps are tried first, then REF. The type whose caps were read is the one chooseFormats
  // checks against.
  r = gpuGetDeviceCaps(g_pDirect3D9, kGpuDevHal, &caps);
  if (r != kGpuOk) {
    type = kGpuDevRef;
    r = gpuGetDeviceCaps(g_pDirect3D9, kGpuDevRef, &caps);
    if (r != kGpuOk) {
      reportDeviceError("GetDeviceCaps ", r);
      return 0;
    }
  }
  if (!chooseFormats(type, display)) return 0;

  g_canReadScanline = (caps.caps & kGpuCapsReadScanline) ? 1 : 0;
  // Bit 1 of VSyncWait needs scanline reading. Without it the setting becomes 1 after the report.
  if ((g_vsyncWait & 2) && !g_canReadScanline) {
    reportError(kMsgSoftwareLimiter);
    g_vsyncWait = 1;
  }
  g_hasBlendOp = (caps.primitiveMiscCaps & kGpuMiscCapsBlendOp) ? 1 : 0;
  // Point and linear scaling each need both the minification and the magnification filter.
  g_stretchPointFilter = (caps.stretchRectFilterCaps & kGpuFilterCapsMinPoint) &&
                         (caps.stretchRectFilterCaps & kGpuFilterCapsMagPoint);
  g_stretchLinearFilter = (caps.stretchRectFilterCaps & kGpuFilterCapsMinLinear) &&
                          (caps.stretchRectFilterCaps & kGpuFilterCapsMagLinear);
  writeCapsReport(rep, caps);
  rep.flush();

  // The order matters. deriveRules sets g_pixelShaderVersion, which checkScalingFilter reads.
  // fillPresentParameters then reads the Interpolation value that check may have changed, along
  // with the canvas format from chooseFormats.
  deriveRules(caps);
  checkScalingFilter();
  fillPresentParameters();
  if (!createTheDevice(rep)) return 0;
  // Written after the device exists, so VSyncWait, Interpolation, ColorMode and ColorBlend show
  // their adjusted values.
  rep.line("FullScreen%d FullMode%d WindowWidth%d VSyncWait%d\n", g_fullScreen, g_fullMode, g_windowWidth,
           g_vsyncWait);
  rep.line("Resolution%d ScreenAspect%d CacheMaxSize%d LookaHead%d\n", g_resolution, g_screenAspect,
           (int)(g_cacheMaxSize >> 20), g_lookaHead);
  rep.line("Interpolation%d TextureMax%d ColorMode%d ColorBlend%d\n", g_interpolation, g_textureMax, g_colorMode,
           g_colorBlend);
  rep.flush();

  for (int i = 0; i < 256; ++i) g_byteToUnit[i] = (float)i / 255.0f;
  clearShaderSets();
  // Pixel shaders are created only for version 2 and up. A failure returns 0 with the device
  // already created.
  if (g_pixelShaderVersion >= 2) {
    if (!createPixelShaders()) return 0;
  }
  selectCanvasFilter();
  g_rendererHooks.installTransitionDraws();
  return 1;
}
