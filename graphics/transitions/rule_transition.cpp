// Rule transition: loading the rule image and the two per-frame draws.
#include "graphics/transitions/rule_transition.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/blend_presets.h"
#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/shaders.h"
#include "graphics/transitions/transition_tables.h"
#include "graphics/transitions/transition_frame.h"
#include "graphics/motion/easing.h"
#include "images/blend.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "images/resize.h"
#include "script/script.h"
#include "runtime/screen_state.h"

ScreenQuad2Vertex g_screenQuad2[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0, 0},
                                      {799.5f, -0.5f, 0, 1, 1, 0, 1, 0},
                                      {-0.5f, 599.5f, 0, 1, 0, 1, 0, 1},
                                      {799.5f, 599.5f, 0, 1, 1, 1, 1, 1}};

namespace {

// With the discard flag first, then without (refused for managed textures on some drivers).
GpuResult lockForWrite(GpuTexture* texture, GpuLockedRect* locked) {
  GpuResult r = gpuLockRect(texture, 0, locked, nullptr, kGpuLockDiscard);
  if (r != kGpuOk) r = gpuLockRect(texture, 0, locked, nullptr, 0);
  return r;
}

// Both stages, then the alpha blend the combination is drawn with.
bool drawBothStages(const char* first, const char* second) {
  if (!drawStageInto(&g_pRenderSurface, 1, first)) return false;
  if (!drawStageInto(&g_pStageSurface, 0, second)) return false;
  applyBlendPreset(1);
  return true;
}

// Point sampling on both samplers, the far corners at the canvas, the quad drawn.
void drawQuad2() {
  GpuDevice* d = g_pDevice;
  gpuSetFvf(d, kGpuFvfXyzRhw | kGpuFvfTex2);
  for (uint32_t s = 0; s < 2; ++s) {
    gpuSetSamplerState(d, s, kGpuSampMipFilter, kGpuTexfNone);
    gpuSetSamplerState(d, s, kGpuSampMinFilter, kGpuTexfPoint);
    gpuSetSamplerState(d, s, kGpuSampMagFilter, kGpuTexfPoint);
  }
  const float right = static_cast<float>(g_canvasWidth) - 0.5f, bottom = static_cast<float>(g_canvasHeight) - 0.5f;
  g_screenQuad2[1].x = g_screenQuad2[3].x = right;
  g_screenQuad2[2].y = g_screenQuad2[3].y = bottom;
  gpuDrawPrimitiveUP(d, kGpuPrimTriangleStrip, 2, g_screenQuad2, sizeof(ScreenQuad2Vertex));
}

int softnessInEffect() { return g_effectRunning < 1 ? 1 : g_effectRunning; }

}  // namespace

int StageStart(char* path) {
  Image* image = loadCachedImage(path, nullptr, true, false);
  if (!image) return 0;
  if (image->width != g_canvasWidth || image->height != g_canvasHeight)
    resizeImage2(&image, g_canvasWidth, g_canvasHeight, 1, 1, 1);
  GpuLockedRect locked;
  GpuResult r = lockForWrite(g_pMaskTexture, &locked);
  if (r != kGpuOk) {
    errorc("StageStart LockRect " + d3dErrorName(r), 1);
    freeImage(&image);
    return 0;
  }
  const int rows = std::min(image->height, g_canvasHeight);
  const size_t bytes = static_cast<size_t>(std::min(image->width, g_canvasWidth)) * 4;
  for (int y = 0; y < rows; ++y)
    g_writeTextureRow(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                      image->pixels + static_cast<size_t>(y) * image->width, bytes);
  freeImage(&image);
  r = gpuUnlockRect(g_pMaskTexture, 0);
  if (r != kGpuOk) {
    errorc("StageStart UnlockRect " + d3dErrorName(r), 1);
    return 0;
  }
  return 1;
}

namespace {

// One row of a 32-bit mask: alpha = ramp row v at 255 + p - blue. The vector form computes
// clamp(255 (p - b) / v, 0, 255) with a float division: 255 (p - b) and v are exact in
// single precision and a quotient that is not a whole number lies at least 1 / 511 from
// one, so the correctly rounded quotient truncates to the ramp's entry.
void ruleRow32(uint8_t* row, uint32_t width, const uint8_t* ramp, int p, int v) {
  uint32_t x = 0;
#if defined(__SSE2__)
  const __m128i progress = _mm_set1_epi32(p), low = _mm_set1_epi32(0xFF), colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128 divisor = _mm_set1_ps(static_cast<float>(v)), zero = _mm_setzero_ps(), full = _mm_set1_ps(255.0f);
  for (; x + 4 <= width; x += 4) {
    __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
    const __m128i d = _mm_sub_epi32(progress, _mm_and_si128(px, low));
    const __m128i n = _mm_sub_epi32(_mm_slli_epi32(d, 8), d);  // 255 d
    __m128 q = _mm_div_ps(_mm_cvtepi32_ps(n), divisor);
    q = _mm_min_ps(_mm_max_ps(q, zero), full);
    const __m128i a = _mm_slli_epi32(_mm_cvttps_epi32(q), 24);
    px = _mm_or_si128(_mm_and_si128(px, colour), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x), px);
  }
#else
  (void)p;
  (void)v;
#endif
  for (; x < width; ++x) row[4 * x + 3] = ramp[-static_cast<int>(row[4 * x])];
}

// One row of a 4-4-4-4 mask: the alpha nibble = clamp(15 (p4 - blue nibble) / v4, 0, 15),
// computed as in ruleRow32; the rest of the row goes through a 16-entry table.
void ruleRow16(uint8_t* row, uint32_t width, const uint8_t* ramp, int p4, int v4) {
  auto* words = reinterpret_cast<uint16_t*>(row);
  uint32_t x = 0;
#if defined(__SSE2__)
  const __m128i progress = _mm_set1_epi16(static_cast<int16_t>(p4)), low = _mm_set1_epi16(0x0F),
                keep = _mm_set1_epi16(0x0FFF), fifteen = _mm_set1_epi16(15);
  const __m128 divisor = _mm_set1_ps(static_cast<float>(v4)), zero = _mm_setzero_ps(), full = _mm_set1_ps(15.0f);
  auto alpha = [&](__m128i n32) {
    const __m128 q = _mm_min_ps(_mm_max_ps(_mm_div_ps(_mm_cvtepi32_ps(n32), divisor), zero), full);
    return _mm_cvttps_epi32(q);
  };
  for (; x + 8 <= width; x += 8) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x));
    const __m128i n = _mm_mullo_epi16(_mm_sub_epi16(progress, _mm_and_si128(w, low)), fifteen);
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(n, n), 16), hi = _mm_srai_epi32(_mm_unpackhi_epi16(n, n), 16);
    const __m128i a = _mm_slli_epi16(_mm_packs_epi32(alpha(lo), alpha(hi)), 12);
    w = _mm_or_si128(_mm_and_si128(w, keep), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words + x), w);
  }
#else
  (void)p4;
  (void)v4;
#endif
  uint16_t alphaOf[16];
  for (int b = 0; b < 16; ++b) alphaOf[b] = static_cast<uint16_t>(ramp[-b] << 8);
  for (; x < width; ++x) {
    uint16_t w;
    std::memcpy(&w, words + x, 2);
    w = static_cast<uint16_t>((w & 0x0FFF) | alphaOf[w & 0x0F]);
    std::memcpy(words + x, &w, 2);
  }
}

}  // namespace

bool rewriteRuleAlpha(GpuTexture* mask, int softness, int32_t elapsed, int32_t total, int easing) {
  ensureRuleTables();
  GpuLockedRect locked;
  GpuResult r = lockForWrite(mask, &locked);
  if (r != kGpuOk) {
    errorc("StageTransition LockRect " + d3dErrorName(r), 1);
    return false;
  }
  uint32_t width = 0, height = 0;
  gpuGetTextureSize(mask, &width, &height);
  // The ramps end at row 511; an eased progress that overshoots stays inside the row.
  const int v = std::clamp(softness, 1, 511);
  uint8_t* bits = static_cast<uint8_t*>(locked.bits);
  if (gpuGetTextureFormat(mask) == kGpuFmtA4R4G4B4) {
    // Below 16 the 4-bit row would be 0 (all hidden): row 1 gives the hard edge instead.
    const int v4 = std::max(v >> 4, 1);
    const int p4 = std::clamp(tweenInt(v4 + 15, elapsed, total, easing), 0, 48);
    for (uint32_t y = 0; y < height; ++y)
      ruleRow16(bits + static_cast<size_t>(y) * locked.pitch, width, &g_ruleAlphaTable4[v4][15 + p4], p4, v4);
  } else {
    const int p = std::clamp(tweenInt(v + 255, elapsed, total, easing), 0, 768);
    for (uint32_t y = 0; y < height; ++y)
      ruleRow32(bits + static_cast<size_t>(y) * locked.pitch, width, &g_ruleAlphaTable[v][255 + p], p, v);
  }
  r = gpuUnlockRect(mask, 0);
  if (r != kGpuOk) {
    errorc("StageTransition UnlockRect " + d3dErrorName(r), 1);
    return false;
  }
  return true;
}

int StageTransition(uint32_t elapsed, uint32_t total, int easing) {
  if (!drawBothStages("SetRenderTarget Stage 1 ", "SetRenderTarget Stage 2 ")) return 0;
  if (!rewriteRuleAlpha(g_pMaskTexture, softnessInEffect(), static_cast<int32_t>(elapsed),
                        static_cast<int32_t>(total), easing))
    return 0;
  GpuDevice* d = g_pDevice;
  gpuSetPixelShader(d, nullptr);
  // Stage 0: the mask's alpha; stage 1: the new stage's colour.
  gpuSetTextureStageState(d, 1, kGpuTssColorOp, kGpuTopSelectArg1);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg2, kGpuTaDiffuse);
  gpuSetTexture(d, 0, g_pMaskTexture);
  gpuSetTexture(d, 1, g_pRenderTexture);
  drawQuad2();
  gpuSetTextureStageState(d, 1, kGpuTssColorOp, kGpuTopDisable);
  gpuSetTexture(d, 1, nullptr);
  return 1;
}

int drawRuleShader(uint32_t elapsed, uint32_t total, int easing) {
  if (!drawBothStages("SetRenderTarget Shader 1 ", "SetRenderTarget Shader 2 ")) return 0;
  const int v = softnessInEffect();
  const float p = tweenFloat(v + 255, static_cast<int32_t>(elapsed), static_cast<int32_t>(total), easing);
  const float constants[2][4] = {{255.0f / static_cast<float>(v), 0, 0, 0}, {p / 255.0f, 0, 0, 0}};
  GpuDevice* d = g_pDevice;
  gpuSetPixelShaderConstantF(d, 0, &constants[0][0], 2);
  gpuSetPixelShader(d, g_pMaskFadeShader);
  gpuSetTexture(d, 0, g_pRenderTexture);
  gpuSetTexture(d, 1, g_pMaskTexture);
  drawQuad2();
  gpuSetPixelShader(d, nullptr);
  gpuSetTexture(d, 1, nullptr);
  return 1;
}

void installRuleShaderDraw() {
  if (g_pixelShaderVersion >= 2 && g_pMaskFadeShader) transitionDraw[3] = drawRuleShader;
}
