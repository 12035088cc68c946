// Records shared by the gpu layer's front (gpu.cpp) and its drivers (GL, fake). Not for
// use outside platform/.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gpu.h"

struct GpuDriver;

struct GpuSystem {
  const GpuDriver* driver = nullptr;
  void* window = nullptr;  // SDL_Window*
  bool ownWindow = false;
  void* glContext = nullptr;
  std::string description;
  GpuCaps caps;  // as the driver found them, before the test hook
  // Multisample counts the driver offers for the back-buffer formats: bit n for n samples
  // (2 .. kGpuMaxSamples), each one a count the driver makes exactly as asked.
  uint32_t sampleCounts = 0;
  GpuDevice* device = nullptr;
};

struct GpuSurface {
  GpuTexture* texture = nullptr;
};

// The fields a draw reads come first, in one cache line (gpuPrefetchTexture fetches it).
struct alignas(64) GpuTexture {
  int id = 0;
  uint32_t width = 0, height = 0, levels = 1, usage = 0;
  GpuFormat format = kGpuFmtA8R8G8B8;
  // GL objects.
  uint32_t glTexture = 0, glFramebuffer = 0;
  // A new render target is cleared when it is first used, unless that use overwrites all of it.
  bool clearPending = false;
  // Draws changed the samples of a multisampled target since its texture was resolved.
  bool resolvePending = false;
  // A render target known to hold one colour all over (0xAARRGGBB, alpha 0xFF without an
  // alpha channel): after its first clear, a whole clear, or a whole copy of such a target.
  bool uniform = false;
  uint32_t uniformColor = 0;
  // The CPU copy changed since its last upload (see below).
  std::atomic<bool> dirty{false};
  GpuDevice* device = nullptr;
  GpuPool pool = kGpuPoolManaged;
  bool backBuffer = false;
  // A multisampled render target (samples > 1) is drawn and cleared in a buffer of that
  // many samples; its texture holds the resolved picture that every read and copy uses,
  // brought up to date by a blit before a read when draws changed the samples.
  uint32_t samples = 0;
  uint32_t glSampleBuffer = 0, glSampleFramebuffer = 0;
  GpuSurface surface;
  // CPU copy of every level (managed textures), made zero-filled at the first lock or the
  // first upload, whichever comes first; locked and unlocked from any thread. The mutex
  // guards the copy, the lock state and the upload; a lock by another thread waits.
  std::vector<std::vector<uint8_t>> cpu;
  std::mutex mutex;
  std::condition_variable unlocked;
  int lockedLevel = -1;
  std::thread::id lockOwner;
  // Render-target pixels of the fake driver (B, G, R, A per pixel).
  std::vector<uint8_t> fakePixels;
  uint64_t memoryBytes = 0;  // counted against the texture budget (the CPU copy included)
};

struct GpuPixelShader {
  int id = 0;
  GpuDevice* device = nullptr;
  std::string body;
  // Built at the first draw that uses the shader; a body that fails to build is tried once.
  uint32_t glProgram = 0;
  bool glBuildFailed = false;
};

struct GpuDevice {
  GpuSystem* system = nullptr;
  const GpuDriver* driver = nullptr;
  GpuPresentParams params;
  GpuDeviceType type = kGpuDevHal;
  GpuTexture* backBuffer = nullptr;
  GpuSurface* renderTarget = nullptr;
  uint32_t renderStates[kGpuRsCount] = {};
  uint32_t stageStates[8][kGpuTssCount] = {};
  uint32_t samplerStates[8][kGpuSampCount] = {};
  GpuTexture* textures[8] = {};
  GpuPixelShader* pixelShader = nullptr;
  float constants[32][4] = {};
  float world[16] = {}, view[16] = {}, projection[16] = {};
  uint32_t fvf = 0;
  bool inScene = false;
  // GL objects of the driver. The programs are built at their first draw.
  uint32_t glVertexArray = 0, glVertexBuffer = 0, glFixedProgram = 0, glSamplers[8] = {};
  // Draws write their vertices one after another into the vertex buffer from this byte
  // on; a draw that does not fit gives the buffer fresh storage and starts at 0.
  uint32_t glVertexOffset = 0, glVertexCapacity = 0;
  uint32_t glVertexShader = 0;  // compiled once, shared by every program
  // Stage programs: the fixed-function program with the stage states of a draw built in
  // (key: the operations, arguments, coordinate sets and bound textures of the three
  // stages), made at the first draw with those states; draws with states past the table
  // use glFixedProgram.
  struct GlStageProgram {
    int32_t key[24];
    uint32_t program;  // 0: building it failed
  };
  GlStageProgram glStagePrograms[16] = {};
  uint32_t glStageProgramCount = 0, glLastStageProgram = 0;
  // Copy of the render target for draws that sample it (a texture is never drawn into itself).
  uint32_t glScratchTexture = 0, glScratchFramebuffer = 0, scratchWidth = 0, scratchHeight = 0;
  // The border picture (gpuSetWallpaper) and, in the GL driver, its tiles laid out at the
  // window's size.
  std::vector<uint32_t> wallpaper;
  int wallpaperWidth = 0, wallpaperHeight = 0;
  bool wallpaperDirty = false;
  uint32_t glWallTexture = 0, glWallFramebuffer = 0;
  int wallTiledWidth = 0, wallTiledHeight = 0;
  std::vector<GpuTexture*> liveTextures;  // released with the device
  uint64_t textureBytes = 0;              // memory of the live textures
  std::vector<GpuPixelShader*> liveShaders;
};

// What a driver does; the front keeps the state and the CPU copies.
struct GpuDriver {
  GpuResult (*createSystem)(GpuSystem* system);
  void (*releaseSystem)(GpuSystem* system);
  GpuResult (*createDevice)(GpuDevice* device);
  void (*releaseDevice)(GpuDevice* device);
  GpuResult (*reset)(GpuDevice* device);  // back buffer re-made at params' size
  GpuResult (*createTexture)(GpuTexture* texture);
  void (*releaseTexture)(GpuTexture* texture);
  GpuResult (*createShader)(GpuPixelShader* shader);
  void (*releaseShader)(GpuPixelShader* shader);
  GpuResult (*clear)(GpuDevice* device, const GpuRect& rect, uint32_t flags, uint32_t color);
  GpuResult (*draw)(GpuDevice* device, GpuPrimitive type, uint32_t vertexCount, const void* vertices,
                    uint32_t stride);
  GpuResult (*stretchRect)(GpuDevice* device, GpuTexture* source, const GpuRect& sourceRect, GpuTexture* dest,
                           const GpuRect& destRect, uint32_t filter);
  GpuResult (*readSurface)(GpuDevice* device, GpuTexture* surface, const GpuRect& rect, uint8_t* bgra);
  GpuResult (*present)(GpuDevice* device, const GpuRect& source, const GpuRect* dest);
  void (*setSwapInterval)(GpuDevice* device, uint32_t interval);
};

extern const GpuDriver g_gpuGlDriver;
extern const GpuDriver g_gpuFakeDriver;

// Bytes per pixel of a format (4 or 2).
int gpuFormatBytes(GpuFormat format);
// Makes the zero-filled CPU copy of a managed texture if it has none yet; the caller
// holds the texture's mutex. False when there is no memory for it.
bool gpuEnsureCpuCopy(GpuTexture* texture);
// The caps of the system after the test hook.
GpuCaps gpuEffectiveCaps(GpuSystem* system, GpuDeviceType type);
// A fault of the point is due: its result, else kGpuOk.
GpuResult gpuFaultDue(GpuFaultPoint point);
// Appends a line to the call log when recording; callers test gpuRecording() (or the
// flag itself) first, so no log text is built while nothing records.
void gpuRecord(const std::string& line);
bool gpuRecording();
void gpuRecordVertices(const void* vertices, uint32_t bytes);
