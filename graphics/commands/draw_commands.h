// Draw and screen commands: draw, draw2, draw3, fresh, existStretch, getScreenWidth,
// getScreenHeight, getScreenRate, setScreenShot, saveScreenShot.
#pragma once

struct Image;

extern Image* g_pScreenShotImage;  // the picture of the last setScreenShot
void releaseScreenShot();          // frees it (renderer shutdown)

void cmd_draw(void* vm);            // commit, then one frame (only the commit in jump mode)
void cmd_draw2(void* vm);           // as draw while something moves or a redraw is asked; else a 1 ms sleep
void cmd_draw3(void* vm);           // commit only
void cmd_fresh(void* vm);           // asks draw2 for one frame
void cmd_existStretch(void* vm);    // name, %exists: whether a transition pattern has that name
void cmd_getScreenWidth(void* vm);  // %width of the canvas
void cmd_getScreenHeight(void* vm); // %height: game height scaled to the canvas width
void cmd_getScreenRate(void* vm);   // %rate: display scale x 100
void cmd_setScreenShot(void* vm);   // width, height: takes the picture
void cmd_saveScreenShot(void* vm);  // path, format, depth, level, option: saves it
// Lua and Squirrel only (no own-script command): index, sprite number; the render target
// `index` becomes sprite n's render surface (n > 0) or the stage surface; the result of
// the switch is the third value.
void cmd_SetRenderTarget2(void* vm);

// Whether draw2 has anything to show: motions, quakes, screen animations, movies, timed
// sounds or a redraw request.
bool screenNeedsFrame();
// The values saveScreenShot accepts, each bad one reported and replaced (depth 0, PNG
// level 9 and option 0, JPEG quality 100 and option 1).
void checkScreenShotValues(int format, int* depth, int* level, int* option);
