// Test-only: ENGINE_TEST_SETTINGS="Interpolation=6;ResolutionWindow=0;WindowWidth=1600"
// sets renderer and window settings before the script starts (after any settings file),
// so headless runs can choose a filter, a window size or the pacing. "TestClock=t" puts
// the clock at t ms, moved on only by the main thread's sleeps (sleep, draw2; a worker's
// pass in real time), so motions run the same on every machine; "TestClockStep=s" after
// it moves that clock on by s ms at each of the main thread's reads, as a machine that
// stalls between reads would. "LookaHead" and "CacheMaxSize" (MiB) turn
// on the read-ahead and the image cache; "LogLimit" (bytes) lowers the log's limit;
// "TextureBudget" (MiB) sets the texture budget. Unknown names and values that are not
// whole numbers are told on stderr and skipped.
#pragma once

void applyTestSettings();
// The same for a given text (tests); returns how many settings were applied.
int applyTestSettingsText(const char* text);
