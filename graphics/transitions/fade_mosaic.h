// The transitions that combine the two stages with the full-canvas quad: the fade (kind
// 1), the mosaic (kind 4), and the clean-ups that put the quad back. The motion-blur draw
// (the current stage over the previous frame with g_motionBlurAlpha, "SetRenderTarget
// MotionBlur 1/2 " on a failed target) belongs beside them: sc_mb puts it into entry 0 of
// transitionDraw and back to drawStagePlain; drawScreenQuad and setScreenQuadColor are its
// pieces.
#pragma once
#include <cstdint>

// The new stage over the old one with the eased alpha.
int drawFade(uint32_t elapsed, uint32_t total, int easing);
// The old stage dissolves into blocks growing to 1 + softness pixels, then the new stage
// resolves out of them.
int startMosaic(char* text);
int drawMosaic(uint32_t elapsed, uint32_t total, int easing);
// Weight of the new frame in the motion blur (0-255).
extern int g_motionBlurAlpha;
// The current stage blended over the previous frame, which stays in the stage surface.
int drawMotionBlur(uint32_t elapsed, uint32_t total, int easing);
// Quad colours back to opaque white, then the commit.
int endFade();
// Quad corners back to the canvas, then the commit.
int endScreenQuad();
// The mosaic's scratch texture: the reduced stage goes there, never into the texture it
// is sampled from. Made by startMosaic, released by endScreenQuad.
void releaseMosaicTexture();
