// The least of the present step the window shell needs until the renderer's present
// and scaling filters land: one plain present function (the stage canvas, cleared,
// copied to the window through the current mode's rectangles), the window-size update
// and the back-buffer size rule.
#pragma once
#include <cstdint>

// Present function: (effect, elapsed ms, total ms, parameter); all 0 draws one plain frame.
using PresentFn = void (*)(int effect, uint32_t elapsed, uint32_t total, int param);
extern PresentFn g_pPresent;
extern int g_effectRunning;     // a screen transition is running
extern int g_zoomRedrawCount;   // redraws asked by the Zoom-mode edge scrolling
extern uint32_t g_stageColor;   // colour the plain frame clears the stage to (0xAARRGGBB)

void presentPlainFrame(int effect, uint32_t elapsed, uint32_t total, int param);
// Stores non-zero sizes into "WindowWidth"/"WindowHeight", updates the outer size and
// re-selects the present path.
void setWindowSize(int width, int height);
void selectPresentFunction();
// Back buffer: the canvas size in "Full1" or with "Interpolation" 0, else the monitor
// size. Unchanged and allowSkip: only the present path is re-selected. Else resetDevice.
int updateBackBufferSize(int allowSkip);
// Pending sprite changes before a present (nothing to commit until sprites exist).
void commitFrame();
