// The nine blend presets a sprite's blend mode selects (0 copy, 1 alpha, 2 add,
// 3 subtract, 4 multiply, 5 screen, 6 lighten, 7 darken, 8 exclusion). Each sets the
// blend state and texture stage 1 for the draws that follow; stage 1 carries no texture
// there, so its CURRENT is stage 0's output.
#pragma once

using BlendPresetFn = void (*)();
extern const BlendPresetFn blendPresets[9];

// The preset of a blend mode; a mode outside 0-8 uses preset 1 (alpha).
void applyBlendPreset(int mode);
