// Front of the gpu layer: state, CPU copies of textures, the call log, caps hook and
// fault injection. Drawing, copies and presenting go to the driver of the adapter object.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include <unistd.h>

#include "platform/gpu_fake.h"
#include "platform/gpu_internal.h"

namespace {

// Read only when gpuCreateSystem picks a driver, so changing it later leaves existing systems
// unchanged.
bool g_useFake = false;
// Shared by textures and pixel shaders; it gives the N in the log names "texture#N" and
// "shader#N".
int g_nextObjectId = 1;

GpuCapsHook g_capsHook = nullptr;
GpuRasterHook g_rasterHook = nullptr;
GpuFormat g_displayFormatOverride = kGpuFmtUnknown;
uint32_t g_refusedFormats = 0;
// The value kGpuDriverSampleCounts means no override: the system's own sample counts are used.
uint32_t g_offeredSampleCounts = kGpuDriverSampleCounts;

// count 0 makes the fault inactive. A positive count fails that many calls after skip calls have
// passed; a negative count fails every call after the skip. Example: skip 2, count 1 fails only
// the third call.
struct Fault {
  GpuResult result = kGpuOk;
  int skip = 0;
  int count = 0;
};
Fault g_faults[kGpuFaultCount];

bool g_recording = false;
// The call log: text lines appended by gpuRecord while recording is on, cleared by
// gpuStartRecording.
std::vector<std::string> g_calls;
std::vector<std::vector<float>> g_vertices;

std::string hex(uint32_t v) {
  char b[16];
  snprintf(b, sizeof b, "%08X", v);
  return b;
}

std::string rectText(const GpuRect* r) {
  if (!r) return "null";
  char b[64];
  snprintf(b, sizeof b, "[%d,%d,%d,%d]", r->left, r->top, r->right, r->bottom);
  return b;
}

// Unnamed states give null, and stateText then writes the state's number instead.
const char* renderStateName(int s) {
  switch (s) {
    case kGpuRsZEnable: return "ZENABLE";
    case kGpuRsZWriteEnable: return "ZWRITEENABLE";
    case kGpuRsAlphaTestEnable: return "ALPHATESTENABLE";
    case kGpuRsLastPixel: return "LASTPIXEL";
    case kGpuRsSrcBlend: return "SRCBLEND";
    case kGpuRsDestBlend: return "DESTBLEND";
    case kGpuRsCullMode: return "CULLMODE";
    case kGpuRsDitherEnable: return "DITHERENABLE";
    case kGpuRsAlphaBlendEnable: return "ALPHABLENDENABLE";
    case kGpuRsTextureFactor: return "TEXTUREFACTOR";
    case kGpuRsClipping: return "CLIPPING";
    case kGpuRsLighting: return "LIGHTING";
    case kGpuRsColorVertex: return "COLORVERTEX";
    case kGpuRsMultiSampleAntialias: return "MULTISAMPLEANTIALIAS";
    case kGpuRsBlendOp: return "BLENDOP";
    case kGpuRsScissorTestEnable: return "SCISSORTESTENABLE";
    case kGpuRsBlendFactor: return "BLENDFACTOR";
  }
  return nullptr;
}

const char* stageStateName(int s) {
  switch (s) {
    case kGpuTssColorOp: return "COLOROP";
    case kGpuTssColorArg1: return "COLORARG1";
    case kGpuTssColorArg2: return "COLORARG2";
    case kGpuTssAlphaOp: return "ALPHAOP";
    case kGpuTssAlphaArg1: return "ALPHAARG1";
    case kGpuTssAlphaArg2: return "ALPHAARG2";
    case kGpuTssTexCoordIndex: return "TEXCOORDINDEX";
  }
  return nullptr;
}

const char* samplerStateName(int s) {
  switch (s) {
    case kGpuSampAddressU: return "ADDRESSU";
    case kGpuSampAddressV: return "ADDRESSV";
    case kGpuSampMagFilter: return "MAGFILTER";
    case kGpuSampMinFilter: return "MINFILTER";
    case kGpuSampMipFilter: return "MIPFILTER";
  }
  return nullptr;
}

std::string stateText(const char* name, int number) {
  return name ? std::string(name) : std::to_string(number);
}

// Direct3D's initial device state.
void setInitialState(GpuDevice* d) {
  // Everything is zeroed first; only the states whose initial value is not zero are then set.
  std::memset(d->renderStates, 0, sizeof d->renderStates);
  d->renderStates[kGpuRsZEnable] = 0;
  d->renderStates[kGpuRsZWriteEnable] = 1;
  d->renderStates[kGpuRsLastPixel] = 1;
  d->renderStates[kGpuRsSrcBlend] = kGpuBlendOne;
  d->renderStates[kGpuRsDestBlend] = kGpuBlendZero;
  d->renderStates[kGpuRsCullMode] = kGpuCullCcw;
  d->renderStates[kGpuRsTextureFactor] = 0xFFFFFFFFu;
  d->renderStates[kGpuRsClipping] = 1;
  d->renderStates[kGpuRsLighting] = 1;
  d->renderStates[kGpuRsColorVertex] = 1;
  d->renderStates[kGpuRsMultiSampleAntialias] = 1;
  d->renderStates[kGpuRsBlendOp] = kGpuBlendOpAdd;
  d->renderStates[kGpuRsBlendFactor] = 0xFFFFFFFFu;
  // All eight stages are set. Stage 0 modulates texture and current and takes the texture's alpha,
  // while the other stages are disabled. Each stage reads the coordinate set with its own number.
  for (int s = 0; s < 8; ++s) {
    d->stageStates[s][kGpuTssColorOp] = s == 0 ? kGpuTopModulate : kGpuTopDisable;
    d->stageStates[s][kGpuTssColorArg1] = kGpuTaTexture;
    d->stageStates[s][kGpuTssColorArg2] = kGpuTaCurrent;
    d->stageStates[s][kGpuTssAlphaOp] = s == 0 ? kGpuTopSelectArg1 : kGpuTopDisable;
    d->stageStates[s][kGpuTssAlphaArg1] = kGpuTaTexture;
    d->stageStates[s][kGpuTssAlphaArg2] = kGpuTaCurrent;
    d->stageStates[s][kGpuTssTexCoordIndex] = s;
    d->samplerStates[s][kGpuSampAddressU] = kGpuAddressWrap;
    d->samplerStates[s][kGpuSampAddressV] = kGpuAddressWrap;
    d->samplerStates[s][kGpuSampMagFilter] = kGpuTexfPoint;
    d->samplerStates[s][kGpuSampMinFilter] = kGpuTexfPoint;
    d->samplerStates[s][kGpuSampMipFilter] = kGpuTexfNone;
    d->textures[s] = nullptr;
  }
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(d->world, identity, sizeof identity);
  std::memcpy(d->view, identity, sizeof identity);
  std::memcpy(d->projection, identity, sizeof identity);
  d->pixelShader = nullptr;
  // A zero FVF makes gpuDrawPrimitiveUP refuse draws until a position format is set.
  d->fvf = 0;
}

GpuRect wholeRect(const GpuTexture* t) { return {0, 0, (int32_t)t->width, (int32_t)t->height}; }

// True only for a non-empty rectangle lying wholly inside the texture.
bool rectInside(const GpuRect& r, const GpuTexture* t) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= (int32_t)t->width &&
         r.bottom <= (int32_t)t->height;
}

// Never below 1. Example: 5 at level 2 gives 1, and 1 at level 3 gives max(1, 0) = 1.
uint32_t levelSize(uint32_t size, uint32_t level) { return std::max(1u, size >> level); }

// Counts levels until both sides reach 1. Example: 8x2 gives 8x2, 4x1, 2x1, 1x1, so 4 levels.
uint32_t fullChainLevels(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  while (w > 1 || h > 1) {
    w = std::max(1u, w >> 1);
    h = std::max(1u, h >> 1);
    ++n;
  }
  return n;
}

GpuTexture* makeTexture(GpuDevice* device, uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, GpuFormat format,
                        GpuPool pool) {
  auto* t = new GpuTexture;
  t->id = g_nextObjectId++;
  t->device = device;
  t->width = w;
  t->height = h;
  t->levels = levels;
  t->usage = usage;
  t->format = format;
  t->pool = pool;
  // The back-pointer lets the surface functions reach the texture.
  t->surface.texture = t;
  // A managed texture starts zeroed: its CPU copy is made, and uploaded, when first needed.
  if (!(usage & kGpuUsageRenderTarget)) t->dirty.store(true);
  return t;
}

// Bit n of the mask offers n samples. The first mask keeps bits 0..kGpuMaxSamples, and ~3u drops
// bits 0 and 1, which sampleCountOffered answers without the mask. Example with a maximum of 8:
// (2u << 8) - 1 = 0x1FF.
uint32_t offeredSampleCounts(const GpuSystem* system) {
  const uint32_t counts =
      g_offeredSampleCounts != kGpuDriverSampleCounts ? g_offeredSampleCounts : system->sampleCounts;
  return counts & ((2u << kGpuMaxSamples) - 1) & ~3u;
}

// A count of 0 or 1, meaning no multisampling, is always accepted.
bool sampleCountOffered(const GpuSystem* system, int32_t samples) {
  return samples <= 1 || (samples <= kGpuMaxSamples && (offeredSampleCounts(system) >> samples & 1));
}

// Samples per pixel of a render target made with the device's present parameters.
uint32_t samplesOf(const GpuDevice* d, uint32_t usage, GpuFormat format) {
  // Only render targets in the back buffer's format are multisampled. Example: multiSampleType 4
  // with a matching format gives 4; any other format gives 0, which means one sample.
  const int32_t n = d->params.multiSampleType;
  return (usage & kGpuUsageRenderTarget) && format == d->params.backBufferFormat && n > 1 ? (uint32_t)n : 0;
}

// After gpuReleaseDevice has cleared device, only the record is freed here.
void destroyTexture(GpuTexture* t) {
  if (t->device && t->device->driver) t->device->driver->releaseTexture(t);
  delete t;
}

}  // namespace

// ---- shared helpers ----

int gpuFormatBytes(GpuFormat format) {
  // R5G6B5 and A4R4G4B4 take 2 bytes per pixel; every other format is counted as 4.
  return format == kGpuFmtR5G6B5 || format == kGpuFmtA4R4G4B4 ? 2 : 4;
}

// Render targets never get a CPU copy, and an existing copy is kept. Otherwise every level is made
// zeroed, for example 8192, 2048 and 512 bytes for a 64x32 A8R8G8B8 texture with 3 levels. The
// callers shown, gpuReadyCpuCopy and gpuLockRect, hold the texture's mutex around it.
bool gpuEnsureCpuCopy(GpuTexture* t) {
  if (!t->cpu.empty() || (t->usage & kGpuUsageRenderTarget)) return true;
  if (gpuFaultDue(kGpuFaultCpuCopy) != kGpuOk) return false;
  try {
    t->cpu.resize(t->levels);
    for (uint32_t l = 0; l < t->levels; ++l)
      t->cpu[l].assign((size_t)levelSize(t->width, l) * levelSize(t->height, l) * gpuFormatBytes(t->format), 0);
  } catch (const std::bad_alloc&) {
    // Locks run on movie threads too: a copy that cannot be made is a failed lock there.
    std::vector<std::vector<uint8_t>>().swap(t->cpu);
    return false;
  }
  return true;
}

// The hook edits only this copy; system->caps is left unchanged.
GpuCaps gpuEffectiveCaps(GpuSystem* system, GpuDeviceType type) {
  GpuCaps caps = system->caps;
  caps.deviceType = type;
  if (g_capsHook) g_capsHook(caps);
  return caps;
}

namespace {

// 0 means no explicit budget: gpuTextureBudget then derives one from the machine's memory.
uint64_t g_textureBudget = 0;
// What the budget holds now: every device's live textures and what gpuTakeTextureBudget
// gave out. Taken and given back on any thread (movie workers hand their memory back).
std::atomic<uint64_t> g_budgetInUse{0};
std::atomic<uint64_t> g_budgetRefusals{0};

// A game's textures always fitted the 2 GiB a 32-bit process can address, so no game needs
// more. The software driver keeps them in the machine's memory: on a small machine half of
// that bounds them, so that textures enough to exhaust it are refused instead of ending
// the process.
constexpr uint64_t kGameTextureBytes = uint64_t(2) << 30;

// A compare-and-swap loop. The test is written as used > budget - bytes, after bytes > budget has
// been ruled out, so neither side can wrap. Example: budget 100, 90 in use, 20 asked for: 90 > 80,
// so it is refused. A failed swap reloads used and tests again.
bool takeBudget(uint64_t bytes) {
  const uint64_t budget = gpuTextureBudget();
  uint64_t used = g_budgetInUse.load();
  do {
    if (bytes > budget || used > budget - bytes) return false;
  } while (!g_budgetInUse.compare_exchange_weak(used, used + bytes));
  return true;
}

}  // namespace

// A multisampled target also holds its samples, 4 bytes each. A managed texture is held
// twice: by the driver and as the CPU copy that locks write into.
uint64_t gpuTextureMemoryBytes(uint32_t width, uint32_t height, uint32_t levels, GpuFormat format, uint32_t samples,
                               bool managed) {
  // Example: a managed 256x256 A8R8G8B8 texture with 9 levels has 87381 pixels, giving 349524
  // bytes, doubled to 699048.
  uint64_t bytes = 0;
  for (uint32_t l = 0; l < levels; ++l) bytes += uint64_t(levelSize(width, l)) * levelSize(height, l);
  bytes *= uint64_t(gpuFormatBytes(format));
  return (managed ? 2 * bytes : bytes) + uint64_t(width) * height * samples * 4;
}

// An explicit budget wins. Otherwise the limit is the smaller of 2 GiB and half of physical memory
// (1 GiB on a 2 GiB machine), or 2 GiB when sysconf gives nothing usable.
uint64_t gpuTextureBudget() {
  if (g_textureBudget) return g_textureBudget;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return kGameTextureBytes;
  return std::min(kGameTextureBytes, uint64_t(pages) * uint64_t(pageSize) / 2);
}

// Setting 0 returns to the budget derived from memory.
void gpuSetTextureBudget(uint64_t bytes) { g_textureBudget = bytes; }
uint64_t gpuTextureMemoryInUse(const GpuDevice* d) { return d ? d->textureBytes : 0; }

bool gpuTakeTextureBudget(uint64_t bytes, bool countRefusal) {
  if (takeBudget(bytes)) return true;
  if (countRefusal) g_budgetRefusals.fetch_add(1);
  return false;
}

// Subtraction stops at zero, so giving back more than is in use leaves 0 instead of wrapping
// around.
void gpuGiveBackTextureBudget(uint64_t bytes) {
  uint64_t used = g_budgetInUse.load();
  while (!g_budgetInUse.compare_exchange_weak(used, used - std::min(used, bytes))) {
  }
}

uint64_t gpuTextureBudgetInUse() { return g_budgetInUse.load(); }

// A null texture counts as ready. The texture's mutex is held while its copy is made.
bool gpuReadyCpuCopy(GpuTexture* t) {
  if (!t) return true;
  std::lock_guard<std::mutex> guard(t->mutex);
  return gpuEnsureCpuCopy(t);
}
uint64_t gpuTextureBudgetRefusals() { return g_budgetRefusals.load(); }

// Counts the skip down first and then the count, as described for Fault. A negative count is never
// decremented, so it keeps failing.
GpuResult gpuFaultDue(GpuFaultPoint point) {
  Fault& f = g_faults[point];
  if (f.count == 0) return kGpuOk;
  if (f.skip > 0) {
    --f.skip;
    return kGpuOk;
  }
  if (f.count > 0) --f.count;
  return f.result;
}

void gpuRecord(const std::string& line) {
  if (g_recording) g_calls.push_back(line);
}
bool gpuRecording() { return g_recording; }
// Stores bytes/4 floats; any trailing bytes beyond a multiple of 4 are dropped.
void gpuRecordVertices(const void* vertices, uint32_t bytes) {
  if (!g_recording) return;
  std::vector<float> v(bytes / 4);
  std::memcpy(v.data(), vertices, v.size() * 4);
  g_vertices.push_back(std::move(v));
}

// ---- tests ----

void gpuUseFakeDriver(bool fake) { g_useFake = fake; }
bool gpuFakeDriverInUse() { return g_useFake; }
// Clears both the call and the vertex logs, so a test sees only the calls made after this one.
void gpuStartRecording() {
  g_recording = true;
  g_calls.clear();
  g_vertices.clear();
}
void gpuStopRecording() { g_recording = false; }
const std::vector<std::string>& gpuRecordedCalls() { return g_calls; }
const std::vector<std::vector<float>>& gpuRecordedVertices() { return g_vertices; }
// compare(0, size, prefix) == 0 keeps the lines that begin with prefix; a line shorter than prefix
// never matches.
std::vector<std::string> gpuRecordedCallsStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : g_calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}
std::string gpuTextureName(const GpuTexture* t) {
  if (!t) return "null";
  if (t->backBuffer) return "backbuffer";
  return "texture#" + std::to_string(t->id);
}
std::string gpuSurfaceName(const GpuSurface* s) { return s ? gpuTextureName(s->texture) : "null"; }

void gpuSetCapsHook(GpuCapsHook hook) { g_capsHook = hook; }
void gpuSetRasterHook(GpuRasterHook hook) { g_rasterHook = hook; }
void gpuSetDisplayFormatOverride(GpuFormat format) { g_displayFormatOverride = format; }
void gpuSetRefusedFormats(uint32_t mask) { g_refusedFormats = mask; }
void gpuSetOfferedSampleCounts(uint32_t mask) { g_offeredSampleCounts = mask; }
void gpuInjectFault(GpuFaultPoint point, GpuResult result, int skip, int count) {
  g_faults[point] = Fault{result, skip, count};
}
// Also resets every hook and override to its default. Recording and the choice of fake driver are
// left as they are.
void gpuClearFaults() {
  for (auto& f : g_faults) f = Fault{};
  g_capsHook = nullptr;
  g_rasterHook = nullptr;
  g_displayFormatOverride = kGpuFmtUnknown;
  g_refusedFormats = 0;
  g_offeredSampleCounts = kGpuDriverSampleCounts;
}

// ---- adapter object ----

GpuSystem* gpuCreateSystem(void* sdlWindow) {
  // The fault is checked before anything is allocated, so an injected failure leaves nothing
  // behind.
  if (gpuFaultDue(kGpuFaultCreateSystem) != kGpuOk) return nullptr;
  auto* s = new GpuSystem;
  s->driver = g_useFake ? &g_gpuFakeDriver : &g_gpuGlDriver;
  s->window = sdlWindow;
  if (s->driver->createSystem(s) != kGpuOk) {
    delete s;
    return nullptr;
  }
  return s;
}

// The device goes first, while the driver's system state it was made on still exists.
void gpuReleaseSystem(GpuSystem* system) {
  if (!system) return;
  if (system->device) gpuReleaseDevice(system->device);
  system->driver->releaseSystem(system);
  delete system;
}

// snprintf truncates to size-1 characters and always ends the text with a terminator.
GpuResult gpuGetAdapterDescription(GpuSystem* system, char* out, int size) {
  if (!system || !out || size <= 0) return kGpuErrInvalidCall;
  snprintf(out, size, "%s", system->description.c_str());
  return kGpuOk;
}

GpuResult gpuGetDisplayFormat(GpuSystem* system, GpuFormat* format) {
  if (!system || !format) return kGpuErrInvalidCall;
  *format = g_displayFormatOverride != kGpuFmtUnknown ? g_displayFormatOverride : kGpuFmtX8R8G8B8;
  return kGpuOk;
}

GpuResult gpuGetDeviceCaps(GpuSystem* system, GpuDeviceType type, GpuCaps* caps) {
  if (!system || !caps) return kGpuErrInvalidCall;
  // Only the HAL query can be made to fail; other device types always succeed.
  if (type == kGpuDevHal) {
    GpuResult r = gpuFaultDue(kGpuFaultGetCapsHal);
    if (r != kGpuOk) return r;
  }
  *caps = gpuEffectiveCaps(system, type);
  return kGpuOk;
}

GpuResult gpuCheckDeviceType(GpuSystem* system, GpuDeviceType, GpuFormat displayFormat, GpuFormat backBuffer) {
  if (!system) return kGpuErrInvalidCall;
  if (backBuffer != kGpuFmtX8R8G8B8 && backBuffer != kGpuFmtR5G6B5) return kGpuErrNotAvailable;
  // Bit (format − 20) of the refused mask, for formats 20 to 51, lets tests refuse a format that
  // passed the check above.
  if (backBuffer >= 20 && backBuffer < 52 && (g_refusedFormats >> (backBuffer - 20) & 1)) return kGpuErrNotAvailable;
  (void)displayFormat;  // both formats are drawn through 8-bit channels on any display
  return kGpuOk;
}

// One quality level is always reported for an offered count.
GpuResult gpuCheckMultiSampleType(GpuSystem* system, GpuFormat format, int32_t samples, uint32_t* qualityLevels) {
  if (!system || samples < 0 || samples > kGpuMaxSamples) return kGpuErrInvalidCall;
  if (format != kGpuFmtX8R8G8B8 && format != kGpuFmtR5G6B5) return kGpuErrNotAvailable;
  if (!sampleCountOffered(system, samples)) return kGpuErrNotAvailable;
  if (qualityLevels) *qualityLevels = 1;
  return kGpuOk;
}

GpuResult gpuCreateDevice(GpuSystem* system, GpuDeviceType type, uint32_t flags, const GpuPresentParams& params,
                          GpuDevice** device) {
  if (!system || !device) return kGpuErrInvalidCall;
  *device = nullptr;
  if (g_recording) gpuRecord("CreateDevice " + std::to_string(type) + " " + hex(flags));
  // The fault point follows the device type and, for HAL, the vertex processing flag.
  GpuFaultPoint point = type == kGpuDevRef                              ? kGpuFaultCreateDeviceRef
                        : (flags & kGpuCreateHardwareVertexProcessing) ? kGpuFaultCreateDeviceHalHw
                                                                        : kGpuFaultCreateDeviceHalSw;
  GpuResult r = gpuFaultDue(point);
  if (r != kGpuOk) return r;
  // Only one device per system is allowed, so a second create fails until the first is released.
  if (system->device) return kGpuErrInvalidCall;  // one device per adapter object here
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return kGpuErrInvalidCall;
  if (!sampleCountOffered(system, params.multiSampleType)) return kGpuErrInvalidCall;
  auto* d = new GpuDevice;
  d->system = system;
  d->driver = system->driver;
  d->params = params;
  d->type = type;
  // The initial state is set before the driver runs.
  setInitialState(d);
  d->backBuffer = makeTexture(d, params.backBufferWidth, params.backBufferHeight, 1, kGpuUsageRenderTarget,
                              params.backBufferFormat, kGpuPoolDefault);
  d->backBuffer->backBuffer = true;
  d->backBuffer->samples = samplesOf(d, kGpuUsageRenderTarget, params.backBufferFormat);
  r = d->driver->createDevice(d);
  // The driver object for the back buffer needs the device's driver state, so it is made second.
  // If either step fails, both are undone. The back buffer is not charged to the budget and is not
  // kept in liveTextures.
  if (r == kGpuOk) r = d->driver->createTexture(d->backBuffer);
  if (r != kGpuOk) {
    destroyTexture(d->backBuffer);
    d->driver->releaseDevice(d);
    delete d;
    return r;
  }
  // Drawing starts on the back buffer.
  d->renderTarget = &d->backBuffer->surface;
  d->driver->setSwapInterval(d, params.presentationInterval);
  system->device = d;
  *device = d;
  return kGpuOk;
}

// The driver objects of live textures and shaders are released and their device pointers cleared.
// Their records stay with the renderer, whose later release then only frees them. The budget is
// given back in one amount, textureBytes.
void gpuReleaseDevice(GpuDevice* d) {
  if (!d) return;
  for (GpuTexture* t : d->liveTextures) {
    d->driver->releaseTexture(t);
    t->device = nullptr;  // the renderer's own release later only frees the record
  }
  d->liveTextures.clear();
  gpuGiveBackTextureBudget(d->textureBytes);
  d->textureBytes = 0;
  for (GpuPixelShader* s : d->liveShaders) {
    d->driver->releaseShader(s);
    s->device = nullptr;
  }
  d->liveShaders.clear();
  destroyTexture(d->backBuffer);
  d->driver->releaseDevice(d);
  if (d->system) d->system->device = nullptr;
  delete d;
}

// ---- device ----

GpuResult gpuReset(GpuDevice* d, const GpuPresentParams& params) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("Reset " + std::to_string(params.backBufferWidth) + " " + std::to_string(params.backBufferHeight));
  GpuResult r = gpuFaultDue(kGpuFaultReset);
  if (r != kGpuOk) return r;
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0) return kGpuErrInvalidCall;
  if (!sampleCountOffered(d->system, params.multiSampleType)) return kGpuErrInvalidCall;
  // Only the back buffer's driver object is remade at the new size. Other textures are kept, while
  // all state returns to its initial values and the render target to the back buffer.
  d->params = params;
  d->driver->releaseTexture(d->backBuffer);
  d->backBuffer->width = params.backBufferWidth;
  d->backBuffer->height = params.backBufferHeight;
  d->backBuffer->format = params.backBufferFormat;
  d->backBuffer->samples = samplesOf(d, kGpuUsageRenderTarget, params.backBufferFormat);
  r = d->driver->createTexture(d->backBuffer);
  if (r != kGpuOk) return r;
  setInitialState(d);
  d->renderTarget = &d->backBuffer->surface;
  d->driver->setSwapInterval(d, params.presentationInterval);
  return kGpuOk;
}

// Gives kGpuOk unless a fault was injected.
GpuResult gpuTestCooperativeLevel(GpuDevice* d) {
  if (!d) return kGpuErrInvalidCall;
  return gpuFaultDue(kGpuFaultTestCooperativeLevel);
}

GpuResult gpuGetBackBuffer(GpuDevice* d, GpuSurface** surface) {
  if (!d || !surface) return kGpuErrInvalidCall;
  *surface = &d->backBuffer->surface;
  return kGpuOk;
}

// Scenes only toggle a flag; a nested BeginScene or an unmatched EndScene is refused.
GpuResult gpuBeginScene(GpuDevice* d) {
  if (!d || d->inScene) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("BeginScene");
  d->inScene = true;
  return kGpuOk;
}

bool gpuInScene(const GpuDevice* d) { return d && d->inScene; }

GpuResult gpuEndScene(GpuDevice* d) {
  if (!d || !d->inScene) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("EndScene");
  d->inScene = false;
  return kGpuOk;
}

GpuResult gpuPresent(GpuDevice* d, const GpuRect* source, const GpuRect* dest) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("Present " + rectText(source) + " " + rectText(dest));
  GpuResult r = gpuFaultDue(kGpuFaultPresent);
  if (r != kGpuOk) return r;
  // The source is clipped to the back buffer, and an empty result is reported as success without
  // presenting. dest is passed on as given, which may be null.
  GpuRect src = source ? *source : wholeRect(d->backBuffer);
  src.left = std::max(src.left, 0);
  src.top = std::max(src.top, 0);
  src.right = std::min(src.right, (int32_t)d->backBuffer->width);
  src.bottom = std::min(src.bottom, (int32_t)d->backBuffer->height);
  if (src.left >= src.right || src.top >= src.bottom) return kGpuOk;
  return d->driver->present(d, src, dest);
}

GpuResult gpuSetWallpaper(GpuDevice* d, const uint32_t* pixels, int width, int height) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("SetWallpaper " + std::to_string(pixels ? width : 0) + "x" + std::to_string(pixels ? height : 0));
  // A null or non-positive size clears the wallpaper. Otherwise width*height pixels are copied,
  // and either way the dirty flag makes the driver lay out the tiles again.
  if (!pixels || width <= 0 || height <= 0) {
    d->wallpaper.clear();
    d->wallpaperWidth = d->wallpaperHeight = 0;
  } else {
    d->wallpaper.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    d->wallpaperWidth = width;
    d->wallpaperHeight = height;
  }
  d->wallpaperDirty = true;
  return kGpuOk;
}

GpuResult gpuGetRasterStatus(GpuDevice* d, int32_t* inVBlank, uint32_t* scanLine) {
  if (!d) return kGpuErrInvalidCall;
  int32_t blank = 0;
  uint32_t line = 1;
  if (g_rasterHook) {
    GpuResult r = g_rasterHook(&blank, &line);
    if (r != kGpuOk) return r;
  }
  if (inVBlank) *inVBlank = blank;
  if (scanLine) *scanLine = line;
  return kGpuOk;
}

GpuResult gpuCreateTexture(GpuDevice* d, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GpuFormat format, GpuPool pool, GpuTexture** texture) {
  if (!d || !texture) return kGpuErrInvalidCall;
  *texture = nullptr;
  // Checks run in this order: fault, size against caps, format, pool, then budget. Each one
  // returns before anything is allocated.
  GpuResult r = gpuFaultDue((usage & kGpuUsageRenderTarget) ? kGpuFaultCreateRenderTarget : kGpuFaultCreateTexture);
  if (r != kGpuOk) return r;
  GpuCaps caps = gpuEffectiveCaps(d->system, d->type);
  if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight)
    return kGpuErrInvalidCall;
  if (format != kGpuFmtA8R8G8B8 && format != kGpuFmtX8R8G8B8 && format != kGpuFmtR5G6B5 &&
      format != kGpuFmtA4R4G4B4)
    return kGpuErrInvalidCall;
  if ((usage & kGpuUsageRenderTarget) && pool != kGpuPoolDefault) return kGpuErrInvalidCall;
  uint32_t full = fullChainLevels(width, height);
  // 0 or too many levels gives the full chain (9 for 256x256), and render targets always get one
  // level.
  if (levels == 0 || levels > full) levels = full;
  if (usage & kGpuUsageRenderTarget) levels = 1;
  const uint32_t samples = samplesOf(d, usage, format);
  const uint64_t bytes =
      gpuTextureMemoryBytes(width, height, levels, format, samples, !(usage & kGpuUsageRenderTarget));
  // The budget is taken before the driver object is made and given back if the driver fails.
  if (!gpuTakeTextureBudget(bytes)) return kGpuErrOutOfVideoMemory;
  GpuTexture* t = makeTexture(d, width, height, levels, usage, format, pool);
  t->samples = samples;
  r = d->driver->createTexture(t);
  if (r != kGpuOk) {
    gpuGiveBackTextureBudget(bytes);
    // The record is deleted directly rather than through destroyTexture, so the driver is not
    // asked to release what it never created.
    t->device = nullptr;
    delete t;
    return r;
  }
  t->memoryBytes = bytes;
  d->textureBytes += bytes;
  d->liveTextures.push_back(t);
  if (g_recording)
    gpuRecord("CreateTexture " + std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(levels) +
              " " + std::to_string(usage) + " " + std::to_string(format) + " " + std::to_string(pool) + " -> " +
              gpuTextureName(t));
  *texture = t;
  return kGpuOk;
}

// Also gives back the texture's budget, removes it from liveTextures and from every stage it is
// bound to, and moves the render target to the back buffer if it was this texture. min keeps
// textureBytes from wrapping.
void gpuReleaseTexture(GpuTexture* t) {
  if (!t) return;
  if (g_recording) gpuRecord("Release " + gpuTextureName(t));
  if (GpuDevice* d = t->device) {
    d->textureBytes -= std::min(d->textureBytes, t->memoryBytes);
    gpuGiveBackTextureBudget(t->memoryBytes);
    auto& live = d->liveTextures;
    live.erase(std::remove(live.begin(), live.end(), t), live.end());
    for (auto& bound : d->textures)
      if (bound == t) bound = nullptr;
    if (d->renderTarget == &t->surface) d->renderTarget = &d->backBuffer->surface;
  }
  destroyTexture(t);
}

GpuResult gpuGetSurfaceLevel(GpuTexture* t, uint32_t level, GpuSurface** surface) {
  // Only level 0 has a surface.
  if (!t || !surface || level != 0) return kGpuErrInvalidCall;
  *surface = &t->surface;
  return kGpuOk;
}

void gpuGetTextureSize(const GpuTexture* t, uint32_t* width, uint32_t* height) {
  if (width) *width = t ? t->width : 0;
  if (height) *height = t ? t->height : 0;
}
GpuFormat gpuGetTextureFormat(const GpuTexture* t) { return t ? t->format : kGpuFmtUnknown; }
void gpuGetSurfaceSize(const GpuSurface* s, uint32_t* width, uint32_t* height) {
  gpuGetTextureSize(s ? s->texture : nullptr, width, height);
}
GpuFormat gpuGetSurfaceFormat(const GpuSurface* s) { return s ? s->texture->format : kGpuFmtUnknown; }

GpuResult gpuLockRect(GpuTexture* t, uint32_t level, GpuLockedRect* locked, const GpuRect* rect, uint32_t) {
  if (!t || !locked || (t->usage & kGpuUsageRenderTarget) || level >= t->levels) return kGpuErrInvalidCall;
  // The rectangle is checked against the size of the locked level. Example: level 1 of a 64x64
  // texture is 32x32.
  uint32_t w = levelSize(t->width, level), h = levelSize(t->height, level);
  GpuRect r = rect ? *rect : GpuRect{0, 0, (int32_t)w, (int32_t)h};
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > (int32_t)w ||
      r.bottom > (int32_t)h)
    return kGpuErrInvalidCall;
  std::unique_lock<std::mutex> guard(t->mutex);
  // One lock per texture at a time. The owning thread is refused, because waiting on its own lock
  // would never return, while other threads wait for the unlock.
  if (t->lockedLevel >= 0 && t->lockOwner == std::this_thread::get_id()) return kGpuErrInvalidCall;
  t->unlocked.wait(guard, [t] { return t->lockedLevel < 0; });
  if (!gpuEnsureCpuCopy(t)) return kGpuOutOfMemory;
  t->lockedLevel = (int)level;
  t->lockOwner = std::this_thread::get_id();
  int bpp = gpuFormatBytes(t->format);
  // Pitch is the full row of the level. Example: A8R8G8B8 width 64, rect at left 4, top 2 gives
  // pitch 256 and an offset of 2*256 + 4*4 = 528.
  locked->pitch = (int32_t)(w * bpp);
  locked->bits = t->cpu[level].data() + (size_t)r.top * locked->pitch + (size_t)r.left * bpp;
  return kGpuOk;
}

// The level must be the locked one. dirty tells the driver to upload the CPU copy again. Waiters
// are woken after the mutex is released.
GpuResult gpuUnlockRect(GpuTexture* t, uint32_t level) {
  if (!t) return kGpuErrInvalidCall;
  {
    std::lock_guard<std::mutex> guard(t->mutex);
    if (t->lockedLevel != (int)level) return kGpuErrInvalidCall;
    t->lockedLevel = -1;
    t->dirty.store(true);
  }
  t->unlocked.notify_all();
  return kGpuOk;
}

GpuResult gpuSetRenderTarget(GpuDevice* d, uint32_t index, GpuSurface* surface) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("SetRenderTarget " + std::to_string(index) + " " + gpuSurfaceName(surface));
  GpuResult r = gpuFaultDue(kGpuFaultSetRenderTarget);
  if (r != kGpuOk) return r;
  // Only target 0 exists: setting any other index to null succeeds and anything else is refused.
  if (index != 0) return surface ? kGpuErrInvalidCall : kGpuOk;
  if (!surface || !(surface->texture->usage & kGpuUsageRenderTarget)) return kGpuErrInvalidCall;
  d->renderTarget = surface;
  return kGpuOk;
}

GpuSurface* gpuGetRenderTarget(GpuDevice* d) { return d ? d->renderTarget : nullptr; }

GpuResult gpuClear(GpuDevice* d, const GpuRect* rect, uint32_t flags, uint32_t color, float z) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording) {
    char b[64];
    snprintf(b, sizeof b, "Clear %u %08X %g", flags, color, z);
    gpuRecord(std::string(b) + (rect ? " " + rectText(rect) : ""));
  }
  // The rect is clipped to the render target, and a clip that leaves nothing succeeds with no
  // work.
  GpuTexture* t = d->renderTarget->texture;
  GpuRect r = wholeRect(t);
  if (rect) {
    r.left = std::max(rect->left, 0);
    r.top = std::max(rect->top, 0);
    r.right = std::min(rect->right, (int32_t)t->width);
    r.bottom = std::min(rect->bottom, (int32_t)t->height);
    if (r.left >= r.right || r.top >= r.bottom) return kGpuOk;
  }
  // Only a colour clear reaches the driver; a depth-only clear succeeds with no work.
  if (!(flags & kGpuClearTarget)) return kGpuOk;  // there is no depth buffer to clear
  return d->driver->clear(d, r, flags, color);
}

GpuResult gpuSetRenderState(GpuDevice* d, GpuRenderState state, uint32_t value) {
  // Values are stored unchecked and read by the driver at draw time.
  if (!d || state < 0 || state >= kGpuRsCount) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("SetRenderState " + stateText(renderStateName(state), state) + " " + std::to_string(value));
  d->renderStates[state] = value;
  return kGpuOk;
}

uint32_t gpuGetRenderState(GpuDevice* d, GpuRenderState state) {
  return d && state >= 0 && state < kGpuRsCount ? d->renderStates[state] : 0;
}

GpuResult gpuSetTextureStageState(GpuDevice* d, uint32_t stage, GpuStageState state, uint32_t value) {
  if (!d || stage >= 8 || state < 0 || state >= kGpuTssCount) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("SetTextureStageState " + std::to_string(stage) + " " + stateText(stageStateName(state), state) + " " +
              std::to_string(value));
  d->stageStates[stage][state] = value;
  return kGpuOk;
}

uint32_t gpuGetTextureStageState(GpuDevice* d, uint32_t stage, GpuStageState state) {
  return d && stage < 8 && state >= 0 && state < kGpuTssCount ? d->stageStates[stage][state] : 0;
}

GpuResult gpuSetSamplerState(GpuDevice* d, uint32_t sampler, GpuSamplerState state, uint32_t value) {
  if (!d || sampler >= 8 || state < 0 || state >= kGpuSampCount) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("SetSamplerState " + std::to_string(sampler) + " " + stateText(samplerStateName(state), state) + " " +
              std::to_string(value));
  d->samplerStates[sampler][state] = value;
  return kGpuOk;
}

// Only the pointer is stored; gpuReleaseTexture clears it if the texture goes first.
GpuResult gpuSetTexture(GpuDevice* d, uint32_t stage, GpuTexture* texture) {
  if (!d || stage >= 8) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("SetTexture " + std::to_string(stage) + " " + gpuTextureName(texture));
  d->textures[stage] = texture;
  return kGpuOk;
}

void gpuPrefetchTexture(const GpuTexture* t) {
  if (t) __builtin_prefetch(t);
}

GpuResult gpuSetTransform(GpuDevice* d, GpuTransform which, const float* m) {
  if (!d || !m) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("SetTransform " + std::to_string(which));
  // Only world, view and projection are kept; any other transform is refused.
  float* to = which == kGpuTsWorld        ? d->world
              : which == kGpuTsView       ? d->view
              : which == kGpuTsProjection ? d->projection
                                          : nullptr;
  if (!to) return kGpuErrInvalidCall;
  std::memcpy(to, m, 16 * sizeof(float));
  return kGpuOk;
}

GpuResult gpuSetFvf(GpuDevice* d, uint32_t fvf) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording) {
    char b[32];
    snprintf(b, sizeof b, "SetFVF %X", fvf);
    gpuRecord(b);
  }
  d->fvf = fvf;
  return kGpuOk;
}

GpuResult gpuDrawPrimitiveUP(GpuDevice* d, GpuPrimitive type, uint32_t count, const void* vertices, uint32_t stride) {
  if (!d || !vertices || count == 0) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("DrawPrimitiveUP " + std::to_string(type) + " " + std::to_string(count));
  // count is the number of primitives. Vertices are count*3 for a list and count+2 for a strip or
  // fan, so 2 strip triangles use 4 vertices. Other types are refused.
  uint32_t n = type == kGpuPrimTriangleList                                   ? count * 3
               : type == kGpuPrimTriangleStrip || type == kGpuPrimTriangleFan ? count + 2
                                                                              : 0;
  // The draw needs a position format, either transformed or pre-transformed.
  if (n == 0 || !(d->fvf & (kGpuFvfXyz | kGpuFvfXyzRhw))) return kGpuErrInvalidCall;
  gpuRecordVertices(vertices, n * stride);
  return d->driver->draw(d, type, n, vertices, stride);
}

GpuResult gpuStretchRect(GpuDevice* d, GpuSurface* source, const GpuRect* sourceRect, GpuSurface* dest,
                         const GpuRect* destRect, uint32_t filter) {
  if (!d || !source || !dest) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("StretchRect " + gpuSurfaceName(source) + " " + rectText(sourceRect) + " " + gpuSurfaceName(dest) + " " +
              rectText(destRect) + " " + std::to_string(filter));
  GpuTexture* s = source->texture;
  GpuTexture* t = dest->texture;
  // Both surfaces must be distinct render targets, and both rectangles must lie wholly inside.
  if (s == t || !(s->usage & kGpuUsageRenderTarget) || !(t->usage & kGpuUsageRenderTarget)) return kGpuErrInvalidCall;
  GpuRect sr = sourceRect ? *sourceRect : wholeRect(s);
  GpuRect dr = destRect ? *destRect : wholeRect(t);
  if (!rectInside(sr, s) || !rectInside(dr, t)) return kGpuErrInvalidCall;
  return d->driver->stretchRect(d, s, sr, t, dr, filter);
}

GpuResult gpuReadSurface(GpuDevice* d, GpuSurface* surface, const GpuRect* rect, void* out, int32_t pitch) {
  if (!d || !surface || !out) return kGpuErrInvalidCall;
  GpuTexture* t = surface->texture;
  if (!(t->usage & kGpuUsageRenderTarget)) return kGpuErrInvalidCall;
  GpuRect r = rect ? *rect : wholeRect(t);
  if (!rectInside(r, t)) return kGpuErrInvalidCall;
  int w = r.right - r.left, h = r.bottom - r.top;
  int bpp = gpuFormatBytes(t->format);
  if (pitch < w * bpp) return kGpuErrInvalidCall;
  // The driver always returns 4-byte BGRA rows, which are converted to the surface's format below.
  std::vector<uint8_t> bgra((size_t)w * h * 4);
  GpuResult res = d->driver->readSurface(d, t, r, bgra.data());
  if (res != kGpuOk) return res;
  auto* dst = static_cast<uint8_t*>(out);
  for (int y = 0; y < h; ++y) {
    const uint8_t* p = bgra.data() + (size_t)y * w * 4;
    uint8_t* q = dst + (size_t)y * pitch;
    if (bpp == 4) {
      std::memcpy(q, p, (size_t)w * 4);
      // Formats without stored alpha read back as opaque.
      if (t->format != kGpuFmtA8R8G8B8)
        for (int x = 0; x < w; ++x) q[x * 4 + 3] = 0xFF;
      continue;
    }
    for (int x = 0; x < w; ++x, p += 4) {
      // Channels are packed from their high bits. Example: B 0xFF, G 0x80, R 0x40 in R5G6B5 gives
      // 8<<11 | 32<<5 | 31 = 0x441F.
      uint16_t word = t->format == kGpuFmtR5G6B5
                          ? (uint16_t)((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3)
                          : (uint16_t)((p[3] >> 4) << 12 | (p[2] >> 4) << 8 | (p[1] >> 4) << 4 | p[0] >> 4);
      // The word is written in host byte order.
      std::memcpy(q + x * 2, &word, 2);
    }
  }
  return kGpuOk;
}

GpuResult gpuCreatePixelShader(GpuDevice* d, const char* body, GpuPixelShader** shader) {
  if (!d || !body || !shader) return kGpuErrInvalidCall;
  *shader = nullptr;
  GpuResult r = gpuFaultDue(kGpuFaultCreatePixelShader);
  if (r != kGpuOk) return r;
  auto* s = new GpuPixelShader;
  s->id = g_nextObjectId++;
  s->device = d;
  s->body = body;
  // The driver builds the program from body. A failure frees the record before it is listed on the
  // device.
  r = d->driver->createShader(s);
  if (r != kGpuOk) {
    delete s;
    return r;
  }
  d->liveShaders.push_back(s);
  if (g_recording) gpuRecord("CreatePixelShader -> shader#" + std::to_string(s->id));
  *shader = s;
  return kGpuOk;
}

// The shader is unbound if it is the device's current one, then removed from the device's list,
// and its driver program is released.
void gpuReleasePixelShader(GpuPixelShader* s) {
  if (!s) return;
  if (GpuDevice* d = s->device) {
    if (d->pixelShader == s) d->pixelShader = nullptr;
    d->liveShaders.erase(std::remove(d->liveShaders.begin(), d->liveShaders.end(), s), d->liveShaders.end());
    d->driver->releaseShader(s);
  }
  delete s;
}

GpuResult gpuSetPixelShader(GpuDevice* d, GpuPixelShader* shader) {
  if (!d) return kGpuErrInvalidCall;
  if (g_recording)
    gpuRecord("SetPixelShader " + (shader ? "shader#" + std::to_string(shader->id) : std::string("null")));
  d->pixelShader = shader;
  return kGpuOk;
}

GpuResult gpuSetPixelShaderConstantF(GpuDevice* d, uint32_t first, const float* values, uint32_t count4) {
  // Registers first to first+count4-1 must lie within the 32 vec4 constants. Example: first 30
  // with count 3 is refused.
  if (!d || !values || first + count4 > 32) return kGpuErrInvalidCall;
  if (g_recording) gpuRecord("SetPixelShaderConstantF " + std::to_string(first) + " " + std::to_string(count4));
  std::memcpy(d->constants[first], values, count4 * 4 * sizeof(float));
  return kGpuOk;
}
