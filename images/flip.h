// Mirroring images left to right and top to bottom.
#pragma once

struct Image;

int flipHorizontalImage(Image** target, const Image* source);
int flipVerticalImage(Image** target, const Image* source);
int flipHorizontalImage2(Image** image);
int flipVerticalImage2(Image** image);
