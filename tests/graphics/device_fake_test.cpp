// Device creation, its fallbacks, reset and the canvas copy, on the recording fake of
// the gpu layer (no GL context).
#include <algorithm>
#include <cstring>
#include <vector>

#include "device_fixture.h"
#include "graphics/device_messages.h"
#include "graphics/sprites/sprites.h"
#include "graphics/text_hooks.h"
#include "script/lua/lua_host.h"
#include "script/squirrel/squirrel_host.h"
#include "squirrel.h"
#include "script/core/script_host.h"

namespace {

// Each test runs on the recording fake of the gpu layer, on top of the shared fixture's default
// settings; the fixture's TearDown switches the fake off again.
class DeviceFakeTest : public DeviceTestBase {
 protected:
  void SetUp() override {
    DeviceTestBase::SetUp();
    // Switched on after the base SetUp has reset the settings, faults and data folder, so every
    // createDevice in these tests goes through the fake.
    gpuUseFakeDriver(true);
  }
  // Gives 1 only when both steps succeed; && stops early, so createRenderTargets is never tried
  // after a failed createDevice.
  int createBoth() { return createDevice() && createRenderTargets(0); }
};

// The log is a text file: its lines end in "\r\n".
bool contains(const std::string& text, const std::string& part) {
  // Turns each bare '\n' of the expected text into "\r\n" and keeps an existing "\r\n" as it is:
  // "a\nb" becomes "a\r\nb", and "a\r\nb" stays the same, so expectations may be written either
  // way.
  std::string crlf;
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '\n' && (i == 0 || part[i - 1] != '\r')) crlf += '\r';
    crlf += part[i];
  }
  return text.find(crlf) != std::string::npos;
}

// Gives calls.size() when the line is absent, so an order check against a missing call compares
// with the end instead of failing loudly; tests that need the call assert index < size first.
size_t indexOf(const std::vector<std::string>& calls, const std::string& line) {
  return std::find(calls.begin(), calls.end(), line) - calls.begin();
}

TEST_F(DeviceFakeTest, SetUpCreatesTheObjectsThenSetsStateAndClearsBlack) {
  gpuStartRecording();
  ASSERT_EQ(createBoth(), 1);
  const auto& calls = gpuRecordedCalls();
  // Hardware vertex processing, multithreaded, answers first.
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "CreateDevice 1 00000044");
  // Each recorded CreateTexture ends in " ->" and the name of the object made; only the part
  // before it is compared, so the check does not depend on names.
  auto creates = gpuRecordedCallsStartingWith("CreateTexture");
  ASSERT_EQ(creates.size(), 3u);
  EXPECT_EQ(creates[0].substr(0, creates[0].find(" ->")), "CreateTexture 64 48 1 1 22 0");  // back canvas
  EXPECT_EQ(creates[1].substr(0, creates[1].find(" ->")), "CreateTexture 64 48 1 1 22 0");  // render canvas
  EXPECT_EQ(creates[2].substr(0, creates[2].find(" ->")), "CreateTexture 64 48 1 0 21 1");  // mask, managed
  // The order checked below: the mask is made, then alpha blending is turned on, then stage 0 and
  // stage 1 colour operations are set, then sampler 1 is clamped, and the black clear comes last.
  size_t alphaBlend = indexOf(calls, "SetRenderState ALPHABLENDENABLE 1");
  size_t stage0 = indexOf(calls, "SetTextureStageState 0 COLOROP 2");
  size_t stage1 = indexOf(calls, "SetTextureStageState 1 COLOROP 1");
  size_t clamp = indexOf(calls, "SetSamplerState 1 ADDRESSV 3");
  size_t clear = indexOf(calls, "Clear 3 FF000000 1");
  // Asserting that the clear exists keeps the chain of EXPECT_LTs from passing on indexes equal to
  // calls.size().
  ASSERT_LT(clear, calls.size());
  EXPECT_LT(indexOf(calls, creates[2]), alphaBlend);
  EXPECT_LT(alphaBlend, stage0);
  EXPECT_LT(stage0, stage1);
  EXPECT_LT(stage1, clamp);
  EXPECT_LT(clamp, clear);
  // SRCBLEND must be the call directly before DESTBLEND.
  EXPECT_EQ(indexOf(calls, "SetRenderState SRCBLEND 2") + 1, indexOf(calls, "SetRenderState DESTBLEND 1"));
  EXPECT_EQ(g_canvasFormat, kGpuFmtX8R8G8B8);
  EXPECT_EQ(g_textureFormat, kGpuFmtA8R8G8B8);
  EXPECT_EQ(g_pixelShaderVersion, 3);
  EXPECT_NE(g_pLanczos2Shader, nullptr);
  // The slot arrays hold the same pointers as the named shader globals; stand slot 1 stays empty.
  EXPECT_EQ(g_alphaMask1Shaders[4], g_pAlphaMask1Shader4);
  EXPECT_EQ(g_standShaders[7], g_pStandShader7);
  EXPECT_EQ(g_standShaders[1], nullptr);
  // g_byteToUnit maps a byte b to b / 255: 255 gives 1.0 and 51 gives 0.2.
  EXPECT_FLOAT_EQ(g_byteToUnit[255], 1.0f);
  EXPECT_FLOAT_EQ(g_byteToUnit[51], 0.2f);
}

// A second createBoth over a live device must release the old objects before its CreateDevice. The
// first mask's name is taken before recording starts so that its Release can be found in the log.
TEST_F(DeviceFakeTest, SecondCreationReleasesTheFirst) {
  ASSERT_EQ(createBoth(), 1);
  std::string firstMask = gpuTextureName(g_pMaskTexture);
  gpuStartRecording();
  ASSERT_EQ(createBoth(), 1);
  const auto& calls = gpuRecordedCalls();
  EXPECT_LT(indexOf(calls, "Release " + firstMask), indexOf(calls, "CreateDevice 1 00000044"));
  EXPECT_NE(g_pMaskTexture, nullptr);
}

TEST_F(DeviceFakeTest, ReportLinesLandInInformationTxt) {
  // Hardware vertex processing off and a cache of 3 << 20 bytes; the report line shows the cache
  // as CacheMaxSize3.
  g_hardwareVertex = 0;
  g_cacheMaxSize = 3u << 20;
  ASSERT_EQ(createBoth(), 1);
  std::string log = report();
  EXPECT_TRUE(contains(log, "GetAdapterIdentifier\r\n\tDescription Fake gpu (recording)\r\n"));
  EXPECT_TRUE(contains(log, "CheckDeviceType\r\n\tScreenColor D3DFMT_X8R8G8B8\r\nGetDeviceCaps\r\n"
                            "\tDeviceType D3DDEVTYPE_HAL\r\n\tCaps\r\n\t\tD3DCAPS_READ_SCANLINE 1\r\n"));
  EXPECT_TRUE(contains(log, "\tTextureCaps\r\n\t\tD3DPTEXTURECAPS_ALPHA 1\r\n\t\tD3DPTEXTURECAPS_MIPMAP 1\r\n"));
  EXPECT_TRUE(contains(log, "\tMaxTextureWidth 8192\r\n\tMaxTextureHeight 8192\r\n"));
  EXPECT_TRUE(contains(log, "\tVertexShaderVersion 3.0\r\n\tMaxVertexShaderConst 256\r\n\tPixelShaderVersion 3.0\r\n"
                            "\tPixelShader1xMaxValue 65504\r\n"));
  EXPECT_TRUE(contains(log, "\t\tD3DPTFILTERCAPS_MAGFLINEAR 1\r\n\tVertexTextureFilterCaps 0\r\n"));
  // The setting refused hardware vertex processing: its device was made and released.
  EXPECT_TRUE(contains(log, "D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING D3D_OK\r\n"
                            "D3DDEVTYPE_HAL D3DCREATE_SOFTWARE_VERTEXPROCESSING D3D_OK\r\n"
                            "FullScreen0 FullMode3 WindowWidth"));
  EXPECT_TRUE(contains(log, "Resolution0 ScreenAspect0 CacheMaxSize3 LookaHead0\r\n"
                            "Interpolation0 TextureMax0 ColorMode0 ColorBlend1\r\n"));
}

TEST_F(DeviceFakeTest, EveryCreationAttemptFailingEndsWithTheMessage) {
  // The faults hit, in the order tried, the HAL hardware, HAL software and reference attempts.
  // Each failure is logged with its code, and a final CreateDevice line repeats the last one.
  gpuInjectFault(kGpuFaultCreateDeviceHalHw, kGpuErrNotAvailable);
  gpuInjectFault(kGpuFaultCreateDeviceHalSw, kGpuErrOutOfVideoMemory);
  gpuInjectFault(kGpuFaultCreateDeviceRef, kGpuFail);
  EXPECT_EQ(createDevice(), 0);
  EXPECT_EQ(g_pDevice, nullptr);
  std::string log = report();
  EXPECT_TRUE(contains(log, "D3DDEVTYPE_HAL D3DCREATE_HARDWARE_VERTEXPROCESSING D3DERR_NOTAVAILABLE\r\n"
                            "D3DDEVTYPE_HAL D3DCREATE_SOFTWARE_VERTEXPROCESSING D3DERR_OUTOFVIDEOMEMORY\r\n"
                            "D3DDEVTYPE_REF D3DCREATE_SOFTWARE_VERTEXPROCESSING D3DERR_NOTFAUND 80004005\r\n"
                            "CreateDevice D3DERR_NOTFAUND 80004005\r\n"));
  // When no device was made, the settings line is not written.
  EXPECT_FALSE(contains(log, "FullScreen0"));
  EXPECT_EQ(createRenderTargets(0), 0);  // no device: refused, no crash
}

TEST_F(DeviceFakeTest, ReferenceDeviceWhenTheHalOnesFail) {
  // With both HAL attempts refused, the reference type is tried and succeeds.
  gpuInjectFault(kGpuFaultCreateDeviceHalHw, kGpuErrNotAvailable);
  gpuInjectFault(kGpuFaultCreateDeviceHalSw, kGpuErrNotAvailable);
  ASSERT_EQ(createBoth(), 1);
  EXPECT_TRUE(contains(report(), "D3DDEVTYPE_REF D3DCREATE_SOFTWARE_VERTEXPROCESSING D3D_OK\r\n"));
}

TEST_F(DeviceFakeTest, AdapterObjectThatCannotBeMade) {
  // When the adapter object cannot be made, createDevice fails and the log names the call that
  // failed.
  gpuInjectFault(kGpuFaultCreateSystem, kGpuFail);
  EXPECT_EQ(createDevice(), 0);
  EXPECT_TRUE(contains(report(), "Direct3DCreate9\r\n"));
}

TEST_F(DeviceFakeTest, CapsFromTheReferenceTypeWhenTheHalCannotAnswer) {
  // When the HAL cannot answer, the caps come from the reference type, the report shows REF, and
  // creation still succeeds.
  gpuInjectFault(kGpuFaultGetCapsHal, kGpuErrNotAvailable);
  ASSERT_EQ(createDevice(), 1);
  EXPECT_TRUE(contains(report(), "\tDeviceType D3DDEVTYPE_REF\r\n"));
}

// Capability overrides for the fallbacks of the texture rules and shaders.
void noShadersPow2NoScanline(GpuCaps& c) {
  // Installed through gpuSetCapsHook, it edits the caps the fake reports: no shaders of either
  // kind, square power-of-two textures, no caps bits (so no scan-line reading), no blend factor
  // for sources, and point-only stretch filtering.
  c.pixelShaderVersion = 0;
  c.vertexShaderVersion = 0;
  c.textureCaps = kGpuTexCapsAlpha | kGpuTexCapsPow2 | kGpuTexCapsSquareOnly | kGpuTexCapsMipMap;
  c.caps = 0;
  c.srcBlendCaps &= ~kGpuBlendCapsBlendFactor;
  c.stretchRectFilterCaps = kGpuFilterCapsMinPoint | kGpuFilterCapsMagPoint;
}

TEST_F(DeviceFakeTest, NoShadersPowerOfTwoAndNoScanLineFallBack) {
  gpuSetCapsHook(noShadersPow2NoScanline);
  // Without pixel shaders, the requested interpolation 5 is lowered to 2, and the log carries the
  // filter message that names BiQuad.
  g_interpolation = 5;
  gpuStartRecording();
  ASSERT_EQ(createBoth(), 1);
  EXPECT_EQ(g_pixelShaderVersion, 0);
  EXPECT_EQ(g_pixelShader, 0);
  EXPECT_EQ(g_pSharpShader, nullptr);
  EXPECT_TRUE(gpuRecordedCallsStartingWith("CreatePixelShader").empty());
  EXPECT_EQ(g_interpolation, 2);
  // The fixture set g_vsyncWait to 2; without scan-line reading it ends as 1.
  EXPECT_EQ(g_vsyncWait, 1);
  EXPECT_EQ(g_canReadScanline, 0);
  // The fixture's -1 means the device's limit; under these caps both the setting and the size
  // limit come out as 256.
  EXPECT_EQ(g_textureMax, 256);
  EXPECT_EQ(g_maxTextureSize, 256);
  EXPECT_EQ(g_texturePow2InEffect, 1);
  EXPECT_EQ(g_textureSquareInEffect, 1);
  EXPECT_EQ(g_mipMapInEffect, 0);
  // Without the blend-factor cap, colour blending is off both as a setting and in effect.
  EXPECT_EQ(g_colorBlend, 0);
  EXPECT_EQ(g_colorBlendInEffect, 0);
  // The caps offer point stretch filtering only, so the point flag is set and the linear one
  // cleared.
  EXPECT_EQ(g_stretchPointFilter, 1);
  EXPECT_EQ(g_stretchLinearFilter, 0);
  std::string log = report();
  EXPECT_TRUE(contains(log, std::string(kMsgSoftwareLimiter)));
  EXPECT_TRUE(contains(log, std::string(kMsgFilterPrefix) + "BiQuad" + kMsgFilterSuffix));
  EXPECT_TRUE(contains(log, "\t\tD3DPTEXTURECAPS_MIPMAP 0\r\n"));
  EXPECT_TRUE(contains(log, "Interpolation2 TextureMax256 ColorMode0 ColorBlend0\r\n"));
  // Back buffer: monitor-sized once a filter draws the canvas into it.
  EXPECT_EQ(g_presentParameters.backBufferWidth, 128u);
  // With g_vsyncWait at 1 the interval is ONE; the reset test shows a wait of 0 giving IMMEDIATE.
  EXPECT_EQ(g_presentParameters.presentationInterval, kGpuPresentIntervalOne);
}

// Reports pixel shader model 2.0.
void pixelShaders2(GpuCaps& c) { c.pixelShaderVersion = gpuPixelShaderVersion(2, 0); }

TEST_F(DeviceFakeTest, Lanczos2NeedsShaderModel3) {
  struct Case {
    int osMajor;
    int expected;
  };
  // Interpolation 7 asks for Lanczos2, which is not made under model 2, while the cubic shader
  // still is. The value it falls to depends on the OS major version: 6 gives 2 and 5 gives 0.
  for (Case c : {Case{6, 2}, Case{5, 0}}) {
    gpuSetCapsHook(pixelShaders2);
    g_interpolation = 7;
    g_osMajorVersion = c.osMajor;
    ASSERT_EQ(createDevice(), 1);
    EXPECT_EQ(g_interpolation, c.expected) << c.osMajor;
    EXPECT_EQ(g_pLanczos2Shader, nullptr);
    EXPECT_NE(g_pCubicShader, nullptr);
    EXPECT_TRUE(contains(report(), std::string(kMsgFilterPrefix) + "Lanczos2 "));
    // Each pass ends with a shutdown, so the next createDevice starts with no objects.
    shutdownRenderer();
  }
}

TEST_F(DeviceFakeTest, TextureMaxSettingIsBoundedByTheDevice) {
  struct Case {
    int setting, expected;
  } cases[] = {{-1, 8192}, {0, 8192}, {512, 512}, {100000, 8192}, {-5, 8192}};
  for (Case c : cases) {
    g_textureMax = c.setting;
    ASSERT_EQ(createDevice(), 1);
    EXPECT_EQ(g_maxTextureSize, c.expected) << c.setting;
    shutdownRenderer();
  }
}

TEST_F(DeviceFakeTest, ColorModesAndTheirFallbacks) {
  struct Case {
    int colorMode;
    GpuFormat display;
    // The bits passed to gpuSetRefusedFormats; colorModeAfter is g_colorMode once creation has
    // run.
    uint32_t refused;
    int ok;
    GpuFormat canvas;
    int colorModeAfter;
    const char* message;
  } cases[] = {
      {0, kGpuFmtX8R8G8B8, 0, 1, kGpuFmtX8R8G8B8, 0, nullptr},
      {1, kGpuFmtX8R8G8B8, 0, 1, kGpuFmtR5G6B5, 1, nullptr},
      {0, kGpuFmtR5G6B5, 1u << 2, 1, kGpuFmtR5G6B5, 1, kMsg32BitUnavailable},
      {1, kGpuFmtX8R8G8B8, 1u << 3, 1, kGpuFmtX8R8G8B8, 0, kMsg16BitUnavailable},
      {0, kGpuFmtX8R8G8B8, 1u << 2, 0, kGpuFmtX8R8G8B8, 0, "CheckDeviceType 32bit D3DERR_NOTAVAILABLE"},
      {1, kGpuFmtR5G6B5, 1u << 3, 0, kGpuFmtX8R8G8B8, 1, "CheckDeviceType 16bit D3DERR_NOTAVAILABLE"},
  };
  for (const Case& c : cases) {
    // Removed for each case, so that the message check reads only this case's log.
    std::remove((dir_ + "Information.txt").c_str());
    gpuSetDisplayFormatOverride(c.display);
    gpuSetRefusedFormats(c.refused);
    g_colorMode = c.colorMode;
    EXPECT_EQ(createDevice(), c.ok) << c.colorMode << " " << c.refused;
    if (c.ok) {
      EXPECT_EQ(g_canvasFormat, c.canvas);
      // A 16-bit canvas comes with A4R4G4B4 textures and the 16-bit row converters; a 32-bit
      // canvas with A8R8G8B8 and other converters.
      EXPECT_EQ(g_textureFormat, c.canvas == kGpuFmtR5G6B5 ? kGpuFmtA4R4G4B4 : kGpuFmtA8R8G8B8);
      EXPECT_EQ(g_writeTextureRow == rowA8R8G8B8ToA4R4G4B4, c.canvas == kGpuFmtR5G6B5);
      EXPECT_EQ(g_readSurfaceRow == rowR5G6B5ToX8R8G8B8, c.canvas == kGpuFmtR5G6B5);
    }
    EXPECT_EQ(g_colorMode, c.colorModeAfter);
    if (c.message) {
      EXPECT_TRUE(contains(report(), c.message)) << c.message;
    }
    shutdownRenderer();
    gpuClearFaults();
  }
  g_colorMode = 0;
}

TEST_F(DeviceFakeTest, ShaderThatFailsNamesItsGlobal) {
  // The skip of 2 (the argument the canvas test below calls skip) lets two CreatePixelShader calls
  // pass; the one that fails is logged as g_pQuadShader, and the whole creation fails.
  gpuInjectFault(kGpuFaultCreatePixelShader, kGpuErrInvalidCall, 2, 1);
  EXPECT_EQ(createDevice(), 0);
  EXPECT_TRUE(contains(report(), "CreatePixelShader g_pQuadShader D3DERR_INVALIDCALL\r\n"));
}

TEST_F(DeviceFakeTest, CanvasFailuresAreReportedByName) {
  struct Case {
    GpuFaultPoint point;
    int skip;
    const char* message;
  } cases[] = {
      {kGpuFaultCreateRenderTarget, 0, "CreateTexture g_pBackTexture D3DERR_OUTOFVIDEOMEMORY"},
      {kGpuFaultCreateRenderTarget, 1, "CreateTexture g_pRenderTexture D3DERR_OUTOFVIDEOMEMORY"},
      {kGpuFaultCreateTexture, 0, "CreateTexture g_pMaskTexture D3DERR_OUTOFVIDEOMEMORY"},
  };
  // Skip 0 or 1 makes the first or the second render target fail, which are the back and render
  // canvases, while a plain CreateTexture fault hits the mask. The fault is injected after
  // createDevice, so only createRenderTargets meets it.
  for (const Case& c : cases) {
    ASSERT_EQ(createDevice(), 1);
    gpuInjectFault(c.point, kGpuErrOutOfVideoMemory, c.skip, 1);
    EXPECT_EQ(createRenderTargets(0), 0);
    EXPECT_TRUE(contains(report(), c.message)) << c.message;
    shutdownRenderer();
    gpuClearFaults();
  }
}

// Filled by the plugin callbacks below and kept across tests, so the test clears it before use.
std::vector<std::string> g_notices;

TEST_F(DeviceFakeTest, ResetReleasesAndRemakesWithPluginNotices) {
  // Each entry pairs a callback run after the device is made or reset with one run when it is
  // lost; entry B has no callback of the first kind.
  g_pluginDeviceEntries.push_back({[] { g_notices.push_back("reset A"); }, [] { g_notices.push_back("lost A"); }});
  g_pluginDeviceEntries.push_back({nullptr, [] { g_notices.push_back("lost B"); }});
  g_notices.clear();
  ASSERT_EQ(createBoth(), 1);
  // Creation runs only the first kind of callback, and the null one of entry B is skipped.
  EXPECT_EQ(g_notices, std::vector<std::string>{"reset A"});
  ASSERT_NE(g_pMaskTexture, nullptr);
  std::string mask = gpuTextureName(g_pMaskTexture);
  g_vsyncWait = 0;
  gpuStartRecording();
  ASSERT_EQ(resetDevice(), 1);
  // A reset runs every lost callback in entry order, then the reset callbacks again.
  EXPECT_EQ(g_notices, (std::vector<std::string>{"reset A", "lost A", "lost B", "reset A"}));
  EXPECT_EQ(g_presentParameters.presentationInterval, kGpuPresentIntervalImmediate);
  const auto& calls = gpuRecordedCalls();
  size_t reset = indexOf(calls, "Reset 64 48");
  ASSERT_LT(reset, calls.size());
  // The mask is released before Reset, and the three textures are made again after it.
  EXPECT_LT(indexOf(calls, "Release " + mask), reset);
  EXPECT_EQ(gpuRecordedCallsStartingWith("CreateTexture").size(), 3u);
  EXPECT_NE(g_pBackSurface, nullptr);
}

// Set by the plugin callback to the host kind in effect while it runs.
int g_hostDuringNotice;

TEST_F(DeviceFakeTest, PluginsAreCalledWithLuaAsTheHostWhenAStateExists) {
  ASSERT_NE(ensureLuaState(), nullptr);
  // Starting from the own-script host makes the switch to Lua during the notice visible.
  switchHostToOwn();
  g_pluginDeviceEntries.push_back({[] { g_hostDuringNotice = g_scriptHost.hostKind; }, nullptr});
  g_hostDuringNotice = 0;
  ASSERT_EQ(createBoth(), 1);
  EXPECT_EQ(g_hostDuringNotice, kHostLua);
  // After the notices the host is switched back to the own-script host.
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
  // With Lua already the host nothing is switched, and it stays the host.
  switchHostToLua(g_pLuaState);
  g_hostDuringNotice = 0;
  ASSERT_EQ(resetDevice(), 1);
  EXPECT_EQ(g_hostDuringNotice, kHostLua);
  EXPECT_EQ(g_scriptHost.hostKind, kHostLua);
  switchHostToOwn();
}

TEST_F(DeviceFakeTest, PluginsAreCalledWithSquirrelAsTheHostWhenAVmExists) {
  ASSERT_NE(ensureSquirrelVm(), nullptr);
  switchHostToOwn();
  g_pluginDeviceEntries.push_back({[] { g_hostDuringNotice = g_scriptHost.hostKind; }, nullptr});
  g_hostDuringNotice = 0;
  ASSERT_EQ(createBoth(), 1);
  EXPECT_EQ(g_hostDuringNotice, kHostSquirrel);
  EXPECT_EQ(g_scriptHost.hostKind, kHostOwnScript);
  // Closed by hand; the fixture's TearDown does not close it.
  sq_close(g_pSquirrelVM);
  g_pSquirrelVM = nullptr;
}

TEST_F(DeviceFakeTest, FailedResetReportsAndEndsTheRun) {
  ASSERT_EQ(createBoth(), 1);
  // A lost device on Reset is logged as Screen Change, requests the end of the run and leaves the
  // canvases released.
  gpuInjectFault(kGpuFaultReset, kGpuErrDeviceLost);
  EXPECT_EQ(resetDevice(), 0);
  EXPECT_TRUE(contains(report(), "Screen Change D3DERR_DEVICELOST\r\n"));
  EXPECT_EQ(g_quitRequest, 1);
  EXPECT_EQ(g_pBackTexture, nullptr);
}

TEST_F(DeviceFakeTest, MultiSampleCountsTheDeviceRefusesChangeNothing) {
  ASSERT_EQ(createBoth(), 1);
  gpuStartRecording();
  EXPECT_EQ(setMultiSampleType(0), 1);  // already off
  EXPECT_TRUE(gpuRecordedCallsStartingWith("Reset").empty());
  EXPECT_EQ(setMultiSampleType(4), 1);  // only single sampling here: n = 1 is taken
  EXPECT_EQ(g_presentParameters.multiSampleType, 1);
  EXPECT_EQ(setMultiSampleType(0), 1);
  EXPECT_EQ(g_presentParameters.multiSampleType, 0);
  // Only the two real changes, from 0 to 1 and from 1 to 0, reset the device; asking for the count
  // already in effect does not.
  EXPECT_EQ(gpuRecordedCallsStartingWith("Reset").size(), 2u);
}

TEST_F(DeviceFakeTest, MultiSampleRequestsTakeTheHighestOfferedCountAtOrBelowThem) {
  // Bit n offers n samples: counts 2, 4 and 8.
  gpuSetOfferedSampleCounts(1u << 2 | 1u << 4 | 1u << 8);
  ASSERT_EQ(createBoth(), 1);
  const struct {
    int request, inEffect;
  } rows[] = {{4, 4}, {6, 4}, {3, 2}, {64, 8}, {16, 8}, {1, 1}, {-1, 1}, {2, 2}, {0, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(setMultiSampleType(row.request), 1) << row.request;
    EXPECT_EQ(g_presentParameters.multiSampleType, row.inEffect) << row.request;
    EXPECT_NE(g_pBackSurface, nullptr) << row.request;  // the canvases were made again
  }
}

bool g_spriteAliveAtTextRelease = false;

TEST_F(DeviceFakeTest, ShutdownReleasesTheTextObjectsBeforeTheSprites) {
  ASSERT_EQ(createBoth(), 1);
  ASSERT_TRUE(createSpriteTexture(&g_sprites[3][0], 8, 8, 0));
  const TextHooks saved = g_textHooks;
  // The hook records whether sprite [3][0] still existed when the text objects were released.
  g_textHooks.releaseTextObjects = [] { g_spriteAliveAtTextRelease = g_sprites[3][0] != nullptr; };
  shutdownRenderer();
  // Restored so that later tests use the normal hooks.
  g_textHooks = saved;
  EXPECT_TRUE(g_spriteAliveAtTextRelease);
  EXPECT_EQ(g_sprites[3][0], nullptr);
}

TEST_F(DeviceFakeTest, CanvasBlitCopiesTheRectanglesAsked) {
  ASSERT_EQ(createBoth(), 1);
  gpuStartRecording();
  ASSERT_EQ(gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface), kGpuOk);
  ASSERT_EQ(gpuClear(g_pDevice, nullptr, kGpuClearTarget, 0xFF102030u, 1.0f), kGpuOk);
  // Right and bottom are exclusive: {8, 4, 24, 20} covers x 8..23 and y 4..19.
  GpuRect part{8, 4, 24, 20};
  ASSERT_EQ(gpuClear(g_pDevice, &part, kGpuClearTarget, 0xFFA0B0C0u, 1.0f), kGpuOk);
  GpuRect src{0, 0, 32, 24}, dst{32, 24, 64, 48};
  // The 32x24 top-left part is copied 1:1 into the bottom-right quarter, so source (8, 4) lands at
  // (40, 28) and source (7, 4) at (39, 28).
  ASSERT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, &src, g_pRenderSurface, &dst, kGpuTexfPoint), kGpuOk);
  EXPECT_EQ(gpuRecordedCalls().back(), "StretchRect " + gpuSurfaceName(g_pBackSurface) + " [0,0,32,24] " +
                                           gpuSurfaceName(g_pRenderSurface) + " [32,24,64,48] 1");
  std::vector<uint8_t> pixels(64 * 48 * 4);
  ASSERT_EQ(gpuReadSurface(g_pDevice, g_pRenderSurface, nullptr, pixels.data(), 64 * 4), kGpuOk);
  auto at = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, &pixels[(y * 64 + x) * 4], 4);
    return v;
  };
  EXPECT_EQ(at(32 + 8, 24 + 4), 0xFFA0B0C0u);
  EXPECT_EQ(at(32 + 7, 24 + 4), 0xFF102030u);
  EXPECT_EQ(at(63, 47), 0xFF102030u);
  EXPECT_EQ(at(31, 23), 0xFF000000u);  // left as the creation cleared it
  // A surface is never copied into itself, nor out of its bounds.
  EXPECT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, nullptr, g_pBackSurface, nullptr, kGpuTexfPoint),
            kGpuErrInvalidCall);
  GpuRect outside{60, 40, 70, 50};
  EXPECT_EQ(gpuStretchRect(g_pDevice, g_pBackSurface, &outside, g_pRenderSurface, nullptr, kGpuTexfPoint),
            kGpuErrInvalidCall);
}

TEST_F(DeviceFakeTest, GroupRenderTextureIsClearedTransparentAndTheStageRestored) {
  ASSERT_EQ(createBoth(), 1);
  gpuSetRenderTarget(g_pDevice, 0, g_pBackSurface);
  // createRenderTexture sets g_pStageSurface back as the target after its clear, so it is pointed
  // at the current back surface here.
  g_pStageSurface = g_pBackSurface;
  gpuStartRecording();
  GpuSurface* surface = nullptr;
  GpuTexture* texture = createRenderTexture(40, 30, &surface);
  ASSERT_NE(texture, nullptr);
  auto calls = gpuRecordedCalls();
  // After calls[0] come a switch to the new texture, a clear to transparent and a switch back to
  // the stage surface.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1], "SetRenderTarget 0 " + gpuTextureName(texture));
  EXPECT_EQ(calls[2], "Clear 1 00000000 1");
  EXPECT_EQ(calls[3], "SetRenderTarget 0 " + gpuSurfaceName(g_pBackSurface));
  gpuReleaseTexture(texture);
  // When the next render-target creation fails, the call gives null and logs the failure with
  // RenderTarget as the name.
  gpuInjectFault(kGpuFaultCreateRenderTarget, kGpuErrOutOfVideoMemory, 0, 1);
  EXPECT_EQ(createRenderTexture(40, 30, &surface), nullptr);
  EXPECT_TRUE(contains(report(), "CreateTexture RenderTarget D3DERR_OUTOFVIDEOMEMORY\r\n"));
}

TEST(D3dResultNames, KnownAndUnknownCodes) {
  // Known codes map to their names; other codes, such as 0x80004005 and 1, give the unknown-code
  // text followed by the code in hex.
  EXPECT_EQ(d3dErrorName(0), "D3D_OK");
  EXPECT_EQ(d3dErrorName((int32_t)0x88760868u), "D3DERR_DEVICELOST");
  EXPECT_EQ(d3dErrorName((int32_t)0x8876086Cu), "D3DERR_INVALIDCALL");
  EXPECT_EQ(d3dErrorName((int32_t)0x8007000Eu), "E_OUTOFMEMORY");
  EXPECT_EQ(d3dErrorName(0x0876086F), "D3DOK_NOAUTOGEN");
  EXPECT_EQ(d3dErrorName((int32_t)0x80004005u), "D3DERR_NOTFAUND 80004005");
  EXPECT_EQ(d3dErrorName(1), "D3DERR_NOTFAUND 1");
}

TEST(RowConverters, SixteenBitFormats) {
  const uint8_t bgra[8] = {0x1F, 0x3F, 0xFF, 0x80, 0x08, 0x04, 0x00, 0xFF};
  uint16_t words[2];
  // First pixel B 1F, G 3F, R FF, A 80: the top nibbles A 8, R F, G 3, B 1 give 0x8F31. The second
  // pixel, B 08, G 04, R 00, A FF, gives 0xF000.
  rowA8R8G8B8ToA4R4G4B4(words, bgra, 8);
  EXPECT_EQ(words[0], 0x8F31);
  EXPECT_EQ(words[1], 0xF000);
  // R FF >> 3 = 1F, G 3F >> 2 = 0F, B 1F >> 3 = 03; the second pixel gives R 0, G 04 >> 2 = 1, B
  // 08 >> 3 = 1.
  rowX8R8G8B8ToR5G6B5(words, bgra, 8);
  EXPECT_EQ(words[0], (0x1F << 11) | (0x0F << 5) | 0x03);
  EXPECT_EQ(words[1], (0 << 11) | (1 << 5) | 1);
  uint8_t back[8];
  // Widening only shifts: (0, 1, 1) gives B 08, G 04, R 00, and (1F, 0F, 03) gives B 18, G 3C, R
  // F8, each with alpha FF. The words were the second pixel's, so the results sit in the other
  // order.
  rowR5G6B5ToX8R8G8B8(back, words, 8);
  const uint8_t expected[8] = {0x08, 0x04, 0x00, 0xFF, 0x18, 0x3C, 0xF8, 0xFF};
  EXPECT_EQ(std::memcmp(back + 4, expected, 4), 0);
  EXPECT_EQ(std::memcmp(back, expected + 4, 4), 0);
}

}  // namespace
