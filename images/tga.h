// TGA reader (from memory) and writer (to a file).
#pragma once
#include <cstdint>

#include "images/image.h"

// The TGA test of the file front: no colour map beyond type 1, a known image type and depth.
bool passesTgaTest(const uint8_t* d, int size);
// The TGA test of the file front, then width, height and depth.
void readTgaHeader(const void* data, int size, int* width, int* height, int* bits);
Image* loadTgaImage(const void* data, int size);
// Fills an existing record of the file's size: 0, or 50-57 on failure.
int decodeTgaData(Image* image, const void* data, int size, void* buffer, int bufferSize);
// depth 0 = image's bits; rle non-zero writes run-length rows. 1 when written.
int saveTgaImage(const char* path, Image* image, int depth, int rle);
const char* describeTgaError(int code);
