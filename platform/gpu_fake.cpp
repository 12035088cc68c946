// The fake driver: no window, no GL. Render targets are CPU pixels (B, G, R, A) that
// clears and copies fill; draws are only logged. Caps are those the GL driver reports
// on a typical machine, with a fixed largest texture.
#include <algorithm>
#include <cstring>

#include "platform/gpu_internal.h"

// Named: the GL driver has functions of the same names.
namespace {
namespace fake {

GpuCaps fakeCaps() {
  GpuCaps c;
  c.caps = kGpuCapsReadScanline;
  c.caps2 = kGpuCaps2CanManageResource | kGpuCaps2DynamicTextures;
  c.caps3 = kGpuCaps3AlphaFullscreenFlipOrDiscard | kGpuCaps3CopyToVidMem | kGpuCaps3CopyToSystemMem;
  c.presentationIntervals = kGpuPresentIntervalImmediate | kGpuPresentIntervalOne;
  c.devCaps = kGpuDevCapsDrawPrimTlVertex | kGpuDevCapsHwTransformAndLight;
  c.primitiveMiscCaps = kGpuMiscCapsBlendOp | kGpuMiscCapsSeparateAlphaBlend;
  // 0x3FFF sets bits 0 to 13, which by the 1 << (f - 1) rule are blend factors 1 to 14.
  c.srcBlendCaps = c.destBlendCaps = 0x3FFF;
  c.textureCaps = kGpuTexCapsAlpha | kGpuTexCapsMipMap;
  c.textureFilterCaps = kGpuFilterCapsMinPoint | kGpuFilterCapsMinLinear | kGpuFilterCapsMipPoint |
                        kGpuFilterCapsMipLinear | kGpuFilterCapsMagPoint | kGpuFilterCapsMagLinear;
  c.textureAddressCaps = kGpuAddressCapsWrap | kGpuAddressCapsMirror | kGpuAddressCapsClamp;
  c.maxTextureWidth = c.maxTextureHeight = c.maxTextureRepeat = c.maxRenderTargetSize = 8192;
  // 0xFFFF sets bits 0 to 15, which are texture operations 1 to 16, the whole kGpuTop range in
  // gpu_constants.h.
  c.textureOpCaps = 0xFFFF;
  c.maxTextureBlendStages = 3;
  c.maxSimultaneousTextures = 3;
  c.vertexShaderVersion = gpuVertexShaderVersion(3, 0);
  c.maxVertexShaderConst = 256;
  c.pixelShaderVersion = gpuPixelShaderVersion(3, 0);
  c.pixelShader1xMaxValue = 65504.0f;
  c.numSimultaneousRTs = 1;
  c.stretchRectFilterCaps =
      kGpuFilterCapsMinPoint | kGpuFilterCapsMagPoint | kGpuFilterCapsMinLinear | kGpuFilterCapsMagLinear;
  return c;
}

// Only the description and caps are filled; no window or GL context is opened, and sampleCounts is
// left as it was.
GpuResult createSystem(GpuSystem* s) {
  s->description = "Fake gpu (recording)";
  s->caps = fakeCaps();
  return kGpuOk;
}
void releaseSystem(GpuSystem*) {}
GpuResult createDevice(GpuDevice*) { return kGpuOk; }
void releaseDevice(GpuDevice*) {}
GpuResult reset(GpuDevice*) { return kGpuOk; }

// Only render targets get pixels: width * height * 4 zero bytes whatever the format, e.g. 640 x
// 480 gives 1,228,800. The size_t cast keeps the product from wrapping in 32 bits.
GpuResult createTexture(GpuTexture* t) {
  if (t->usage & kGpuUsageRenderTarget) t->fakePixels.assign((size_t)t->width * t->height * 4, 0);
  return kGpuOk;
}
// By the standard library's rules, clear() empties the vector but may keep its capacity.
void releaseTexture(GpuTexture* t) { t->fakePixels.clear(); }
GpuResult createShader(GpuPixelShader*) { return kGpuOk; }
void releaseShader(GpuPixelShader*) {}

// Writes the colour into every pixel of rect on the current render target, whose texture must have
// render-target usage and must contain rect. The flags are not read, since no depth is kept.
// 0xAARRGGBB splits low byte first, so 0xFF102030 is stored as 30 20 10 FF, the B, G, R, A order.
GpuResult clear(GpuDevice* d, const GpuRect& r, uint32_t, uint32_t color) {
  GpuTexture* t = d->renderTarget->texture;
  uint8_t px[4] = {(uint8_t)color, (uint8_t)(color >> 8), (uint8_t)(color >> 16), (uint8_t)(color >> 24)};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) std::memcpy(&t->fakePixels[((size_t)y * t->width + x) * 4], px, 4);
  return kGpuOk;
}

// Draws change no pixels.
GpuResult draw(GpuDevice*, GpuPrimitive, uint32_t, const void*, uint32_t) { return kGpuOk; }

// Scales by nearest pixel: each destination pixel takes the source pixel under its centre, sy =
// top + (2y + 1) * sh / (2 * dh). Halving 4 rows into 2 takes rows 1 and 3, and doubling 2 rows
// into 4 takes 0, 0, 1, 1. The 64-bit product cannot overflow, the filter argument is not read,
// and an empty destination rect copies nothing.
GpuResult stretchRect(GpuDevice*, GpuTexture* s, const GpuRect& sr, GpuTexture* t, const GpuRect& dr, uint32_t) {
  int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  for (int y = 0; y < dh; ++y) {
    int sy = sr.top + (int)(((int64_t)y * 2 + 1) * sh / (2 * dh));
    for (int x = 0; x < dw; ++x) {
      int sx = sr.left + (int)(((int64_t)x * 2 + 1) * sw / (2 * dw));
      std::memcpy(&t->fakePixels[((size_t)(dr.top + y) * t->width + dr.left + x) * 4],
                  &s->fakePixels[((size_t)sy * s->width + sx) * 4], 4);
    }
  }
  return kGpuOk;
}

// Packs the rect tightly into out at w * 4 bytes per row, so out needs w * h * 4 bytes; for
// [2,1,5,3] it copies 12 bytes from each of rows 1 and 2.
GpuResult readSurface(GpuDevice*, GpuTexture* t, const GpuRect& r, uint8_t* out) {
  int w = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y)
    std::memcpy(out + (size_t)(y - r.top) * w * 4, &t->fakePixels[((size_t)y * t->width + r.left) * 4], (size_t)w * 4);
  return kGpuOk;
}

GpuResult present(GpuDevice*, const GpuRect&, const GpuRect*) { return kGpuOk; }
void setSwapInterval(GpuDevice*, uint32_t) {}

}  // namespace fake
}  // namespace

// The entries are positional, so their order must match the member order of GpuDriver.
const GpuDriver g_gpuFakeDriver = {
    fake::createSystem,  fake::releaseSystem, fake::createDevice, fake::releaseDevice, fake::reset,
    fake::createTexture, fake::releaseTexture, fake::createShader, fake::releaseShader, fake::clear,
    fake::draw,          fake::stretchRect,   fake::readSurface,  fake::present,       fake::setSwapInterval,
};
