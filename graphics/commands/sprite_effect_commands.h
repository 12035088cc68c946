// Image effects and masks of a sprite number. The eight effect commands store one packed
// value each in the slot; every later image load under that number applies them (they
// survive the sprite's deletion). sp_mask loads an alpha mask into the sprite at once.
#pragma once
#include <cstdint>

void cmd_sp_neg(void* vm);     // n, on
void cmd_sp_gray(void* vm);    // n, on
void cmd_sp_rot(void* vm);     // n, mode (1 flip across, 2 flip down, 3 half turn)
void cmd_sp_bc(void* vm);      // n, brightness, contrast
void cmd_sp_color(void* vm);   // n, red, green, blue
void cmd_sp_hsl(void* vm);     // n, hue, saturation, lightness
void cmd_sp_blur(void* vm);    // n, horizontal radius, vertical radius
void cmd_sp_mosaic(void* vm);  // n, block width, block height
void cmd_sp_mask(void* vm);    // n, mask spec, direction, progress, edge width, x, y

// The packed slot values.
int32_t packBrightContrast(int32_t brightness, int32_t contrast);
int32_t packColor(int32_t red, int32_t green, int32_t blue);
int32_t packHsl(int32_t hue, int32_t saturation, int32_t lightness);
int32_t packPair(int32_t high, int32_t low);  // blur radii, mosaic blocks
// The mask threshold's soft-edge width for an edge width argument.
int32_t maskModeFor(int32_t edge);
