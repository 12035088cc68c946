// The stage draw of 1000 sprites of 64 x 64, each frame one clear and drawStage into the
// 1280 x 720 canvas; "static" keeps every sprite where it is, "moving" rebuilds every
// sprite's matrices each frame.
// - Fake driver, recording off: the engine's own work per frame in thread processor time
//   (target 2 ms), against a memcpy of one 1280 x 720 frame ("vs_memcpy": memcpy time /
//   frame time).
// - GL (llvmpipe under LIBGL_ALWAYS_SOFTWARE=1): main-thread processor time per frame
//   against a bare GL loop in its own context drawing the same 1000 textured quads with
//   one draw call each ("times_bare": engine time / bare time, target 1.3). Both frames end
//   with a one-pixel read, so the renderer's queued work is part of each frame.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_paired.h"
#include "graphics/motion/frame_commit.h"
#include "graphics/graphics.h"
#include "graphics/screen_transform.h"
#include "graphics/sprites/sprite_commit.h"
#include "graphics/sprites/sprites.h"
#include "graphics/sprites/stage_draw.h"
#include "images/image.h"
#include "platform/gpu_fake.h"
#include "runtime/paths.h"
#include "script/core/line_loop.h"
#include "shell/display_modes.h"
#include "shell/screen_command.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kSprites = 1000, kSide = 64;
constexpr int kColumns = 40;  // 40 x 25 sprites over the canvas

std::string g_folder;
int g_driver = -1;  // 0 fake, 1 GL: what the device and sprites are made on now
SDL_Window* g_engineWindow = nullptr;
SDL_GLContext g_engineContext = nullptr;

// A 64 x 64 picture, half-transparent at its border, different per sprite.
uint32_t* spritePixels(int n) {
  uint32_t* p = allocImagePixels(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool edge = x < 4 || y < 4 || x >= kSide - 4 || y >= kSide - 4;
      p[y * kSide + x] = (edge ? 0x80000000u : 0xFF000000u) | uint32_t(n * 37 & 0xFF) << 16 | uint32_t(x * 4) << 8 |
                         uint32_t(y * 4);
    }
  return p;
}

void releaseAll() {
  releaseAllSprites();
  std::memset(g_spriteSlots, 0, sizeof g_spriteSlots);
  shutdownRenderer();
  g_driver = -1;
}

// The device on the driver asked for, and the 1000 sprites committed and spread over
// the canvas.
bool setUp(int driver) {
  if (g_driver == driver) return true;
  if (g_driver >= 0) releaseAll();
  if (g_folder.empty()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    char pattern[] = "/tmp/bench_stage_draw_XXXXXX";
    if (!mkdtemp(pattern)) return false;
    g_folder = pattern;
    std::snprintf(g_dataFolder, sizeof g_dataFolder, "%s/", pattern);
  }
  gpuUseFakeDriver(driver == 0);
  g_vsyncWait = 0;
  g_interpolation = 0;
  g_fullScreen = 0;
  g_canvasWidth = kWidth;
  g_canvasHeight = kHeight;
  g_canvasHalfW = kWidth / 2;
  g_canvasHalfH = kHeight / 2;
  g_canvasAspect = static_cast<float>(kWidth) / kHeight;
  installRendererHooks();  // the renderer's rooms, as start-up fills them
  if (createDevice() != 1 || createRenderTargets(0) != 1) return false;
  g_engineWindow = SDL_GL_GetCurrentWindow();
  g_engineContext = SDL_GL_GetCurrentContext();
  g_screenScale = 1.0f;
  g_assetScale = g_invAssetScale = g_assetDrawScale = 1.0f;
  g_screenCenterX = kWidth / 2.0f;
  g_screenCenterY = kHeight / 2.0f;
  g_jumpMode = 0;
  for (int n = 0; n < kSprites; ++n) {
    uint32_t* p = spritePixels(n);
    if (!buildSpriteTextures(&backSprite(n), p, kSide, kSide, 0, 1, 0)) {
      freeImagePixels(p);
      return false;
    }
    attachSprite(&backSprite(n), &frontSprite(n), g_spriteSlots[n], n, 0);
    g_spriteSlots[n].faceOrKind[0] = 0;
  }
  commitFrame();
  for (int n = 0; n < kSprites; ++n) {
    Sprite* s = frontSprite(n);
    s->x = static_cast<float>(n % kColumns * kWidth / kColumns);
    s->y = static_cast<float>(n / kColumns * kHeight / (kSprites / kColumns));
    s->transformDirty = 1;
  }
  g_driver = driver;
  return true;
}

// One engine frame; moving: every sprite steps one pixel, so every matrix is rebuilt.
void engineFrame(bool moving, int frame) {
  if (moving)
    for (int n = 0; n < kSprites; ++n) {
      Sprite* s = frontSprite(n);
      s->x += (frame & 1) ? 1.0f : -1.0f;
      s->transformDirty = 1;
    }
  GpuSurface* target = g_pBackSurface;
  gpuBeginScene(g_pDevice);
  gpuSetRenderTarget(g_pDevice, 0, target);
  gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF000000u, 1.0f);
  drawStage(0, &target);
  gpuEndScene(g_pDevice);
}

void BM_StageDrawFake(benchmark::State& state) {
  if (!setUp(0)) return state.SkipWithError("set-up failed");
  const bool moving = state.range(0) != 0;
  std::vector<uint32_t> from(kWidth * kHeight, 1), to(kWidth * kHeight, 2);
  int frame = 0;
  runPaired(
      state, "vs_memcpy",
      [&] {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
      },
      [&] { engineFrame(moving, frame++); }, threadCpuSeconds);
  state.SetLabel(moving ? "moving" : "static");
}
BENCHMARK(BM_StageDrawFake)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bare loop: one program (matrix, texture times vertex colour), 1000 textures, and
// per quad a texture bind, a matrix, the four vertices and one draw call.
struct BareGl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint program = 0, vertexArray = 0, buffer = 0, framebuffer = 0, canvas = 0;
  GLint matrixAt = -1;
  std::vector<GLuint> textures;

  bool make() {
    window = SDL_CreateWindow("bare", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) return false;
    SDL_GL_MakeCurrent(window, context);
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTc;
uniform mat4 uMatrix;
out vec4 color;
out vec2 tc;
void main() { gl_Position = uMatrix * vec4(aPos, 1.0); color = aColor; tc = aTc; })";
    const char* fs = R"(#version 330 core
in vec4 color;
in vec2 tc;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, tc) * color; })";
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(program);
    matrixAt = glGetUniformLocation(program, "uMatrix");
    glGenTextures(1, &canvas);
    glBindTexture(GL_TEXTURE_2D, canvas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, canvas, 0);
    glViewport(0, 0, kWidth, kHeight);
    textures.resize(kSprites);
    glGenTextures(kSprites, textures.data());
    for (int n = 0; n < kSprites; ++n) {
      uint32_t* p = spritePixels(n);
      glBindTexture(GL_TEXTURE_2D, textures[n]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, p);
      freeImagePixels(p);
    }
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return glGetError() == GL_NO_ERROR;
  }

  void frame(int number) {
    SDL_GL_MakeCurrent(window, context);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    struct Vertex {
      float x, y, z;
      uint32_t color;
      float u, v;
    } quad[4] = {{-32, -32, 0, 0xFFFFFFFFu, 0, 0},
                 {-32, 32, 0, 0xFFFFFFFFu, 0, 1},
                 {32, -32, 0, 0xFFFFFFFFu, 1, 0},
                 {32, 32, 0, 0xFFFFFFFFu, 1, 1}};
    const float step = (number & 1) ? 1.0f : 0.0f;
    for (int n = 0; n < kSprites; ++n) {
      const float x = static_cast<float>(n % kColumns * kWidth / kColumns) + step;
      const float y = static_cast<float>(n / kColumns * kHeight / (kSprites / kColumns));
      // Pixels to clip space, column-major.
      const float m[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0,
                           2.0f * x / kWidth - 1.0f, 1.0f - 2.0f * y / kHeight, 0, 1};
      glBindTexture(GL_TEXTURE_2D, textures[n]);
      glUniformMatrix4fv(matrixAt, 1, GL_FALSE, m);
      glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    uint32_t pixel;
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
  }

  void release() {
    if (!context) return;
    SDL_GL_MakeCurrent(window, context);
    glDeleteTextures(kSprites, textures.data());
    glDeleteTextures(1, &canvas);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    context = nullptr;
  }
};

void BM_StageDrawGl(benchmark::State& state) {
  if (!setUp(1)) return state.SkipWithError("set-up failed");
  BareGl bare;
  if (!bare.make()) return state.SkipWithError("bare GL set-up failed");
  const bool moving = state.range(0) != 0;
  int frame = 0;
  auto engine = [&] {
    SDL_GL_MakeCurrent(g_engineWindow, g_engineContext);
    engineFrame(moving, frame);
    uint32_t pixel;
    const GpuRect one{0, 0, 1, 1};
    gpuReadSurface(g_pDevice, g_pBackSurface, &one, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
  };
  // The first frames upload the textures and build the programs.
  engine();
  bare.frame(frame);
  const PairedTimes times = runPaired(
      state, nullptr, [&] { bare.frame(frame); },
      [&] {
        engine();
        ++frame;
      },
      threadCpuSeconds);
  if (times.anchor > 0) state.counters["times_bare"] = times.measured / times.anchor;
  state.SetLabel(moving ? "moving" : "static");
  bare.release();
  SDL_GL_MakeCurrent(g_engineWindow, g_engineContext);
}
// A frame takes tens of milliseconds on llvmpipe: at least 3 s of engine frames (some 40
// frame pairs) keep one slow frame of either loop from swinging the ratio of a run.
BENCHMARK(BM_StageDrawGl)->Arg(0)->Arg(1)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_driver >= 0) releaseAll();
  if (!g_folder.empty()) std::filesystem::remove_all(g_folder);
  return 0;
}
