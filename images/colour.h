// Whole-image colour operations, in place; alpha kept (color2colorImage replaces pixels).
#pragma once
#include <cstdint>

struct Image;

int bcImage(Image* image, int brightness, int contrast);
int colImage(Image* image, int kind, uint32_t colour);
int colorImage(Image* image, int red, int green, int blue);
int color2colorImage(Image* image, uint32_t from, uint32_t to, int kind);
int grayscalImage(Image* image);
int hslImage(Image* image, int hue, int saturation, int lightness);
int negaposiImage(Image* image);
