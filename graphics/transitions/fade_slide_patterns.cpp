// The 20 fading patterns: one stage image drawn from the render texture as a canvas-size
// quad at a sub-pixel offset with a vertex alpha, over the other stage.
#include <array>

#include "graphics/blend_presets.h"
#include "graphics/canvas.h"
#include "graphics/device.h"
#include "graphics/sprites/stage_draw.h"
#include "graphics/transitions/fade_slide.h"
#include "graphics/transitions/patterns.h"
#include "graphics/transitions/transition_frame.h"
#include "graphics/motion/easing.h"

void drawRenderTextureAt(float x, float y, int alpha) {
  setScreenQuadColor((static_cast<uint32_t>(alpha) << 24) + 0xFFFFFFu);
  setScreenQuadCorners(x - 0.5f, y - 0.5f, x - 0.5f + static_cast<float>(g_patternWidth),
                       y - 0.5f + static_cast<float>(g_patternHeight));
  applyBlendPreset(1);
  drawScreenQuad(g_pRenderTexture, kGpuTexfPoint);
}

int drawFadeSlide(float x, float y, int alpha, int baseMode, int moverMode) {
  if (!drawStageInto(&g_pRenderSurface, moverMode, "SetRenderTarget Rotate 1 ")) return 0;
  if (!drawStageInto(&g_pStageSurface, baseMode, "SetRenderTarget Rotate 2 ")) return 0;
  drawRenderTextureAt(x, y, alpha);
  return 1;
}

int drawFadeScroll(float x, float y, int alpha, int dx, int dy) {
  if (!drawStageInto(&g_pRenderSurface, 0, "SetRenderTarget Rotate 1 ")) return 0;
  if (!selectTarget(&g_pStageSurface, "SetRenderTarget Rotate 2 ")) return 0;
  drawRenderTextureAt(0, 0, 255);
  drawRenderTextureAt(x, y, 255 - alpha);
  if (!drawStageInto(&g_pRenderSurface, 1, "SetRenderTarget Rotate 1 ")) return 0;
  if (!selectTarget(&g_pStageSurface, "SetRenderTarget Rotate 2 ")) return 0;
  drawRenderTextureAt(x - static_cast<float>(dx), y - static_cast<float>(dy), alpha);
  return 1;
}

namespace {

int patternW() { return g_patternWidth; }
int patternH() { return g_patternHeight; }

PatternProgress progress(uint32_t e, uint32_t t, int k) {
  return {static_cast<int32_t>(e), static_cast<int32_t>(t), k};
}

// FadeSlideIn: the new stage comes from one canvas away, fading in (sx, sy: the sign of
// each offset, 0 for none).
template <int Sx, int Sy>
int slideIn(uint32_t e, uint32_t t, int k) {
  const PatternProgress p = progress(e, t, k);
  return drawFadeSlide(static_cast<float>(Sx) * p.sF(patternW()), static_cast<float>(Sy) * p.sF(patternH()), p.g(255), 0, 1);
}

// FadeSlideOut: the old stage moves away, fading out over the new one.
template <int Sx, int Sy>
int slideOut(uint32_t e, uint32_t t, int k) {
  const PatternProgress p = progress(e, t, k);
  return drawFadeSlide(static_cast<float>(Sx) * p.gF(patternW()), static_cast<float>(Sy) * p.gF(patternH()),
                       p.s(255), 1, 0);
}

// FadeScroll: the old stage moves out fading, the new one follows one canvas behind.
template <int Sx, int Sy>
int scroll(uint32_t e, uint32_t t, int k) {
  const PatternProgress p = progress(e, t, k);
  return drawFadeScroll(static_cast<float>(Sx) * p.gF(patternW()), static_cast<float>(Sy) * p.gF(patternH()), p.g(255), Sx * patternW(),
                        Sy * patternH());
}

}  // namespace

const std::array<NamedPattern, kFadePatternCount> kFadePatterns = {{
    {"FadeSlideInUp", slideIn<0, 1>},
    {"FadeSlideInDown", slideIn<0, -1>},
    {"FadeSlideInLeft", slideIn<1, 0>},
    {"FadeSlideInRight", slideIn<-1, 0>},
    {"FadeSlideOutUp", slideOut<0, -1>},
    {"FadeSlideOutDown", slideOut<0, 1>},
    {"FadeSlideOutLeft", slideOut<-1, 0>},
    {"FadeSlideOutRight", slideOut<1, 0>},
    {"FadeSlideInLeftUp", slideIn<1, 1>},
    {"FadeSlideInRightUp", slideIn<-1, 1>},
    {"FadeSlideInLeftDown", slideIn<1, -1>},
    {"FadeSlideInRightDown", slideIn<-1, -1>},
    {"FadeSlideOutLeftUp", slideOut<-1, -1>},
    {"FadeSlideOutRightUp", slideOut<1, -1>},
    {"FadeSlideOutLeftDown", slideOut<-1, 1>},
    {"FadeSlideOutRightDown", slideOut<1, 1>},
    {"FadeScrollUp", scroll<0, -1>},
    {"FadeScrollDown", scroll<0, 1>},
    {"FadeScrollLeft", scroll<-1, 0>},
    {"FadeScrollRight", scroll<1, 0>},
}};
