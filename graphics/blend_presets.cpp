// Blend presets: blend operation and factors, and the stage-1 colour set-up of the modes
// that need one (subtract without a blend operation, multiply, screen and the others).
#include "graphics/blend_presets.h"

#include "graphics/device.h"

namespace {

void state(GpuRenderState s, uint32_t v) { gpuSetRenderState(g_pDevice, s, v); }
void stage1(GpuStageState s, uint32_t v) { gpuSetTextureStageState(g_pDevice, 1, s, v); }
void blend(uint32_t op, uint32_t src, uint32_t dest) {
  state(kGpuRsBlendOp, op);
  state(kGpuRsSrcBlend, src);
  state(kGpuRsDestBlend, dest);
}

// Stage 1 blends the source towards a factor by its alpha: transparent parts become the
// factor colour (black for subtract, white for multiply and darken).
void blendTowardsFactor(uint32_t factor) {
  stage1(kGpuTssColorOp, kGpuTopBlendCurrentAlpha);
  stage1(kGpuTssColorArg1, kGpuTaCurrent);
  stage1(kGpuTssColorArg2, kGpuTaTFactor);
  state(kGpuRsTextureFactor, factor);
}

// Stage 1 premultiplies the source colour by its alpha.
void premultiply() {
  stage1(kGpuTssColorOp, kGpuTopModulate);
  stage1(kGpuTssColorArg1, kGpuTaCurrent | kGpuTaAlphaReplicate);
  stage1(kGpuTssColorArg2, kGpuTaCurrent);
}

void blendPresetCopy() {
  stage1(kGpuTssColorOp, kGpuTopDisable);
  blend(kGpuBlendOpAdd, kGpuBlendOne, kGpuBlendZero);
}
void blendPresetAlpha() {
  stage1(kGpuTssColorOp, kGpuTopDisable);
  blend(kGpuBlendOpAdd, kGpuBlendSrcAlpha, kGpuBlendInvSrcAlpha);
}
void blendPresetAdd() {
  stage1(kGpuTssColorOp, kGpuTopDisable);
  blend(kGpuBlendOpAdd, kGpuBlendSrcAlpha, kGpuBlendOne);
}
void blendPresetSubtract() {
  if (g_hasBlendOp) {
    stage1(kGpuTssColorOp, kGpuTopDisable);
    blend(kGpuBlendOpRevSubtract, kGpuBlendSrcAlpha, kGpuBlendOne);
  } else {
    blendTowardsFactor(0xFF000000u);
    blend(kGpuBlendOpAdd, kGpuBlendZero, kGpuBlendInvSrcColor);
  }
}
void blendPresetMultiply() {
  blendTowardsFactor(0xFFFFFFFFu);
  blend(kGpuBlendOpAdd, kGpuBlendZero, kGpuBlendSrcColor);
}
void blendPresetScreen() {
  premultiply();
  blend(kGpuBlendOpAdd, kGpuBlendInvDestColor, kGpuBlendOne);
}
// MIN and MAX ignore the factors, which stay as they were.
void blendPresetLighten() {
  premultiply();
  state(kGpuRsBlendOp, kGpuBlendOpMax);
}
void blendPresetDarken() {
  blendTowardsFactor(0xFFFFFFFFu);
  state(kGpuRsBlendOp, kGpuBlendOpMin);
}
void blendPresetExclusion() {
  premultiply();
  blend(kGpuBlendOpAdd, kGpuBlendInvDestColor, kGpuBlendInvSrcColor);
}

}  // namespace

const BlendPresetFn blendPresets[9] = {blendPresetCopy,   blendPresetAlpha,   blendPresetAdd,
                                       blendPresetSubtract, blendPresetMultiply, blendPresetScreen,
                                       blendPresetLighten, blendPresetDarken,  blendPresetExclusion};

void applyBlendPreset(int mode) { blendPresets[mode >= 0 && mode < 9 ? mode : 1](); }
