// Stage draw: the order walk, group render textures and the sprite blits (plain, with a
// colour operation, masked by shader or by the fixed-function stages, cross-faded).
#include "graphics/sprites/stage_draw.h"

#include <cstring>
#include <string>

#include "graphics/blend_presets.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/shaders.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_geometry.h"
#include "graphics/sprites/sprite_movie_hooks.h"
#include "graphics/text_hooks.h"
#include "settings/settings.h"
#include "images/blend.h"
#include "runtime/log.h"
#include "script/script.h"
#include "runtime/screen_state.h"

namespace {

// Vertex formats of the two blit kinds: one texture-coordinate set for the plain blit, two for the
// blits that sample a mask or a second image. Every draw still steps over a full SpriteVertex.
constexpr uint32_t kFvfSprite1 = kGpuFvfXyz | kGpuFvfDiffuse | kGpuFvfTex1;
constexpr uint32_t kFvfSprite2 = kGpuFvfXyz | kGpuFvfDiffuse | kGpuFvfTex2;

// Both samplers use linear filtering for minification, magnification and mip levels. drawStage
// sets them at its start and again after the message text, which leaves point sampling behind.
void setSamplersLinear() {
  for (uint32_t s = 0; s < 2; ++s) {
    gpuSetSamplerState(g_pDevice, s, kGpuSampMipFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMinFilter, kGpuTexfLinear);
    gpuSetSamplerState(g_pDevice, s, kGpuSampMagFilter, kGpuTexfLinear);
  }
}

void setTransforms(const Sprite* q) {
  gpuSetTransform(g_pDevice, kGpuTsWorld, q->worldMatrix);
  gpuSetTransform(g_pDevice, kGpuTsView, q->viewMatrix);
  gpuSetTransform(g_pDevice, kGpuTsProjection, q->projectionMatrix);
}

// Colour operation of a sprite on a texture stage: op(CURRENT, the sprite's colour).
void setColourOperation(uint32_t stage, const Sprite* q) {
  // On the fixed-function path the sprite's shaderIndex is the colour operation itself. It
  // combines the stage's incoming colour with the texture factor, which holds the sprite's colour.
  gpuSetTextureStageState(g_pDevice, stage, kGpuTssColorOp, static_cast<uint32_t>(q->shaderIndex));
  gpuSetTextureStageState(g_pDevice, stage, kGpuTssColorArg1, kGpuTaCurrent);
  gpuSetTextureStageState(g_pDevice, stage, kGpuTssColorArg2, kGpuTaTFactor);
  gpuSetRenderState(g_pDevice, kGpuRsTextureFactor, static_cast<uint32_t>(q->color));
}

// The tile's four corners form a two-triangle strip in the template's order. The vertices always
// come from the state object q, even when the textures come from another object.
void drawTile(const Sprite* q, int t) {
  gpuDrawPrimitiveUP(g_pDevice, kGpuPrimTriangleStrip, 2, q->vertices[t], sizeof(SpriteVertex));
}

// A sprite's shader slot: the shader, or null for an empty slot (an index outside the
// table counts as one).
GpuPixelShader* shaderSlot(GpuPixelShader* const (&table)[12], int index) {
  // An index outside 0-11 gives null, the same as an empty slot.
  return index >= 0 && index < 12 ? table[index] : nullptr;
}

// The colour as shader constants (R, G, B, A) / 255.
void colourConstant(uint32_t reg, int32_t colour) {
  const uint32_t c = static_cast<uint32_t>(colour);
  // The top byte goes into the fourth component. A colour kept as 0xRRGGBB therefore gives it the
  // table's entry for 0.
  const float v[4] = {g_byteToUnit[c >> 16 & 0xFF], g_byteToUnit[c >> 8 & 0xFF], g_byteToUnit[c & 0xFF],
                      g_byteToUnit[c >> 24]};
  gpuSetPixelShaderConstantF(g_pDevice, reg, v, 1);
}

void blitPlain(const Sprite* p, const Sprite* q) {
  // The colour operation goes on stage 1 because stage 0 holds the image. It is set only while
  // colour blending is in effect and shaderIndex is non-zero.
  if (g_colorBlendInEffect && q->shaderIndex != 0) setColourOperation(1, q);
  gpuSetPixelShader(g_pDevice, nullptr);
  gpuSetFvf(g_pDevice, kFvfSprite1);
  for (int t = 0; t < p->tileCount && t < kMaxSpriteTiles; ++t) {
    gpuSetTexture(g_pDevice, 0, p->textures[t]);
    // Stage 1 gets no texture, so nothing left bound there from an earlier mask or cross-fade draw
    // is sampled.
    gpuSetTexture(g_pDevice, 1, nullptr);
    drawTile(q, t);
  }
}

void blitMaskShader(const Sprite* p, const Sprite* q, GpuPixelShader* shader) {
  // A soft-edge width of 0 or below counts as 1, which keeps g finite. Since 130560 is 512 × 255,
  // progress is counted in 512ths. Example: maskMode 255 and maskValue1 512 give g = 1 and h = 2,
  // so c0 = 1 and c1 = 2 forward, or c0 = -1 and c1 = -1 backward.
  const float width = static_cast<float>(q->maskMode > 0 ? q->maskMode : 1);
  const float g = 255.0f / width;
  const float h = (width + 255.0f) * static_cast<float>(q->maskValue1) / 130560.0f;
  const float c0[4] = {q->maskValue2 != 0 ? g : -g, 0, 0, 0};
  const float c1[4] = {q->maskValue2 != 0 ? h * g : 1.0f - h * g, 0, 0, 0};
  gpuSetPixelShaderConstantF(g_pDevice, 0, c0, 1);
  gpuSetPixelShaderConstantF(g_pDevice, 1, c1, 1);
  colourConstant(2, q->color);
  gpuSetPixelShader(g_pDevice, shader);
  gpuSetFvf(g_pDevice, kFvfSprite2);
  for (int t = 0; t < p->tileCount && t < kMaxSpriteTiles; ++t) {
    gpuSetTexture(g_pDevice, 0, p->textures[t]);
    gpuSetTexture(g_pDevice, 1, p->maskTextures[t]);
    drawTile(q, t);
  }
  // The shader is unbound so that the draws after it run on the fixed-function stages.
  gpuSetPixelShader(g_pDevice, nullptr);
}

// The mask threshold on the processor: each texel's alpha from its blue channel.
bool rewriteMaskAlpha(GpuTexture* mask, const Sprite* p, const Sprite* q, int t) {
  ensureRuleTables();
  GpuLockedRect locked;
  // A discarding lock is tried first, and a plain lock only when that fails. A failure of either
  // is reported, and the false return stops blitMaskFixed's tile loop.
  GpuResult r = gpuLockRect(mask, 0, &locked, nullptr, kGpuLockDiscard);
  if (r != kGpuOk) r = gpuLockRect(mask, 0, &locked, nullptr, 0);
  if (r != kGpuOk) {
    errorc("blitAlphaImageToScreen LockRect " + d3dErrorName(r), 1);
    return false;
  }
  // The soft-edge width is clamped to 0-511 so that the row offsets below stay inside the ramp
  // tables.
  const int w = q->maskMode < 0 ? 0 : q->maskMode > 511 ? 511 : q->maskMode;
  const int64_t progress = q->maskValue1;  // any value a save or a script gave: 64-bit products
  const bool forward = q->maskValue2 != 0;
  const int width = p->tileTexWidth[t], height = p->tileTexHeight[t];
  // In 16-bit masks the blue level is the low nibble. The ramp is read at base minus blue, and the
  // top four bits of the ramp byte become the alpha nibble; red, green and blue are kept. Example:
  // w 0 and progress 512 give base 15 + 15 = 30, so blue 15 reads entry 15.
  if (gpuGetTextureFormat(mask) == kGpuFmtA4R4G4B4) {
    const int w4 = w >> 4;
    const int64_t base = w4 * 64 + 15 + ((w4 + 15) * progress) / 512;
    const uint8_t* ramp = &g_ruleAlphaTable4[0][0];
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch);
      for (int x = 0; x < width; ++x) {
        const int64_t index = base - (row[x] & 0xF);
        // An index outside the 32 × 64 table gives alpha 0 instead of reading past it.
        const int a = (index >= 0 && index < 32 * 64 ? ramp[index] : 0) >> 4;
        row[x] = static_cast<uint16_t>((row[x] & 0x0FFF) | (forward ? a : 15 - a) << 12);
      }
    }
  } else {
    // In 32-bit masks blue is byte 0 and alpha byte 3 of each texel. Example: w 0 and progress 0
    // give base 255, so blue 0 reads entry 255 and blue 255 reads entry 0. Indices outside the 512
    // × 1024 table give 0.
    const int64_t base = w * 1024 + 255 + ((w + 255) * progress) / 512;
    const uint8_t* ramp = &g_ruleAlphaTable[0][0];
    for (int y = 0; y < height; ++y) {
      uint8_t* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
      for (int x = 0; x < width; ++x) {
        const int64_t index = base - row[x * 4];
        const int a = index >= 0 && index < 512 * 1024 ? ramp[index] : 0;
        // When maskValue2 is zero the ramp is inverted, so the mask runs the other way.
        row[x * 4 + 3] = static_cast<uint8_t>(forward ? a : 255 - a);
      }
    }
  }
  r = gpuUnlockRect(mask, 0);
  if (r != kGpuOk) {
    errorc("blitAlphaImageToScreen UnlockRect " + d3dErrorName(r), 1);
    return false;
  }
  return true;
}

// Without pixel shaders: stage 0 the mask (by the mask coordinates) with its alpha
// rewritten on the processor, stage 1 the image, stage 2 the colour operation.
void blitMaskFixed(const Sprite* p, const Sprite* q) {
  // The stage setup gives the image's colour and its alpha times the rewritten mask alpha. Stage 0
  // reads coordinate set 1 (the mask's) and stage 1 reads set 0. Everything is restored after the
  // loop, even after a failed lock.
  GpuDevice* d = g_pDevice;
  if (g_colorBlendInEffect && q->shaderIndex != 0) setColourOperation(2, q);
  gpuSetPixelShader(d, nullptr);
  gpuSetFvf(d, kFvfSprite2);
  gpuSetTextureStageState(d, 1, kGpuTssColorOp, kGpuTopSelectArg1);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 1, kGpuTssColorArg2, kGpuTaDiffuse);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaOp, kGpuTopModulate);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaArg1, kGpuTaTexture);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaArg2, kGpuTaCurrent);
  gpuSetTextureStageState(d, 0, kGpuTssTexCoordIndex, 1);
  gpuSetTextureStageState(d, 1, kGpuTssTexCoordIndex, 0);
  for (int t = 0; t < p->tileCount && t < kMaxSpriteTiles; ++t) {
    // The mask's alpha is rewritten on every draw from the current progress. A lock failure leaves
    // the remaining tiles undrawn.
    if (!rewriteMaskAlpha(p->maskTextures[t], p, q, t)) break;
    gpuSetTexture(d, 0, p->maskTextures[t]);
    gpuSetTexture(d, 1, p->textures[t]);
    gpuSetTexture(d, 2, nullptr);
    drawTile(q, t);
  }
  gpuSetTexture(d, 1, nullptr);
  gpuSetTextureStageState(d, 0, kGpuTssTexCoordIndex, 0);
  gpuSetTextureStageState(d, 1, kGpuTssTexCoordIndex, 1);
  gpuSetTextureStageState(d, 1, kGpuTssColorOp, kGpuTopDisable);
  gpuSetTextureStageState(d, 1, kGpuTssAlphaOp, kGpuTopDisable);
  gpuSetTextureStageState(d, 2, kGpuTssColorOp, kGpuTopDisable);
}

// Group render textures: every group's sprites into their group sprite's own target.
void drawGroupTextures(int mode, GpuSurface** target) {
  // With at most one key in g_spriteOrder the render target is left as it is.
  if (g_spriteOrder.size() <= 1) return;
  for (const auto& [key, order] : g_spriteOrder) {
    // Keys run from high to low, so all group keys (1 and up) are handled before the loop stops.
    if (key < 1) break;  // descending: the stage and below follow
    Sprite* group = validSpriteNumber(key) ? frontSprite(key) : nullptr;
    if (!group) {
      reportError("RenderTextureA " + std::to_string(key) + " Not Found");
      continue;
    }
    // A group without a render surface or without members is skipped, and its target keeps its old
    // contents.
    if (!group->renderSurface || order.empty()) continue;
    const GpuResult r = gpuSetRenderTarget(g_pDevice, 0, group->renderSurface);
    if (r != kGpuOk) {
      reportDeviceError("SetRenderTarget RenderTextureA ", r);
      continue;
    }
    gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0x00000000u, 1.0f);
    // Members are placed by the group texture's own half size and aspect. A zero texture height
    // falls back to aspect 1.
    const float halfW = static_cast<float>(group->texWidth >> 1), halfH = static_cast<float>(group->texHeight >> 1);
    const float aspect = group->texHeight > 0 ? static_cast<float>(group->texWidth) / group->texHeight : 1.0f;
    drawSpriteRange(mode, order.begin(), order.end(), halfW, halfH, aspect);
  }
  // The caller's target comes back once all groups are drawn, so the stage draw that follows goes
  // to it.
  const GpuResult r = gpuSetRenderTarget(g_pDevice, 0, *target);
  if (r != kGpuOk) reportDeviceError("SetRenderTarget Stage ", r);
}

// A draw into the GL driver copies tens of kilobytes (llvmpipe stores its whole fragment
// state per texture change), so none of a sprite's scattered lines (slot, object, texture)
// is still cached when its turn comes. The walk fetches them ahead in three steps, each
// reading only what the step before fetched: the slot three sprites ahead, the object two
// ahead, the texture one ahead.
void prefetchSlot(int n) {
  // The -1 that fills the look-ahead past the range end is ignored here.
  if (!validSpriteNumber(n)) return;
  const SpriteSlot& s = g_spriteSlots[n];
  __builtin_prefetch(&s);
  __builtin_prefetch(&s.switching);
  __builtin_prefetch(&s.quakeOffsetX);
  // This fetches the pair's table entry that prefetchObject reads one sprite later.
  __builtin_prefetch(&g_sprites[n][0]);
}

void prefetchObject(int n) {
  if (!validSpriteNumber(n)) return;
  // This reads the slot's frontIndex, which prefetchSlot brought in one step earlier.
  const Sprite* o = frontSprite(n);
  if (!o) return;
  const char* line0 = reinterpret_cast<const char*>(o);
  __builtin_prefetch(line0);
  __builtin_prefetch(line0 + 64);   // the first tile's quad
  __builtin_prefetch(line0 + 128);
  // The matrices are fetched for writing (second argument 1).
  __builtin_prefetch(o->worldMatrix, 1);  // rewritten when the sprite moved
  __builtin_prefetch(o->viewMatrix, 1);
  __builtin_prefetch(o->projectionMatrix, 1);
  __builtin_prefetch(&o->textures[0]);
  __builtin_prefetch(&o->maskTextures[0]);
  __builtin_prefetch(&o->blendMode);
  __builtin_prefetch(&o->texHeight);
}

void prefetchTexture(int n) {
  if (!validSpriteNumber(n)) return;
  // Only the first tile's texture is fetched ahead.
  if (const Sprite* o = frontSprite(n)) gpuPrefetchTexture(o->textures[0]);
}

}  // namespace

void drawStage(int mode, GpuSurface** target) {
  setSamplersLinear();
  // Group targets are filled before the stage so that the group sprites drawn on the stage show
  // their members of this frame.
  drawGroupTextures(mode, target);
  static const SpriteOrderMap kNoSprites;
  const auto stage = g_spriteOrder.find(0);
  // Without any sprite the message text is still drawn.
  const SpriteOrderMap& order = stage == g_spriteOrder.end() ? kNoSprites : stage->second;
  const auto negative = order.upper_bound(0);  // first key below 0
  const float halfW = static_cast<float>(g_canvasHalfW), halfH = static_cast<float>(g_canvasHalfH);
  drawSpriteRange(mode, order.begin(), negative, halfW, halfH, g_canvasAspect);
  // The message text lies between the non-negative and the negative keys.
  if (g_messWindowVisible & 2) {
    // The text shakes with the stage quake only when bit 4 of the quake targets is set and bit 1
    // of the effect skip is clear.
    const bool quake = !(g_effectSkip & 1) && (g_quakeTargets & 4);
    g_textHooks.drawMessageText(quake ? g_quakeOffsetX : 0.0f, quake ? g_quakeOffsetY : 0.0f);
    setSamplersLinear();  // the text samples with points
  }
  drawSpriteRange(mode, negative, order.end(), halfW, halfH, g_canvasAspect);
}

void drawSpriteRange(int mode, SpriteOrderMap::const_iterator first, SpriteOrderMap::const_iterator last,
                     float halfWidth, float halfHeight, float aspect) {
  // Example: with sprites e0 to e3, probe starts on e1. The two priming calls leave {-1, e1, e2},
  // and the call before e0 is drawn makes it {e1, e2, e3}. e0 itself is never fetched ahead.
  int ahead[3] = {-1, -1, -1};  // the numbers of the sprites one, two and three places on
  auto probe = first;
  auto lookAhead = [&] {
    ahead[0] = ahead[1];
    ahead[1] = ahead[2];
    ahead[2] = probe != last ? (probe++)->second : -1;
    prefetchSlot(ahead[2]);
    prefetchObject(ahead[1]);
    prefetchTexture(ahead[0]);
  };
  if (probe != last) ++probe;
  lookAhead();
  lookAhead();
  for (auto at = first; at != last; ++at) {
    lookAhead();
    const int n = at->second;
    if (!validSpriteNumber(n)) continue;
    SpriteSlot& s = g_spriteSlots[n];
    // With mode non-zero, a pending change and no image switch running, the back object is drawn.
    // Example: frontIndex 0 with pending kPendingState gives i = 1.
    const int i = s.frontIndex ^ ((mode != 0 && s.pending != 0 && s.switching == 0) ? 1 : 0);
    Sprite** o = &g_sprites[n][i];
    // A missing object or alpha 0 draws nothing.
    if (!*o || (*o)->alpha == 0) continue;
    if (g_spriteMovieHooks.hidesSprite(n)) continue;
    // Message-window sprites show only while bit 1 of g_messWindowVisible is set.
    if (((*o)->flags & kSpriteMessageWindow) && !(g_messWindowVisible & 1)) continue;
    uint32_t parentFlag = 0;
    if ((*o)->parent != 0 && validSpriteNumber((*o)->parent)) {
      const Sprite* group = frontSprite((*o)->parent);
      // The group's kSpriteNoCache bit is handed to the placement of each member.
      parentFlag = group ? group->flags & kSpriteNoCache : 0;
    }
    // Cross-fading needs pixel shader 2.0 or later. Without it a switching sprite is blitted as a
    // single image.
    if (s.switching != 0 && g_pixelShaderVersion >= 2) {
      // A pending word of kPendingDelete or above (the delete bit or any higher one) hides the
      // sprite in mode non-zero.
      if (mode != 0 && s.pending >= kPendingDelete) continue;
      drawSpriteCrossFade(o, &g_sprites[n][i ^ 1], s, &halfWidth, &halfHeight, &aspect, mode, parentFlag);
    } else if (mode != 0) {
      if (s.pending >= kPendingDelete) continue;
      // When the only pending change is state, the images come from the other object of the pair
      // and the placement from the back object. Other pending words use the back object for both.
      Sprite** textures = s.pending == kPendingState ? &g_sprites[n][i ^ 1] : o;
      blitAlphaImageToScreen(textures, o, s, &halfWidth, &halfHeight, &aspect, mode, parentFlag);
    } else {
      blitAlphaImageToScreen(o, o, s, &halfWidth, &halfHeight, &aspect, mode, parentFlag);
    }
  }
}

void blitAlphaImageToScreen(Sprite** textureSource, Sprite** stateSource, SpriteSlot& slot, const float* halfWidth,
                            const float* halfHeight, const float* aspect, int mode, uint32_t parentFlag) {
  const Sprite* p = *textureSource;
  if (!p || !p->textures[0] || !*stateSource) return;
  // Placement runs before q's matrices are sent, and it receives both objects of the pair.
  placeSprite3D(textureSource, stateSource, slot, *halfWidth, *halfHeight, *aspect, mode, parentFlag);
  const Sprite* q = *stateSource;
  setTransforms(q);
  applyBlendPreset(q->blendMode);
  // Without a mask the plain blit is used. With shader 2.0 or later the mask shader picked by
  // shaderIndex is used, and otherwise the processor-side mask path.
  if (!p->maskTextures[0]) {
    blitPlain(p, q);
  } else if (g_pixelShaderVersion >= 2) {
    GpuPixelShader* shader = shaderSlot(g_alphaMask1Shaders, q->shaderIndex);
    if (shader) blitMaskShader(p, q, shader);
    else blitPlain(p, q);  // an empty shader slot: drawn without its mask
  } else {
    blitMaskFixed(p, q);
  }
}

void drawSpriteCrossFade(Sprite** shown, Sprite** next, SpriteSlot& slot, const float* halfWidth,
                         const float* halfHeight, const float* aspect, int mode, uint32_t parentFlag) {
  const Sprite* a = *shown;
  // The shown object's tile count and textures pair tile by tile with the next object's textures,
  // and the next object supplies vertices, transforms, blend and colour.
  if (!a || !a->textures[0] || !*next) return;
  placeSprite3D(shown, next, slot, *halfWidth, *halfHeight, *aspect, mode, parentFlag);
  const Sprite* b = *next;
  setTransforms(b);
  applyBlendPreset(b->blendMode);
  // The switch progress goes to the shader as a fraction of 256. Example: switching 128 gives 0.5.
  const float c0[4] = {static_cast<float>(slot.switching) / 256.0f, 0, 0, 0};
  gpuSetPixelShaderConstantF(g_pDevice, 0, c0, 1);
  colourConstant(1, b->color);
  gpuSetPixelShader(g_pDevice, shaderSlot(g_standShaders, b->shaderIndex));
  gpuSetFvf(g_pDevice, kFvfSprite2);
  for (int t = 0; t < a->tileCount && t < kMaxSpriteTiles; ++t) {
    gpuSetTexture(g_pDevice, 0, a->textures[t]);
    gpuSetTexture(g_pDevice, 1, b->textures[t]);
    drawTile(b, t);
  }
  // The shader is unbound so that the draws after it run on the fixed-function stages.
  gpuSetPixelShader(g_pDevice, nullptr);
}
