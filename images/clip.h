// Cutting a rectangle out of an image.
#pragma once

struct Image;

int clippingImage(Image** target, const Image* source, int x, int y, int width, int height);
int clippingImage2(Image** image, int x, int y, int width, int height);

// Makes *target a width x height image: kept when it has that size, else replaced by a
// new one with `bits` (name empty, placement 0). False when the allocation fails.
bool prepareTargetImage(Image** target, int width, int height, int bits);
