// PNG reader and writer (libpng over memory), with the Name/Left/Top/Mode text chunks.
#pragma once
#include <cstddef>

struct Image;

void readPngHeader(const void* data, int size, int* width, int* height, int* bits);
Image* loadPngImage(const void* data, int size);
// 0 done; 10 no read structure; 11 no info structure; 12 libpng error (also truncation).
int decodePngData(Image* image, const void* data, int size);
// Encodes to a heap buffer (release with free); depth 0 means the image's bits.
bool encodePngImage(Image* image, int depth, int level, int interlace, unsigned char** buffer,
                    size_t* size);
int savePngImage(const char* path, Image* image, int depth, int level, int interlace);
// One-channel 8-bit PNG of width x height bytes (the JPEG alpha plane).
bool encodeAlphaPng(const unsigned char* plane, int width, int height, unsigned char** buffer,
                    size_t* size);
// Reads an 8-bit greyscale PNG into width x height bytes; false on any failure.
bool decodeGreyPng(const void* data, size_t size, unsigned char* plane, int width, int height);
