// The GL driver of the gpu layer: textures (RGBA8 storage; 16-bit formats uploaded
// from their packed words), framebuffers with the top row at row 0, draws through the
// stage program or a pixel shader, copies as framebuffer blits, read-back as BGRA, and
// present as a flipping blit to the window.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/gl_driver.h"
#include "platform/overlay.h"
#include "platform/startup_timeline.h"
#include "platform/window.h"

namespace {

SDL_Window* windowOf(GpuDevice* d) { return static_cast<SDL_Window*>(d->system->window); }

void makeCurrent(GpuDevice* d) {
  SDL_GL_MakeCurrent(windowOf(d), static_cast<SDL_GLContext>(d->system->glContext));
}

// What the draw path last set in GL, so that a draw only changes what differs from the
// draw before it. Other operations (clears, copies, uploads, present) bind framebuffers
// and textures of their own and mark those entries unknown. One context is current at a
// time; a new device starts with everything unknown.
constexpr uint32_t kUnknown = 0xFFFFFFFFu;
struct DrawState {
  uint32_t framebuffer, viewportW, viewportH, alphaWrite;
  uint32_t blend, equation, source, dest, blendColor, cull;
  uint32_t program, activeUnit, vertexFvf, vertexStride;
  uint32_t unitTexture[kGlStageCount], unitSampler[kGlStageCount];
  uint32_t wrapS[kGlStageCount], wrapT[kGlStageCount], magFilter[kGlStageCount], minFilter[kGlStageCount];
};
DrawState g_drawState;

void forgetDrawState() { std::memset(&g_drawState, 0xFF, sizeof g_drawState); }
void forgetFramebuffer() {
  g_drawState.framebuffer = kUnknown;
  g_drawState.alphaWrite = kUnknown;
}
void forgetTextureBindings() {
  for (uint32_t& t : g_drawState.unitTexture) t = kUnknown;
}

// Sets *cached to value; true when it changed (the caller then tells GL).
bool changed(uint32_t* cached, uint32_t value) {
  if (*cached == value) return false;
  *cached = value;
  return true;
}

GLenum blendFactor(uint32_t f) {
  switch (f) {
    case kGpuBlendZero: return GL_ZERO;
    case kGpuBlendOne: return GL_ONE;
    case kGpuBlendSrcColor: return GL_SRC_COLOR;
    case kGpuBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kGpuBlendSrcAlpha: return GL_SRC_ALPHA;
    case kGpuBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kGpuBlendDestAlpha: return GL_DST_ALPHA;
    case kGpuBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kGpuBlendDestColor: return GL_DST_COLOR;
    case kGpuBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kGpuBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case kGpuBlendBlendFactor: return GL_CONSTANT_COLOR;
    case kGpuBlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ONE;
}

GLenum blendEquation(uint32_t op) {
  switch (op) {
    case kGpuBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kGpuBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kGpuBlendOpMin: return GL_MIN;
    case kGpuBlendOpMax: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum wrapMode(uint32_t a) {
  switch (a) {
    case kGpuAddressMirror: return GL_MIRRORED_REPEAT;
    case kGpuAddressClamp: return GL_CLAMP_TO_EDGE;
  }
  return GL_REPEAT;
}

GLenum minFilter(uint32_t min, uint32_t mip, bool hasMips) {
  bool linear = min == kGpuTexfLinear;
  if (!hasMips || mip == kGpuTexfNone) return linear ? GL_LINEAR : GL_NEAREST;
  if (mip == kGpuTexfLinear) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

// Targets without alpha keep an alpha of one: colour writes leave it alone.
bool targetHasAlpha(const GpuTexture* t) { return t->format == kGpuFmtA8R8G8B8 || t->format == kGpuFmtA4R4G4B4; }

// The framebuffer draws go to: the samples of a multisampled target, else its texture.
GLuint drawFramebufferOf(const GpuTexture* t) {
  return t->glSampleFramebuffer ? t->glSampleFramebuffer : t->glFramebuffer;
}

// Clears the part of a target the scissor leaves (all of it with the scissor off): its
// texture and, when it has them, its samples alike.
void clearTargetBuffers(GpuTexture* t) {
  forgetFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, t->glFramebuffer);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!t->glSampleFramebuffer) return;
  glBindFramebuffer(GL_FRAMEBUFFER, t->glSampleFramebuffer);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Copies a rectangle between two framebuffers one to one, every channel.
void copyFramebuffer(GLuint from, GLuint to, const GpuRect& r) {
  forgetFramebuffer();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlitFramebuffer(r.left, r.top, r.right, r.bottom, r.left, r.top, r.right, r.bottom, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Brings a multisampled target's texture up to date with its samples, before a read.
void resolve(GpuTexture* t) {
  if (!t->resolvePending) return;
  t->resolvePending = false;
  copyFramebuffer(t->glSampleFramebuffer, t->glFramebuffer, GpuRect{0, 0, (int32_t)t->width, (int32_t)t->height});
}

// bindTarget for draws: nothing is said to GL when the target is still bound.
void bindDrawTarget(GpuTexture* t) {
  const GLuint framebuffer = drawFramebufferOf(t);
  if (changed(&g_drawState.framebuffer, framebuffer)) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  bool resized = changed(&g_drawState.viewportW, t->width);
  resized = changed(&g_drawState.viewportH, t->height) || resized;
  if (resized) glViewport(0, 0, (GLsizei)t->width, (GLsizei)t->height);
}

void uploadLevel(GpuTexture* t, uint32_t level) {
  GLsizei w = (GLsizei)std::max(1u, t->width >> level), h = (GLsizei)std::max(1u, t->height >> level);
  const void* p = t->cpu[level].data();
  switch (t->format) {
    case kGpuFmtA4R4G4B4:  // word A:R:G:B from the top nibble down = BGRA, first component lowest
      glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, p);
      break;
    case kGpuFmtR5G6B5:  // word R:G:B from the top bits down
      glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, w, h, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, p);
      break;
    default:  // bytes B, G, R, A
      glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, p);
  }
}

// Uploads the CPU copy when a lock changed it (movie threads write only CPU copies), or
// the zeroed contents of a texture never locked. A changed copy that another thread holds
// locked is waited for (a writer holds it only while it copies one picture in): a draw
// that went ahead would show the upload before the change, and for a texture never
// uploaded that is GL storage never filled. A copy locked but not yet changed keeps its
// last upload, a whole picture; so does one the main thread itself holds.
void uploadIfDirty(GpuTexture* t) {
  if ((t->usage & kGpuUsageRenderTarget) || !t->dirty.load()) return;
  std::unique_lock<std::mutex> guard(t->mutex);
  if (t->lockedLevel >= 0 && t->lockOwner == std::this_thread::get_id()) return;
  t->unlocked.wait(guard, [t] { return t->lockedLevel < 0; });
  if (!gpuEnsureCpuCopy(t)) return;  // no memory for the copy: tried again at the next use
  t->dirty.store(false);
  forgetTextureBindings();
  glBindTexture(GL_TEXTURE_2D, t->glTexture);
  for (uint32_t l = 0; l < t->levels; ++l) uploadLevel(t, l);
}

void releaseStorage(GpuTexture* t) {
  forgetTextureBindings();
  forgetFramebuffer();
  if (t->glSampleFramebuffer) glDeleteFramebuffers(1, &t->glSampleFramebuffer);
  if (t->glSampleBuffer) glDeleteRenderbuffers(1, &t->glSampleBuffer);
  if (t->glFramebuffer) glDeleteFramebuffers(1, &t->glFramebuffer);
  if (t->glTexture) glDeleteTextures(1, &t->glTexture);
  t->glSampleFramebuffer = t->glSampleBuffer = t->glFramebuffer = t->glTexture = 0;
  t->resolvePending = false;
}

// The GL texture (and a render target's framebuffer, and the samples of a multisampled
// one); false when GL refuses them.
bool makeStorage(GpuTexture* t) {
  glGetError();
  forgetTextureBindings();
  forgetFramebuffer();
  glGenTextures(1, &t->glTexture);
  glBindTexture(GL_TEXTURE_2D, t->glTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, (GLint)t->levels - 1);
  for (uint32_t l = 0; l < t->levels; ++l)
    glTexImage2D(GL_TEXTURE_2D, (GLint)l, GL_RGBA8, (GLsizei)std::max(1u, t->width >> l),
                 (GLsizei)std::max(1u, t->height >> l), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  if (!targetHasAlpha(t)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &t->glTexture);
    t->glTexture = 0;
    return false;
  }
  if (!(t->usage & kGpuUsageRenderTarget)) return true;
  glGenFramebuffers(1, &t->glFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t->glFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glTexture, 0);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete && t->samples > 1) {
    glGenRenderbuffers(1, &t->glSampleBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, t->glSampleBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)t->samples, GL_RGBA8, (GLsizei)t->width,
                                     (GLsizei)t->height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t->glSampleFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t->glSampleFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->glSampleBuffer);
    complete = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    releaseStorage(t);
    return false;
  }
  return true;
}

// Readies a texture for a use: its GL storage is made at the first use (a texture or a
// target that is never drawn with costs no memory), a new render target is cleared black
// (alpha one where the format has none) unless the use overwrites all of it and said so
// by dropping clearPending, and a managed texture's CPU copy is uploaded when changed.
bool settle(GpuTexture* t) {
  if (!t->glTexture && !makeStorage(t)) return false;
  if (t->clearPending) {
    t->clearPending = false;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, targetHasAlpha(t) ? 0.0f : 1.0f);
    clearTargetBuffers(t);
  }
  uploadIfDirty(t);
  return true;
}

bool coversWhole(const GpuRect& r, const GpuTexture* t) {
  return r.left <= 0 && r.top <= 0 && r.right >= (int32_t)t->width && r.bottom >= (int32_t)t->height;
}

// The stage program of the device's stage states (the one of the draw before when they
// did not change), built at its first use; 0 when the table is full or it failed to build.
GLuint stageProgramOf(GpuDevice* d) {
  int32_t key[24];
  glStageKey(d, key, key + 12);
  auto& table = d->glStagePrograms;
  const uint32_t last = d->glLastStageProgram;
  if (last < d->glStageProgramCount && std::memcmp(table[last].key, key, sizeof key) == 0) return table[last].program;
  for (uint32_t i = 0; i < d->glStageProgramCount; ++i) {
    if (std::memcmp(table[i].key, key, sizeof key) != 0) continue;
    d->glLastStageProgram = i;
    return table[i].program;
  }
  if (d->glStageProgramCount == std::size(table)) return 0;
  GpuDevice::GlStageProgram& made = table[d->glStageProgramCount];
  std::memcpy(made.key, key, sizeof key);
  made.program = glBuildStageProgram(d->glVertexShader, key);
  d->glLastStageProgram = d->glStageProgramCount++;
  return made.program;
}

// The program of a draw, built at its first use: the fixed-function one or the pixel shader's.
GLuint programOf(GpuDevice* d) {
  if (!d->glVertexShader) d->glVertexShader = glCompileVertexShader();
  if (!d->glVertexShader) return 0;
  GpuPixelShader* s = d->pixelShader;
  if (!s) {
    if (GLuint program = stageProgramOf(d)) return program;
    if (!d->glFixedProgram) d->glFixedProgram = glBuildFixedProgram(d->glVertexShader);
    return d->glFixedProgram;
  }
  if (!s->glProgram && !s->glBuildFailed) {
    s->glProgram = glBuildPixelShaderProgram(d->glVertexShader, s->body.c_str());
    s->glBuildFailed = s->glProgram == 0;
  }
  return s->glProgram;
}

GpuResult createSystem(GpuSystem* s) { return glCreateSystem(s); }
void releaseSystem(GpuSystem* s) { glReleaseSystem(s); }

GpuResult createDevice(GpuDevice* d) {
  makeCurrent(d);
  glGenVertexArrays(1, &d->glVertexArray);
  glGenBuffers(1, &d->glVertexBuffer);
  glGenSamplers(8, d->glSamplers);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glDisable(GL_DITHER);
  // Off: every sample of a pixel takes the colour at its centre, so a multisampled target
  // resolves to the very picture a single-sampled one holds.
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_CLAMP);
  forgetDrawState();
  // The vertex array stays bound: draws are the only users of vertex attributes.
  glBindVertexArray(d->glVertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, d->glVertexBuffer);
  return glGetError() == GL_NO_ERROR ? kGpuOk : kGpuErrNotAvailable;
}

void releaseDevice(GpuDevice* d) {
  if (!d->system->glContext) return;
  makeCurrent(d);
  forgetDrawState();
  if (d->glFixedProgram) glDeleteProgramAndLocations(d->glFixedProgram);
  for (uint32_t i = 0; i < d->glStageProgramCount; ++i)
    if (d->glStagePrograms[i].program) glDeleteProgramAndLocations(d->glStagePrograms[i].program);
  d->glStageProgramCount = d->glLastStageProgram = 0;
  if (d->glVertexShader) glDeleteShader(d->glVertexShader);
  if (d->glVertexArray) glDeleteVertexArrays(1, &d->glVertexArray);
  if (d->glVertexBuffer) glDeleteBuffers(1, &d->glVertexBuffer);
  if (d->glSamplers[0]) glDeleteSamplers(8, d->glSamplers);
  if (d->glScratchFramebuffer) glDeleteFramebuffers(1, &d->glScratchFramebuffer);
  if (d->glScratchTexture) glDeleteTextures(1, &d->glScratchTexture);
  d->glScratchFramebuffer = d->glScratchTexture = 0;
  glReleaseWallpaper(d);
  d->glFixedProgram = d->glVertexShader = d->glVertexArray = d->glVertexBuffer = 0;
  d->glVertexOffset = d->glVertexCapacity = 0;
}

GpuResult reset(GpuDevice*) { return kGpuOk; }

// The GL objects wait for the first use (settle).
GpuResult createTexture(GpuTexture* t) {
  t->clearPending = t->uniform = (t->usage & kGpuUsageRenderTarget) != 0;
  t->uniformColor = targetHasAlpha(t) ? 0 : 0xFF000000u;
  return kGpuOk;
}

void releaseTexture(GpuTexture* t) { releaseStorage(t); }

GpuResult createShader(GpuPixelShader* s) { return s->body.empty() ? kGpuErrInvalidCall : kGpuOk; }

void releaseShader(GpuPixelShader* s) {
  if (s->glProgram && g_drawState.program == s->glProgram) g_drawState.program = kUnknown;
  if (s->glProgram) glDeleteProgramAndLocations(s->glProgram);
  s->glProgram = 0;
  s->glBuildFailed = false;
}

GpuResult clear(GpuDevice* d, const GpuRect& r, uint32_t, uint32_t color) {
  GpuTexture* t = d->renderTarget->texture;
  const uint32_t stored = targetHasAlpha(t) ? color : color | 0xFF000000u;
  // A target all of that colour already (or about to be, by its first clear) stays as it
  // is. A clear of part of a target costs the driver a program, as a draw does.
  if (t->uniform && t->uniformColor == stored) return kGpuOk;
  if (coversWhole(r, t)) {
    t->clearPending = false;
    t->uniform = true;
    t->uniformColor = stored;
  } else if (t->uniformColor != stored) {
    t->uniform = false;
  }
  if (!settle(t)) return kGpuErrOutOfVideoMemory;
  if (coversWhole(r, t)) t->resolvePending = false;
  glEnable(GL_SCISSOR_TEST);
  glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);  // rows counted from the top row
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  float a = targetHasAlpha(t) ? (float)(color >> 24) / 255.0f : 1.0f;
  glClearColor((float)(color >> 16 & 0xFF) / 255.0f, (float)(color >> 8 & 0xFF) / 255.0f,
               (float)(color & 0xFF) / 255.0f, a);
  clearTargetBuffers(t);
  glDisable(GL_SCISSOR_TEST);
  return glGetError() == GL_NO_ERROR ? kGpuOk : kGpuErrInvalidCall;
}

void applyBlendAndRaster(GpuDevice* d) {
  const uint32_t* rs = d->renderStates;
  DrawState& g = g_drawState;
  const uint32_t blend = rs[kGpuRsAlphaBlendEnable] ? 1 : 0;
  if (changed(&g.blend, blend)) blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
  if (blend) {
    // One equation and one factor pair: Direct3D applies the colour factors to alpha too.
    if (changed(&g.equation, rs[kGpuRsBlendOp])) glBlendEquation(blendEquation(rs[kGpuRsBlendOp]));
    bool factors = changed(&g.source, rs[kGpuRsSrcBlend]);
    factors = changed(&g.dest, rs[kGpuRsDestBlend]) || factors;
    if (factors) glBlendFunc(blendFactor(rs[kGpuRsSrcBlend]), blendFactor(rs[kGpuRsDestBlend]));
    const uint32_t f = rs[kGpuRsBlendFactor];
    if (changed(&g.blendColor, f))
      glBlendColor((float)(f >> 16 & 0xFF) / 255.0f, (float)(f >> 8 & 0xFF) / 255.0f, (float)(f & 0xFF) / 255.0f,
                   (float)(f >> 24) / 255.0f);
  }
  const uint32_t alphaWrite = targetHasAlpha(d->renderTarget->texture) ? 1 : 0;
  if (changed(&g.alphaWrite, alphaWrite)) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alphaWrite ? GL_TRUE : GL_FALSE);
  // Direct3D culls by the winding seen with y downwards, which is GL's winding here
  // since the picture's rows run the same way as the framebuffer's.
  const uint32_t cull = rs[kGpuRsCullMode];
  if (!changed(&g.cull, cull)) return;
  switch (cull) {
    case kGpuCullCw:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_FRONT);
      break;
    case kGpuCullCcw:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default:
      glDisable(GL_CULL_FACE);
  }
}

// The render target as it is now, in the scratch texture, for a draw that samples it.
GLuint scratchCopyOf(GpuDevice* d, GpuTexture* target) {
  if (!d->glScratchTexture || d->scratchWidth != target->width || d->scratchHeight != target->height) {
    if (d->glScratchFramebuffer) glDeleteFramebuffers(1, &d->glScratchFramebuffer);
    if (d->glScratchTexture) glDeleteTextures(1, &d->glScratchTexture);
    glGenTextures(1, &d->glScratchTexture);
    glBindTexture(GL_TEXTURE_2D, d->glScratchTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)target->width, (GLsizei)target->height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &d->glScratchFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, d->glScratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->glScratchTexture, 0);
    d->scratchWidth = target->width;
    d->scratchHeight = target->height;
  }
  forgetTextureBindings();
  forgetFramebuffer();
  glBindTexture(GL_TEXTURE_2D, d->glScratchTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, targetHasAlpha(target) ? GL_ALPHA : GL_ONE);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->glFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->glScratchFramebuffer);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint w = (GLint)target->width, h = (GLint)target->height;
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return d->glScratchTexture;
}

void selectUnit(uint32_t unit) {
  if (changed(&g_drawState.activeUnit, unit)) glActiveTexture(GL_TEXTURE0 + unit);
}

void bindUnit(uint32_t unit, GLuint texture, GLuint sampler) {
  if (g_drawState.unitTexture[unit] != texture) {
    selectUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    g_drawState.unitTexture[unit] = texture;
  }
  if (changed(&g_drawState.unitSampler[unit], sampler)) glBindSampler(unit, sampler);
}

// The sampler object of a stage set to its sampler states (the objects belong to the
// draw path alone, so what was set last is what they hold).
void setSampler(GLuint sampler, int s, const uint32_t* ss, bool hasMips) {
  DrawState& g = g_drawState;
  const uint32_t wrapS = wrapMode(ss[kGpuSampAddressU]), wrapT = wrapMode(ss[kGpuSampAddressV]);
  const uint32_t mag = ss[kGpuSampMagFilter] == kGpuTexfLinear ? GL_LINEAR : GL_NEAREST;
  const uint32_t min = minFilter(ss[kGpuSampMinFilter], ss[kGpuSampMipFilter], hasMips);
  if (changed(&g.wrapS[s], wrapS)) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (GLint)wrapS);
  if (changed(&g.wrapT[s], wrapT)) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (GLint)wrapT);
  if (changed(&g.magFilter[s], mag)) glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (GLint)mag);
  if (changed(&g.minFilter[s], min)) glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, (GLint)min);
}

// Binds the textures the draw samples: the stages up to the first disabled one, or the
// two samplers of a pixel shader. A stage that samples the target gets a copy of it.
void bindTexturesAndSamplers(GpuDevice* d, bool fixed, GpuTexture* target) {
  // Uploads and copies bind textures of their own: all of them happen before any binding.
  GpuTexture* used[kGlStageCount] = {};
  GLuint names[kGlStageCount] = {};
  bool active = true;
  for (int s = 0; s < kGlStageCount; ++s) {
    if (fixed) active = active && d->stageStates[s][kGpuTssColorOp] > kGpuTopDisable;
    else active = s < 2;
    GpuTexture* t = active ? d->textures[s] : nullptr;
    if (!t || !settle(t)) continue;
    resolve(t);
    used[s] = t;
    names[s] = t == target ? scratchCopyOf(d, target) : t->glTexture;
  }
  for (int s = 0; s < kGlStageCount; ++s) {
    if (!used[s]) {
      bindUnit(s, 0, 0);
      continue;
    }
    setSampler(d->glSamplers[s], s, d->samplerStates[s], used[s]->levels > 1);
    bindUnit(s, names[s], d->glSamplers[s]);
  }
}

// The vertex attributes of a vertex layout; the same layout as the draw before keeps them.
void setVertexLayout(uint32_t fvf, uint32_t stride, bool pre, uint32_t diffuseOffset, uint32_t texOffset,
                     uint32_t texSets) {
  bool same = !changed(&g_drawState.vertexFvf, fvf);
  same = !changed(&g_drawState.vertexStride, stride) && same;
  if (same) return;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, pre ? 4 : 3, GL_FLOAT, GL_FALSE, (GLsizei)stride, nullptr);
  if (fvf & kGpuFvfDiffuse) {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, (GLsizei)stride,
                          reinterpret_cast<const void*>((uintptr_t)diffuseOffset));
  } else {
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 1, 1, 1, 1);
  }
  for (uint32_t k = 0; k < 8; ++k) {
    if (k < texSets) {
      glEnableVertexAttribArray(2 + k);
      glVertexAttribPointer(2 + k, 2, GL_FLOAT, GL_FALSE, (GLsizei)stride,
                            reinterpret_cast<const void*>((uintptr_t)(texOffset + k * 8)));
    } else {
      glDisableVertexAttribArray(2 + k);
      glVertexAttrib4f(2 + k, 0, 0, 0, 1);
    }
  }
}

// Writes a draw's vertices behind the previous draw's in the vertex buffer, at a multiple
// of the stride so that the draw reads them as vertex `first` on (the attribute offsets
// stay at the buffer's start). A buffer that is full gets fresh storage: the driver need
// not wait for the draws that still read the old one.
GLint streamVertices(GpuDevice* d, const void* vertices, uint32_t bytes, uint32_t stride) {
  constexpr uint32_t kCapacity = 256 * 1024;
  uint32_t at = (d->glVertexOffset + stride - 1) / stride * stride;
  if (d->glVertexCapacity == 0 || at + bytes > d->glVertexCapacity) {
    d->glVertexCapacity = std::max(kCapacity, bytes);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)d->glVertexCapacity, nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)at, (GLsizeiptr)bytes, vertices);
  d->glVertexOffset = at + bytes;
  return (GLint)(at / stride);
}

GpuResult draw(GpuDevice* d, GpuPrimitive type, uint32_t count, const void* vertices, uint32_t stride) {
  uint32_t fvf = d->fvf;
  bool pre = (fvf & kGpuFvfXyzRhw) != 0;
  uint32_t offset = pre ? 16 : 12;
  uint32_t diffuseOffset = offset;
  if (fvf & kGpuFvfDiffuse) offset += 4;
  uint32_t texSets = (fvf & kGpuFvfTexCountMask) >> kGpuFvfTexCountShift;
  if (texSets > 8 || stride < offset + texSets * 8) return kGpuErrInvalidCall;

  GpuRect fill;
  uint32_t fillColor;
  if (glUniformFill(d, type, count, vertices, stride, &fill, &fillColor)) return clear(d, fill, kGpuClearTarget, fillColor);
  GpuTexture* target = d->renderTarget->texture;
  bool fixed = d->pixelShader == nullptr;
  GLuint program = programOf(d);
  if (!program) return kGpuErrInvalidCall;
  if (!settle(target)) return kGpuErrOutOfVideoMemory;
  target->uniform = false;
  bindTexturesAndSamplers(d, fixed, target);
  bindDrawTarget(target);
  applyBlendAndRaster(d);
  if (changed(&g_drawState.program, program)) glUseProgram(program);
  glSetDrawUniforms(d, program, pre, fixed);

  const GLint first = streamVertices(d, vertices, count * stride, stride);
  setVertexLayout(fvf, stride, pre, diffuseOffset, offset, texSets);
  GLenum mode = type == kGpuPrimTriangleStrip ? GL_TRIANGLE_STRIP
                : type == kGpuPrimTriangleFan ? GL_TRIANGLE_FAN
                                              : GL_TRIANGLES;
  glDrawArrays(mode, first, (GLsizei)count);
  target->resolvePending = target->glSampleFramebuffer != 0;
  // No error query here: glGetError waits for the driver, once per draw. The arguments
  // were checked above; the copies, clears and present still ask.
  return kGpuOk;
}

GpuResult stretchRect(GpuDevice*, GpuTexture* s, const GpuRect& sr, GpuTexture* t, const GpuRect& dr, uint32_t filter) {
  // A copy over all of a target with alpha replaces every byte; one without alpha keeps
  // the alpha of one its clear gives.
  if (coversWhole(dr, t) && targetHasAlpha(t)) t->clearPending = false;
  if (!settle(s) || !settle(t)) return kGpuErrOutOfVideoMemory;
  resolve(s);
  // The copy goes into the texture of a multisampled target, which must hold the rest of
  // the picture first; then the copied part goes on to its samples.
  if (coversWhole(dr, t)) t->resolvePending = false;
  resolve(t);
  uint32_t copied = targetHasAlpha(t) ? s->uniformColor : s->uniformColor | 0xFF000000u;
  if (coversWhole(dr, t) && s->uniform) {
    t->uniform = true;
    t->uniformColor = copied;
  } else if (!s->uniform || t->uniformColor != copied) {
    t->uniform = false;
  }
  forgetFramebuffer();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s->glFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->glFramebuffer);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, targetHasAlpha(t) ? GL_TRUE : GL_FALSE);
  // One to one, both filters give the source exactly; the nearest one lets the driver copy.
  bool sameSize = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, GL_COLOR_BUFFER_BIT,
                    filter == kGpuTexfLinear && !sameSize ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (t->glSampleFramebuffer) copyFramebuffer(t->glFramebuffer, t->glSampleFramebuffer, dr);
  return glGetError() == GL_NO_ERROR ? kGpuOk : kGpuErrInvalidCall;
}

GpuResult readSurface(GpuDevice*, GpuTexture* t, const GpuRect& r, uint8_t* out) {
  // Every draw before the read has finished first. A threaded driver (llvmpipe) may still
  // be drawing a target that is no longer bound (the back buffer after a present) while
  // the read-back, which does not wait for it, copies what is there: an older frame, or
  // part of one.
  glFinish();
  if (!settle(t)) return kGpuErrOutOfVideoMemory;
  resolve(t);
  forgetFramebuffer();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->glFramebuffer);
  glReadPixels(r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return glGetError() == GL_NO_ERROR ? kGpuOk : kGpuErrInvalidCall;
}

// The client area (below the window's own menu bar, or the part of a larger window that
// shows the picture) in drawable pixels.
GpuRect drawableClientRect(SDL_Window* window, int drawableWidth, int drawableHeight) {
  int left = 0, top = 0, width = 0, height = 0, w = 0, h = 0;
  platformWindowClientOrigin(window, &left, &top);
  platformGetWindowClientSize(window, &width, &height);
  SDL_GetWindowSize(window, &w, &h);
  if (w <= 0 || h <= 0) return GpuRect{0, top, drawableWidth, drawableHeight};
  const auto across = [&](int x) { return x * drawableWidth / w; };
  const auto down = [&](int y) { return y * drawableHeight / h; };
  if (left == 0 && width == w && top + height == h) return GpuRect{0, down(top), drawableWidth, drawableHeight};
  return GpuRect{across(left), down(top), across(left + width), down(top + height)};
}

// Clears rectangle r of the window (rows counted from its top) to the opaque colour rgb.
// The whole window is cleared without a scissor: the driver fills the surface directly,
// where a clear of part of the surface is a drawn quad with a program the driver compiles
// first. A surface larger than the window (the headless driver's) is then cleared beyond
// it too, where nothing is shown.
void clearWindowRect(const GpuRect& r, int windowWidth, int windowHeight, uint32_t rgb) {
  const bool whole = r.left <= 0 && r.top <= 0 && r.right >= windowWidth && r.bottom >= windowHeight;
  if (!whole) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, windowHeight - r.bottom, r.right - r.left, r.bottom - r.top);
  }
  glClearColor((float)(rgb >> 16) / 255.0f, (float)(rgb >> 8 & 0xFF) / 255.0f, (float)(rgb & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

GpuResult present(GpuDevice* d, const GpuRect& src, const GpuRect* dest) {
  // A dialog of ours may have its own context current (the last frame shown again while
  // it is up).
  makeCurrent(d);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(windowOf(d), &w, &h);
  // Without a destination the picture fills the client area: the window below its own
  // menu bar (when the window has one; the overlay paints the bar), or the part of a larger
  // window that shows it.
  GpuRect dr = dest ? *dest : drawableClientRect(windowOf(d), w, h);
  GpuTexture* b = d->backBuffer;
  // A frame of one colour is shown by a clear: the back buffer needs no storage for it.
  if (!b->uniform) {
    if (!settle(b)) return kGpuErrOutOfVideoMemory;
    resolve(b);
  }
  forgetFramebuffer();
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const bool blackAround = dest && glPaintBorder(d, *dest, w, h);
  // The bar's band and the window around the picture start black; the overlay paints the
  // bar over it. The whole window is cleared where it can be (see clearWindowRect): a black
  // frame of one colour (start-up's) takes the rest with it, and the picture is copied or
  // cleared over the black.
  const uint32_t rgb = b->uniformColor & 0xFFFFFFu;
  if (!dest && (dr.left > 0 || dr.top > 0 || dr.right < w || dr.bottom < h)) {
    if (b->uniform && rgb == 0) dr = GpuRect{0, 0, w, h};
    else clearWindowRect(GpuRect{0, 0, w, h}, w, h, 0);
  }
  if (b->uniform) {
    // A frame of one colour (the black of start-up, a cleared stage) is a clear of the
    // destination: no copy, and no copy program for the driver to build first. Black in
    // a window already cleared black needs nothing more.
    if (!(blackAround && rgb == 0)) clearWindowRect(dr, w, h, rgb);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b->glFramebuffer);
    bool sameSize = src.right - src.left == dr.right - dr.left && src.bottom - src.top == dr.bottom - dr.top;
    // The window's rows run upwards: the only flip of the picture.
    glBlitFramebuffer(src.left, src.top, src.right, src.bottom, dr.left, h - dr.top, dr.right, h - dr.bottom,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The menus, tooltip and find dialog go over the picture in the window only. The first
  // frame is the picture alone, shown after no more work than a bare window's first clear:
  // the overlay's font and programs are made for the next frame, which it asks for.
  static int frames = 0;
  if (frames == 0) overlaySkipFrame();
  else overlayPaint(windowOf(d), w, h);
  glWriteWindowShot(w, h);
  SDL_GL_SwapWindow(windowOf(d));
  if (frames < 2) startupMark(frames == 0 ? "first frame presented" : "second frame presented");
  ++frames;
  glCountPresentedFrame();
  return glGetError() == GL_NO_ERROR ? kGpuOk : kGpuErrDriverInternalError;
}

void setSwapInterval(GpuDevice*, uint32_t interval) {
  SDL_GL_SetSwapInterval(interval == kGpuPresentIntervalImmediate ? 0 : 1);
}

}  // namespace

const GpuDriver g_gpuGlDriver = {
    createSystem, releaseSystem, createDevice, releaseDevice, reset,       createTexture, releaseTexture, createShader,
    releaseShader, clear,        draw,         stretchRect,   readSurface, present,       setSwapInterval,
};
