// TLG: the engine's own image format (raw TLG5, raw TLG6, or either in a TLG0.0
// container with a "tags" chunk carrying name, Left, Top and Mode).
#pragma once
#include "images/image.h"

// A new record (null below 48 bytes or without memory). A stream that is refused leaves
// the record with width, height, bits and pixelCount 0 and no pixels.
Image* loadTlgImage(const void* data, int size);
// depth 0 = image's bits; tlg6 0 writes TLG5, else TLG6; option unused. 1 when written.
// Replaces the last three characters of a non-empty name by "tlg" when a container is
// written. Returns 0 on a null image, an encoder failure or a file that cannot be written.
int saveTlgImage(const char* path, Image* image, int depth, int tlg6, int option);
