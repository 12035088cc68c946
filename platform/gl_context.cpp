// The GL context of the gpu layer: made on the main window (or a hidden window of its
// own), with the capability record read from GL.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "platform/gl_driver.h"
#include "platform/gpu_internal.h"
#include "platform/overlay.h"
#include "platform/startup_timeline.h"

// These attributes take effect only for a window made after they are set. They ask for a
// double-buffered 3.3 core context with no depth or stencil buffer.
void gpuPrepareWindowAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

uint32_t gpuWindowFlags() { return SDL_WINDOW_OPENGL; }

namespace {

// A fixed capability record. Only the texture and render-target limits are read from GL.
GpuCaps readCaps() {
  GpuCaps c;
  GLint maxSize = 0, maxRenderbuffer = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  c.caps = kGpuCapsReadScanline;  // offered; the raster status is never in vertical blank
  c.caps2 = kGpuCaps2CanManageResource | kGpuCaps2DynamicTextures;
  c.caps3 = kGpuCaps3AlphaFullscreenFlipOrDiscard | kGpuCaps3CopyToVidMem | kGpuCaps3CopyToSystemMem;
  c.presentationIntervals = kGpuPresentIntervalImmediate | kGpuPresentIntervalOne;
  c.devCaps = kGpuDevCapsDrawPrimTlVertex | kGpuDevCapsHwTransformAndLight;
  c.primitiveMiscCaps = kGpuMiscCapsBlendOp | kGpuMiscCapsSeparateAlphaBlend;
  c.srcBlendCaps = c.destBlendCaps = 0x3FFF;  // every factor, the blend factor included
  c.textureCaps = kGpuTexCapsAlpha | kGpuTexCapsMipMap;
  c.textureFilterCaps = kGpuFilterCapsMinPoint | kGpuFilterCapsMinLinear | kGpuFilterCapsMipPoint |
                        kGpuFilterCapsMipLinear | kGpuFilterCapsMagPoint | kGpuFilterCapsMagLinear;
  c.textureAddressCaps = kGpuAddressCapsWrap | kGpuAddressCapsMirror | kGpuAddressCapsClamp;
  // Textures may repeat up to the largest texture size.
  c.maxTextureWidth = c.maxTextureHeight = c.maxTextureRepeat = (uint32_t)maxSize;
  // A canvas is a texture, multisampled renderbuffer storage and a viewport at once.
  c.maxRenderTargetSize = (uint32_t)std::max(0, std::min({maxSize, maxRenderbuffer, maxViewport[0], maxViewport[1]}));
  c.textureOpCaps = 0xFFFF;  // DISABLE .. BLENDCURRENTALPHA
  c.maxTextureBlendStages = kGlStageCount;
  c.maxSimultaneousTextures = kGlStageCount;
  c.vertexShaderVersion = gpuVertexShaderVersion(3, 0);
  c.maxVertexShaderConst = 256;
  c.pixelShaderVersion = gpuPixelShaderVersion(3, 0);
  // 65504 is the largest finite half-precision float.
  c.pixelShader1xMaxValue = 65504.0f;
  c.numSimultaneousRTs = 1;
  c.stretchRectFilterCaps =
      kGpuFilterCapsMinPoint | kGpuFilterCapsMagPoint | kGpuFilterCapsMinLinear | kGpuFilterCapsMagLinear;
  c.vertexTextureFilterCaps = 0;
  return c;
}

// The multisample counts of the canvases' storage that GL makes exactly as asked (a
// driver may round a count up to one it has): each is tried on a one-pixel buffer.
uint32_t readSampleCounts() {
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Counts above kGpuMaxSamples are never tried.
  most = std::min<GLint>(most, kGpuMaxSamples);
  // With fewer than two samples available, no multisample count is offered.
  if (most < 2) return 0;
  GLuint buffer = 0;
  glGenRenderbuffers(1, &buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  uint32_t counts = 0;
  for (GLint n = 2; n <= most; ++n) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, 1, 1);
    GLint made = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
    // Bit n stands for count n. For example, exact counts 2, 4 and 8 give 0x114.
    if (glGetError() == GL_NO_ERROR && made == n) counts |= 1u << n;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &buffer);
  return counts;
}

}  // namespace

// Starts SDL video when needed. It uses the caller's window when s->window is set, or else a
// hidden 64×64 window of its own. Every failure undoes what this call made and returns
// kGpuErrNotAvailable.
GpuResult glCreateSystem(GpuSystem* s) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "gpu: SDL video: %s\n", SDL_GetError());
    return kGpuErrNotAvailable;
  }
  if (!s->window) {
    gpuPrepareWindowAttributes();
    s->window = SDL_CreateWindow("gpu", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s->window) {
      fprintf(stderr, "gpu: window: %s\n", SDL_GetError());
      return kGpuErrNotAvailable;
    }
    // Tells glReleaseSystem that this window belongs to the system and is to be destroyed.
    s->ownWindow = true;
  }
  SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(s->window));
  if (!context) {
    fprintf(stderr, "gpu: GL context: %s\n", SDL_GetError());
    if (s->ownWindow) SDL_DestroyWindow(static_cast<SDL_Window*>(s->window));
    // The pointer is cleared even for the caller's window, which is left undestroyed.
    s->window = nullptr;
    return kGpuErrNotAvailable;
  }
  s->glContext = context;
  startupMark("GL context made");
  // The context must be current before epoxy or any GL query is used.
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(s->window), context);
  // epoxy reports major×10+minor: for example, 3.2 gives 32, which is refused.
  if (epoxy_gl_version() < 33) {
    fprintf(stderr, "gpu: OpenGL 3.3 is needed, found %d.%d\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    // Deletes the context, and the window when it was made here.
    glReleaseSystem(s);
    return kGpuErrNotAvailable;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  s->description = std::string(renderer ? renderer : "OpenGL") + " (OpenGL " + (version ? version : "?") + ")";
  s->caps = readCaps();
  // Clears errors left by earlier calls, so the checks in readSampleCounts see only their own.
  glGetError();
  s->sampleCounts = readSampleCounts();
  return kGpuOk;
}

void glReleaseSystem(GpuSystem* s) {
  if (s->glContext) {
    // The context is made current before the overlay is told, so it is still alive and current for
    // that call; only then is it deleted.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(s->window), static_cast<SDL_GLContext>(s->glContext));
    overlayContextLost();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(s->glContext));
  }
  s->glContext = nullptr;
  // Only a window made by glCreateSystem is destroyed. A caller's window is left to its owner,
  // though the pointer is cleared either way.
  if (s->ownWindow && s->window) SDL_DestroyWindow(static_cast<SDL_Window*>(s->window));
  s->window = nullptr;
}
