// The gpu layer on its own, with the fake driver: CPU copies and locks, argument checks,
// fault injection, the caps hook and the call log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gpu.h"
#include "platform/gpu_fake.h"

namespace {

class GpuLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    gpuClearFaults();
    gpuUseFakeDriver(true);
    system_ = gpuCreateSystem(nullptr);
    ASSERT_NE(system_, nullptr);
    GpuPresentParams params;
    params.backBufferWidth = 32;
    params.backBufferHeight = 16;
    ASSERT_EQ(gpuCreateDevice(system_, kGpuDevHal, kGpuCreateHardwareVertexProcessing, params, &device_), kGpuOk);
  }
  void TearDown() override {
    gpuReleaseSystem(system_);  // releases the device and whatever it still holds
    gpuStopRecording();
    gpuClearFaults();
    gpuUseFakeDriver(false);
  }
  GpuSystem* system_ = nullptr;
  GpuDevice* device_ = nullptr;
};

TEST_F(GpuLayerTest, LocksSeeTheCurrentContentsAndGuardThemselves) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(gpuCreateTexture(device_, 8, 4, 1, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &t), kGpuOk);
  GpuLockedRect locked;
  ASSERT_EQ(gpuLockRect(t, 0, &locked, nullptr, kGpuLockDiscard), kGpuOk);
  EXPECT_EQ(locked.pitch, 32);
  static_cast<uint32_t*>(locked.bits)[9] = 0x11223344u;  // (1, 1)
  EXPECT_EQ(gpuLockRect(t, 0, &locked, nullptr, 0), kGpuErrInvalidCall);  // already locked
  ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
  EXPECT_EQ(gpuUnlockRect(t, 0), kGpuErrInvalidCall);
  GpuRect one{1, 1, 2, 2};
  ASSERT_EQ(gpuLockRect(t, 0, &locked, &one, kGpuLockDiscard), kGpuOk);  // DISCARD keeps the contents
  EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0x11223344u);
  ASSERT_EQ(gpuUnlockRect(t, 0), kGpuOk);
  const GpuRect bad[] = {{-1, 0, 1, 1}, {0, 0, 9, 1}, {2, 2, 2, 3}, {0, 3, 1, 5}};
  for (const GpuRect& r : bad) EXPECT_EQ(gpuLockRect(t, 0, &locked, &r, 0), kGpuErrInvalidCall);
  EXPECT_EQ(gpuLockRect(t, 1, &locked, nullptr, 0), kGpuErrInvalidCall);  // one level only
  gpuReleaseTexture(t);
}

TEST_F(GpuLayerTest, AnotherThreadMayWriteTheCpuCopy) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(gpuCreateTexture(device_, 64, 64, 1, 0, kGpuFmtA4R4G4B4, kGpuPoolManaged, &t), kGpuOk);
  std::thread writer([t] {
    for (int i = 0; i < 200; ++i) {
      GpuLockedRect locked;
      if (gpuLockRect(t, 0, &locked, nullptr, 0) != kGpuOk) continue;
      std::memset(locked.bits, i, 64 * 2);
      gpuUnlockRect(t, 0);
    }
  });
  for (int i = 0; i < 200; ++i) {
    GpuLockedRect locked;
    if (gpuLockRect(t, 0, &locked, nullptr, 0) == kGpuOk) gpuUnlockRect(t, 0);
  }
  writer.join();
  gpuReleaseTexture(t);
}

TEST_F(GpuLayerTest, CreationArgumentsAreChecked) {
  GpuTexture* t = reinterpret_cast<GpuTexture*>(1);
  struct Case {
    uint32_t w, h, usage;
    GpuFormat format;
    GpuPool pool;
  } cases[] = {
      {0, 4, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged},
      {4, 0, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged},
      {8193, 4, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged},
      {4, 4, 0, kGpuFmtD16, kGpuPoolManaged},
      {4, 4, kGpuUsageRenderTarget, kGpuFmtA8R8G8B8, kGpuPoolManaged},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gpuCreateTexture(device_, c.w, c.h, 1, c.usage, c.format, c.pool, &t), kGpuErrInvalidCall);
    EXPECT_EQ(t, nullptr);
  }
  // Level count 0 is the whole chain.
  ASSERT_EQ(gpuCreateTexture(device_, 8, 2, 0, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &t), kGpuOk);
  GpuLockedRect locked;
  EXPECT_EQ(gpuLockRect(t, 3, &locked, nullptr, 0), kGpuOk);
  EXPECT_EQ(locked.pitch, 4);
  gpuUnlockRect(t, 3);
  EXPECT_EQ(gpuLockRect(t, 4, &locked, nullptr, 0), kGpuErrInvalidCall);
  gpuReleaseTexture(t);
  // Draws need a position in the vertex format.
  float v[12] = {};
  gpuSetFvf(device_, kGpuFvfDiffuse);
  EXPECT_EQ(gpuDrawPrimitiveUP(device_, kGpuPrimTriangleStrip, 1, v, 16), kGpuErrInvalidCall);
}

TEST_F(GpuLayerTest, FaultsFireAfterTheirSkipForTheirCount) {
  gpuInjectFault(kGpuFaultCreateTexture, kGpuErrOutOfVideoMemory, 1, 2);
  GpuResult results[4];
  GpuTexture* made[4] = {};
  for (int i = 0; i < 4; ++i)
    results[i] = gpuCreateTexture(device_, 4, 4, 1, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &made[i]);
  EXPECT_EQ(results[0], kGpuOk);
  EXPECT_EQ(results[1], kGpuErrOutOfVideoMemory);
  EXPECT_EQ(results[2], kGpuErrOutOfVideoMemory);
  EXPECT_EQ(results[3], kGpuOk);
  for (GpuTexture* t : made) gpuReleaseTexture(t);
}

// Without a budget set, the device holds what a game can use: 2 GiB of textures, or half
// the machine's memory when that is less. Managed textures of 256 MiB each, counted twice
// (the driver's storage and the CPU copy; the fake driver gives them no memory until they
// are locked) fill it; the next is refused, and a released one makes room again.
TEST_F(GpuLayerTest, TheDefaultTextureBudgetIsWhatAGameCanUse) {
  const uint64_t each = 2 * uint64_t(8192) * 8192 * 4;
  const uint64_t half = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)) / 2;
  const uint64_t budget = std::min(uint64_t(2) << 30, half);
  std::vector<GpuTexture*> made;
  GpuResult r = kGpuOk;
  while (made.size() < 64) {
    GpuTexture* t = nullptr;
    r = gpuCreateTexture(device_, 8192, 8192, 1, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &t);
    if (r != kGpuOk) break;
    made.push_back(t);
  }
  EXPECT_EQ(r, kGpuErrOutOfVideoMemory);
  EXPECT_EQ(made.size(), budget / each);
  EXPECT_EQ(gpuTextureMemoryInUse(device_), made.size() * each);
  ASSERT_FALSE(made.empty());
  gpuReleaseTexture(made.back());
  EXPECT_EQ(gpuCreateTexture(device_, 8192, 8192, 1, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &made.back()), kGpuOk);
  for (GpuTexture* t : made) gpuReleaseTexture(t);
  EXPECT_EQ(gpuTextureMemoryInUse(device_), 0u);
}

void tinyTextures(GpuCaps& caps) { caps.maxTextureWidth = caps.maxTextureHeight = 16; }

TEST_F(GpuLayerTest, CapsHookShapesWhatTheLayerReportsAndAccepts) {
  gpuSetCapsHook(tinyTextures);
  GpuCaps caps;
  ASSERT_EQ(gpuGetDeviceCaps(system_, kGpuDevRef, &caps), kGpuOk);
  EXPECT_EQ(caps.maxTextureWidth, 16u);
  EXPECT_EQ(caps.deviceType, kGpuDevRef);
  GpuTexture* t = nullptr;
  EXPECT_EQ(gpuCreateTexture(device_, 32, 4, 1, 0, kGpuFmtA8R8G8B8, kGpuPoolManaged, &t), kGpuErrInvalidCall);
}

TEST_F(GpuLayerTest, CallLogNamesStatesAndObjects) {
  gpuStartRecording();
  GpuSurface* back = nullptr;
  gpuGetBackBuffer(device_, &back);
  gpuSetRenderTarget(device_, 0, back);
  gpuSetRenderState(device_, kGpuRsBlendOp, kGpuBlendOpMax);
  gpuSetTextureStageState(device_, 1, kGpuTssAlphaArg2, kGpuTaCurrent);
  gpuSetSamplerState(device_, 0, kGpuSampMipFilter, kGpuTexfNone);
  GpuRect r{1, 2, 3, 4};
  gpuClear(device_, &r, kGpuClearTarget, 0x01020304u, 0.5f);
  gpuSetFvf(device_, kGpuFvfXyzRhw | kGpuFvfTex1);
  float quad[4 * 6] = {0, 0, 0, 1, 0, 0, 8, 0, 0, 1, 1, 0, 0, 8, 0, 1, 0, 1, 8, 8, 0, 1, 1, 1};
  gpuDrawPrimitiveUP(device_, kGpuPrimTriangleStrip, 2, quad, 24);
  const std::vector<std::string> expected = {
      "SetRenderTarget 0 backbuffer", "SetRenderState BLENDOP 5", "SetTextureStageState 1 ALPHAARG2 1",
      "SetSamplerState 0 MIPFILTER 0", "Clear 1 01020304 0.5 [1,2,3,4]", "SetFVF 104", "DrawPrimitiveUP 5 2"};
  EXPECT_EQ(gpuRecordedCalls(), expected);
  ASSERT_EQ(gpuRecordedVertices().size(), 1u);
  EXPECT_EQ(gpuRecordedVertices()[0].size(), 24u);
  EXPECT_FLOAT_EQ(gpuRecordedVertices()[0][18], 8.0f);
}

TEST_F(GpuLayerTest, DeviceReleasedBeforeItsObjectsLeavesThemSafeToRelease) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(gpuCreateTexture(device_, 4, 4, 1, kGpuUsageRenderTarget, kGpuFmtX8R8G8B8, kGpuPoolDefault, &t), kGpuOk);
  GpuPixelShader* s = nullptr;
  ASSERT_EQ(gpuCreatePixelShader(device_, "void shaderMain() { result = vec4(1.0); }", &s), kGpuOk);
  gpuReleaseDevice(device_);
  device_ = nullptr;
  gpuReleaseTexture(t);
  gpuReleasePixelShader(s);
}

TEST_F(GpuLayerTest, ResetRemakesTheBackBufferAtTheNewSize) {
  GpuPresentParams params;
  params.backBufferWidth = 40;
  params.backBufferHeight = 30;
  ASSERT_EQ(gpuReset(device_, params), kGpuOk);
  GpuSurface* back = nullptr;
  gpuGetBackBuffer(device_, &back);
  uint32_t w = 0, h = 0;
  gpuGetSurfaceSize(back, &w, &h);
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 30u);
  params.backBufferWidth = 0;
  EXPECT_EQ(gpuReset(device_, params), kGpuErrInvalidCall);
  int32_t vblank = 1;
  uint32_t line = 7;
  EXPECT_EQ(gpuGetRasterStatus(device_, &vblank, &line), kGpuOk);
  EXPECT_EQ(vblank, 0);
}

TEST_F(GpuLayerTest, MultiSampleCountsAreTheOnesTheAdapterOffers) {
  gpuSetOfferedSampleCounts(1u << 4);
  const struct {
    GpuFormat format;
    int32_t samples;
    GpuResult result;
  } rows[] = {{kGpuFmtX8R8G8B8, 0, kGpuOk},
              {kGpuFmtX8R8G8B8, 1, kGpuOk},
              {kGpuFmtX8R8G8B8, 2, kGpuErrNotAvailable},
              {kGpuFmtR5G6B5, 4, kGpuOk},
              {kGpuFmtA8R8G8B8, 4, kGpuErrNotAvailable},
              {kGpuFmtX8R8G8B8, 17, kGpuErrInvalidCall},
              {kGpuFmtX8R8G8B8, -1, kGpuErrInvalidCall}};
  for (const auto& row : rows) {
    uint32_t levels = 0;
    EXPECT_EQ(gpuCheckMultiSampleType(system_, row.format, row.samples, &levels), row.result) << row.samples;
    if (row.result == kGpuOk) {
      EXPECT_EQ(levels, 1u);
    }
  }
  GpuPresentParams params;
  params.backBufferWidth = 32;
  params.backBufferHeight = 16;
  params.multiSampleType = 2;
  EXPECT_EQ(gpuReset(device_, params), kGpuErrInvalidCall);
  params.multiSampleType = 4;
  EXPECT_EQ(gpuReset(device_, params), kGpuOk);
}

}  // namespace
