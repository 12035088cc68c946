// Box blur with separate radii, in place.
#pragma once

struct Image;

int blurImage(Image* image, int rx, int ry);
