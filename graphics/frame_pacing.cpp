// Frame limiter, present and lost-device recovery.
#include "graphics/frame_pacing.h"

#include <string>

#include "graphics/canvas.h"
#include "graphics/d3d_results.h"
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/present.h"
#include "platform/clock.h"
#include "platform/overlay.h"
#include "script/script.h"
#include "runtime/screen_state.h"

uint32_t g_limiterLastTime = 0;
int g_limiterDebt = 0;
int g_deviceLost = 0;

namespace {

bool frameDue() {
  const uint32_t elapsed = (timeGetTime() - g_limiterLastTime) * g_framePeriodDen + static_cast<uint32_t>(g_limiterDebt);
  return elapsed >= g_framePeriodNum;
}

// Beam in the vertical blank at scan line 0; a failed read says nothing (false, stop).
bool rasterRead(int32_t* inVBlank, uint32_t* scanLine) {
  return gpuGetRasterStatus(g_pDevice, inVBlank, scanLine) == kGpuOk;
}

int fatal(const std::string& message) {
  errorc(message, 1);
  ++g_quitRequest;
  g_runFailed = 1;
  return 0;
}

}  // namespace

void waitForFrame() {
  // A debt that is negative or longer than a period is dropped.
  if (static_cast<uint32_t>(g_limiterDebt) > g_framePeriodNum) g_limiterDebt = 0;
  // Time that would be slept readies the overlay's paint of this frame (its first one costs
  // the font and the driver's drawing code).
  if (!frameDue()) overlayPrepare(g_deviceWindow);
  int32_t inVBlank = 0;
  uint32_t scanLine = 0;
  // Let a vertical blank that is under way pass...
  while (!frameDue()) {
    if (!rasterRead(&inVBlank, &scanLine) || !inVBlank || scanLine != 0) break;
    platformSleep(1);
  }
  // ...then wait for the next one, or for the period to run out.
  while (!frameDue()) {
    if (!rasterRead(&inVBlank, &scanLine) || inVBlank || scanLine == 0) break;
    platformSleep(1);
  }
  const uint32_t now = timeGetTime();
  g_limiterDebt += static_cast<int>((now - g_limiterLastTime) * g_framePeriodDen - g_framePeriodNum);
  g_limiterLastTime = now;
}

int retryLostDevice() {
  const GpuResult level = gpuTestCooperativeLevel(g_pDevice);
  if (level == kGpuErrDeviceLost || (level == kGpuOk && !g_pBackBuffer)) {
    g_deviceLost = 1;  // still lost: every later frame asks again
    return 1;
  }
  if (level == kGpuOk) {
    g_deviceLost = 0;  // the next frame presents as usual
    return 1;
  }
  if (level != kGpuErrDeviceNotReset)
    return fatal("TestCooperativeLevel " + std::to_string(static_cast<uint32_t>(level) & 0xFF));
  if (g_pBackBuffer) releaseRenderTargets();
  const GpuResult r = gpuReset(g_pDevice, g_presentParameters);
  if (r == kGpuErrDeviceLost) {
    g_deviceLost = 1;
    return 1;
  }
  if (r != kGpuOk) {
    g_deviceLost = 0;
    return fatal("DeviceReset " + d3dErrorName(r));
  }
  g_deviceLost = 0;
  return createRenderTargets(1);
}

int endFramePresent() {
  gpuEndScene(g_pDevice);
  if (g_vsyncWait & 2) waitForFrame();
  const GpuResult r = gpuPresent(g_pDevice, g_presentSourceRect, g_presentDestRect);
  if (r == kGpuOk) return 1;
  if (r == kGpuErrDeviceLost) return retryLostDevice();
  return fatal("DeviceReset2 " + d3dErrorName(r));
}
