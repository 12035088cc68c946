// The end of every frame: the software frame limiter ("VSyncWait" bit 1, at "LimitFPS"
// or the monitor rate), the present, and the recovery of a lost device.
#pragma once
#include <cstdint>

extern uint32_t g_limiterLastTime;  // timeGetTime at the end of the previous wait
extern int g_limiterDebt;           // lateness carried over, in 1 / g_framePeriodDen ms
// Set while the device is lost and waits for its reset; the present functions then only
// retry the reset.
extern int g_deviceLost;

// EndScene, the limiter's wait, Present. 1 when presented or the device is lost and
// waiting; 0 after a fatal failure, which also raises the quit request.
int endFramePresent();
// The limiter's wait alone (what endFramePresent runs when bit 1 of VSyncWait is set).
void waitForFrame();
// Tries to bring a lost device back: 1 when it is back or still lost, 0 when it failed.
int retryLostDevice();
