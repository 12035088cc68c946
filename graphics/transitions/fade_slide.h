// The common draws of the FadeSlide and FadeScroll patterns.
#pragma once

// g_pRenderTexture as a pattern-size quad with its top-left at (x, y) and the alpha,
// blended over render target 0.
void drawRenderTextureAt(float x, float y, int alpha);
// The mover stage (mode) moved to (x, y) with the alpha over the base stage.
int drawFadeSlide(float x, float y, int alpha, int baseMode, int moverMode);
// The old stage in place, again at (x, y) fading out, and the new stage at (x - dx, y - dy)
// fading in.
int drawFadeScroll(float x, float y, int alpha, int dx, int dy);
