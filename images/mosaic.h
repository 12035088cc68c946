// Mosaic: tiles filled with their average colour, in place.
#pragma once

struct Image;

int mosaicImage(Image* image, int tileWidth, int tileHeight);
