// Numbers of the gpu layer. They keep the values of the Direct3D 9 names they stand
// for, so result codes, formats, states and capability bits stay as the renderer and
// its plug-ins know them.
#pragma once
#include <cstdint>

using GpuResult = int32_t;

// Result codes.
enum : GpuResult {
  // The success codes are 0 and kGpuOkNoAutoGen, and both are non-negative. Every code after them
  // has the top bit set, so as a signed GpuResult it is negative, and a result < 0 test separates
  // the two groups.
  kGpuOk = 0,
  kGpuOkNoAutoGen = 0x0876086F,
  // The unsigned literal is above INT32_MAX, so the cast is needed to fit it into the int32_t
  // type. The cast converts it modulo 2^32 to the negative value with the same bits.
  kGpuFail = (GpuResult)0x80004005u,
  kGpuOutOfMemory = (GpuResult)0x8007000Eu,
  kGpuErrOutOfVideoMemory = (GpuResult)0x8876017Cu,
  kGpuErrWasStillDrawing = (GpuResult)0x8876021Cu,
  kGpuErrWrongTextureFormat = (GpuResult)0x88760818u,
  kGpuErrUnsupportedColorOperation = (GpuResult)0x88760819u,
  kGpuErrUnsupportedColorArg = (GpuResult)0x8876081Au,
  kGpuErrUnsupportedAlphaOperation = (GpuResult)0x8876081Bu,
  kGpuErrUnsupportedAlphaArg = (GpuResult)0x8876081Cu,
  kGpuErrTooManyOperations = (GpuResult)0x8876081Du,
  kGpuErrConflictingTextureFilter = (GpuResult)0x8876081Eu,
  kGpuErrUnsupportedFactorValue = (GpuResult)0x8876081Fu,
  kGpuErrConflictingRenderState = (GpuResult)0x88760821u,
  kGpuErrUnsupportedTextureFilter = (GpuResult)0x88760822u,
  kGpuErrConflictingTexturePalette = (GpuResult)0x88760826u,
  kGpuErrDriverInternalError = (GpuResult)0x88760827u,
  kGpuErrNotFound = (GpuResult)0x88760866u,
  kGpuErrMoreData = (GpuResult)0x88760867u,
  kGpuErrDeviceLost = (GpuResult)0x88760868u,
  kGpuErrDeviceNotReset = (GpuResult)0x88760869u,
  kGpuErrNotAvailable = (GpuResult)0x8876086Au,
  kGpuErrInvalidDevice = (GpuResult)0x8876086Bu,
  kGpuErrInvalidCall = (GpuResult)0x8876086Cu,
  kGpuErrDriverInvalidCall = (GpuResult)0x8876086Du,
};

// Formats (D3DFORMAT).
enum GpuFormat : int32_t {
  kGpuFmtUnknown = 0,
  // Written as a 32-bit 0xAARRGGBB word, an A8R8G8B8 pixel lies in little-endian memory as B, G,
  // R, A, the byte order the fake driver's pixels use.
  kGpuFmtA8R8G8B8 = 21,
  kGpuFmtX8R8G8B8 = 22,
  kGpuFmtR5G6B5 = 23,
  kGpuFmtA4R4G4B4 = 26,
  kGpuFmtD16 = 80,
};

enum GpuDeviceType : int32_t { kGpuDevHal = 1, kGpuDevRef = 2, kGpuDevSw = 3, kGpuDevNullRef = 4 };

// Creation flags.
enum : uint32_t {
  // These flags share one creation word and combine with |, e.g. kGpuCreateMultithreaded |
  // kGpuCreateHardwareVertexProcessing = 0x44.
  kGpuCreateMultithreaded = 0x4,
  kGpuCreateSoftwareVertexProcessing = 0x20,
  kGpuCreateHardwareVertexProcessing = 0x40,
};

// Texture usage and pools.
enum : uint32_t { kGpuUsageRenderTarget = 0x1 };
enum GpuPool : int32_t { kGpuPoolDefault = 0, kGpuPoolManaged = 1, kGpuPoolSystemMem = 2 };
enum : uint32_t { kGpuLockDiscard = 0x2000, kGpuLockReadOnly = 0x10 };

enum : uint32_t { kGpuClearTarget = 1, kGpuClearZBuffer = 2 };

// kGpuPresentIntervalImmediate is the top bit alone, so one interval mask can hold it together
// with kGpuPresentIntervalOne; fakeCaps reports 0x80000001.
enum : uint32_t { kGpuPresentIntervalOne = 0x1, kGpuPresentIntervalImmediate = 0x80000000u };
enum : int32_t { kGpuSwapEffectDiscard = 1 };

// Render states (D3DRENDERSTATETYPE).
enum GpuRenderState : int32_t {
  // Each value indexes GpuDevice::renderStates, which has kGpuRsCount entries, so any state added
  // here must stay below 256.
  kGpuRsZEnable = 7,
  kGpuRsZWriteEnable = 14,
  kGpuRsAlphaTestEnable = 15,
  kGpuRsLastPixel = 16,
  kGpuRsSrcBlend = 19,
  kGpuRsDestBlend = 20,
  kGpuRsCullMode = 22,
  kGpuRsDitherEnable = 26,
  kGpuRsAlphaBlendEnable = 27,
  kGpuRsTextureFactor = 60,
  kGpuRsClipping = 136,
  kGpuRsLighting = 137,
  kGpuRsColorVertex = 141,
  kGpuRsMultiSampleAntialias = 161,
  kGpuRsBlendOp = 171,
  kGpuRsScissorTestEnable = 174,
  kGpuRsBlendFactor = 193,
  kGpuRsCount = 256,
};
enum : uint32_t { kGpuCullNone = 1, kGpuCullCw = 2, kGpuCullCcw = 3 };

// Blend factors (D3DBLEND) and operations (D3DBLENDOP).
enum : uint32_t {
  // Each factor f has its capability bit at 1 << (f - 1) among the kGpuBlendCaps values:
  // kGpuBlendSrcAlphaSat = 11 gives 0x400, and kGpuBlendBlendFactor = 14 gives 0x2000.
  kGpuBlendZero = 1, kGpuBlendOne = 2, kGpuBlendSrcColor = 3, kGpuBlendInvSrcColor = 4,
  kGpuBlendSrcAlpha = 5, kGpuBlendInvSrcAlpha = 6, kGpuBlendDestAlpha = 7, kGpuBlendInvDestAlpha = 8,
  kGpuBlendDestColor = 9, kGpuBlendInvDestColor = 10, kGpuBlendSrcAlphaSat = 11,
  kGpuBlendBlendFactor = 14, kGpuBlendInvBlendFactor = 15,
};
enum : uint32_t {
  kGpuBlendOpAdd = 1, kGpuBlendOpSubtract = 2, kGpuBlendOpRevSubtract = 3, kGpuBlendOpMin = 4, kGpuBlendOpMax = 5,
};

// Texture stage states (D3DTEXTURESTAGESTATETYPE), operations (D3DTOP) and arguments (D3DTA).
enum GpuStageState : int32_t {
  // These values index the second dimension of GpuDevice::stageStates[8][kGpuTssCount], and
  // kGpuTssCount = 33 covers 0 to 32.
  kGpuTssColorOp = 1, kGpuTssColorArg1 = 2, kGpuTssColorArg2 = 3,
  kGpuTssAlphaOp = 4, kGpuTssAlphaArg1 = 5, kGpuTssAlphaArg2 = 6,
  kGpuTssTexCoordIndex = 11,
  kGpuTssCount = 33,
};
enum : uint32_t {
  // The same 1 << (op - 1) rule links an operation to its kGpuTexOpCaps bit: kGpuTopAdd = 7 gives
  // 0x40, and kGpuTopSubtract = 10 gives 0x200.
  kGpuTopDisable = 1, kGpuTopSelectArg1 = 2, kGpuTopSelectArg2 = 3, kGpuTopModulate = 4,
  kGpuTopModulate2x = 5, kGpuTopModulate4x = 6, kGpuTopAdd = 7, kGpuTopAddSigned = 8,
  kGpuTopAddSigned2x = 9, kGpuTopSubtract = 10, kGpuTopAddSmooth = 11,
  kGpuTopBlendDiffuseAlpha = 12, kGpuTopBlendTextureAlpha = 13, kGpuTopBlendFactorAlpha = 14,
  kGpuTopBlendTextureAlphaPm = 15, kGpuTopBlendCurrentAlpha = 16,
};
enum : uint32_t {
  // The first four values pick a source. kGpuTaComplement and kGpuTaAlphaReplicate are modifier
  // bits OR'd onto one, e.g. kGpuTaTexture | kGpuTaComplement = 0x12.
  kGpuTaDiffuse = 0, kGpuTaCurrent = 1, kGpuTaTexture = 2, kGpuTaTFactor = 3,
  kGpuTaComplement = 0x10, kGpuTaAlphaReplicate = 0x20,
};

// Sampler states (D3DSAMPLERSTATETYPE), filters (D3DTEXTUREFILTERTYPE), addressing.
enum GpuSamplerState : int32_t {
  kGpuSampAddressU = 1, kGpuSampAddressV = 2, kGpuSampMagFilter = 5, kGpuSampMinFilter = 6,
  kGpuSampMipFilter = 7, kGpuSampCount = 14,
};
enum : uint32_t { kGpuTexfNone = 0, kGpuTexfPoint = 1, kGpuTexfLinear = 2 };
// Address modes follow the same 1 << (mode - 1) rule to their kGpuAddressCaps bits, e.g.
// kGpuAddressClamp = 3 gives 0x4.
enum : uint32_t { kGpuAddressWrap = 1, kGpuAddressMirror = 2, kGpuAddressClamp = 3 };

// Transforms (D3DTRANSFORMSTATETYPE).
enum GpuTransform : int32_t { kGpuTsView = 2, kGpuTsProjection = 3, kGpuTsWorld = 256 };

// Vertex formats (D3DFVF bits) and primitive types.
enum : uint32_t {
  // kGpuFvfTex1 to kGpuFvfTex8 are counts, not separate flags. The number of coordinate sets is
  // (fvf & kGpuFvfTexCountMask) >> kGpuFvfTexCountShift, so 0x200 gives 2 and 0x100 | 0x200 gives
  // 3.
  kGpuFvfXyz = 0x002, kGpuFvfXyzRhw = 0x004, kGpuFvfDiffuse = 0x040,
  kGpuFvfTex1 = 0x100, kGpuFvfTex2 = 0x200, kGpuFvfTex4 = 0x400, kGpuFvfTex8 = 0x800,
  kGpuFvfTexCountMask = 0xF00, kGpuFvfTexCountShift = 8,
};
enum GpuPrimitive : int32_t {
  kGpuPrimTriangleList = 4, kGpuPrimTriangleStrip = 5, kGpuPrimTriangleFan = 6,
};

// Capability bits (D3DCAPS9 fields).
enum : uint32_t {
  // Each group belongs to its own GpuCaps word, and values repeat between groups:
  // kGpuBlendCapsZero, kGpuTexOpCapsDisable and kGpuAddressCapsWrap are all 0x1. A bit therefore
  // means something only when tested against its matching field.
  kGpuCapsReadScanline = 0x00020000,
  kGpuCaps2CanManageResource = 0x10000000, kGpuCaps2DynamicTextures = 0x20000000,
  kGpuCaps3AlphaFullscreenFlipOrDiscard = 0x20, kGpuCaps3CopyToVidMem = 0x100, kGpuCaps3CopyToSystemMem = 0x200,
  kGpuDevCapsTextureNonLocalVidMem = 0x1000, kGpuDevCapsDrawPrimTlVertex = 0x400,
  kGpuDevCapsHwTransformAndLight = 0x10000, kGpuDevCapsPureDevice = 0x100000,
  kGpuMiscCapsBlendOp = 0x800, kGpuMiscCapsSeparateAlphaBlend = 0x20000,
  kGpuBlendCapsZero = 0x1, kGpuBlendCapsOne = 0x2, kGpuBlendCapsSrcColor = 0x4, kGpuBlendCapsInvSrcColor = 0x8,
  kGpuBlendCapsSrcAlpha = 0x10, kGpuBlendCapsInvSrcAlpha = 0x20, kGpuBlendCapsDestAlpha = 0x40,
  kGpuBlendCapsInvDestAlpha = 0x80, kGpuBlendCapsDestColor = 0x100, kGpuBlendCapsInvDestColor = 0x200,
  kGpuBlendCapsSrcAlphaSat = 0x400, kGpuBlendCapsBlendFactor = 0x2000,
  kGpuTexCapsPow2 = 0x2, kGpuTexCapsAlpha = 0x4, kGpuTexCapsSquareOnly = 0x20,
  kGpuTexCapsNonPow2Conditional = 0x100, kGpuTexCapsMipMap = 0x4000,
  // Each filter direction has its own byte: minify in bits 8-9, mip in 16-17 and magnify in 24-25,
  // with point below linear in each.
  kGpuFilterCapsMinPoint = 0x100, kGpuFilterCapsMinLinear = 0x200, kGpuFilterCapsMipPoint = 0x10000,
  kGpuFilterCapsMipLinear = 0x20000, kGpuFilterCapsMagPoint = 0x1000000, kGpuFilterCapsMagLinear = 0x2000000,
  kGpuAddressCapsWrap = 0x1, kGpuAddressCapsMirror = 0x2, kGpuAddressCapsClamp = 0x4,
  kGpuAddressCapsMirrorOnce = 0x20,
  kGpuTexOpCapsDisable = 0x1, kGpuTexOpCapsSelectArg1 = 0x2, kGpuTexOpCapsSelectArg2 = 0x4,
  kGpuTexOpCapsModulate = 0x8, kGpuTexOpCapsAdd = 0x40, kGpuTexOpCapsSubtract = 0x200,
  kGpuTexOpCapsBlendCurrentAlpha = 0x8000,
};
// Shader versions as the caps word holds them: 0xFFFF0000 | major << 8 | minor.
constexpr uint32_t gpuPixelShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFF0000u | major << 8 | minor; }
// Vertex versions carry 0xFFFE in the high half instead of 0xFFFF, so the two kinds never compare
// equal; gpuVertexShaderVersion(3, 0) is 0xFFFE0300. Versions of one kind order correctly only
// while major and minor each stay below 256, since larger values spill into the next field.
constexpr uint32_t gpuVertexShaderVersion(uint32_t major, uint32_t minor) { return 0xFFFE0000u | major << 8 | minor; }
