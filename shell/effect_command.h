// The effect command: the pending sprite changes shown as an animated transition (kind 0
// plain, 1 fade, 2 named pattern, 3 rule image, 4 mosaic) instead of a cut. It lives in
// the shell because the frames run in the shell's effect loop.
#pragma once
#include <cstdint>

// Read-ahead around an effect: none, after the final frame on this thread, or during
// the frames on a thread of its own (more than one image worker, g_workerCount).
enum LookaheadMode { kLookaheadNone, kLookaheadAfter, kLookaheadDuring };
LookaheadMode lookaheadModeFor(int flag, int workerThreads);
// The softness the effect runs with (g_effectRunning): softness - 1, at least 1.
int effectSoftness(int softness);
// The total the frames see: the duration with bit 1 set (at least 2); negative as 0.
uint32_t effectTotal(int32_t duration);

// kind, duration ms, easing, text (pattern name or rule image path), softness, read-ahead.
void cmd_effect(void* vm);
