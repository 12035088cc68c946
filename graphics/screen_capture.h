// A 24-bit picture of the screen, for screenshots and setScreenShot.
#pragma once

struct Image;

// Frees *out, then takes the rendered canvas (in jump mode, when nothing is drawn, the
// stage sprites composed on the processor at the game size); with crop only the top
// 16:9 part; resized to width x height when both are given and differ. 1 on success,
// else 0 after reporting.
int captureScreenImage(Image** out, int width, int height, int crop);
