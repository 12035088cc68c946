// JPEG reader and writer (libjpeg 6.2 interface over memory), with the position segment
// (APP1 "pos") and the alpha container (APP2 "ALP").
#pragma once
#include <cstddef>

struct Image;

void readJpegHeader(const void* data, int size, int* width, int* height, int* bits);
Image* loadJpegImage(const void* data, int size);
// 0 done; 20 out of memory; 21 corrupt or truncated data (libjpeg error).
int decodeJpegData(Image* image, const void* data, int size);
// Encodes to a heap buffer (release with free); depth 0 means the image's bits.
bool encodeJpegImage(Image* image, int depth, int quality, int options, unsigned char** buffer,
                     size_t* size);
int saveJpegImage(const char* path, Image* image, int depth, int quality, int options);
// Sets every pixel's alpha byte from the plane (one byte per pixel); returns 0.
int setAlphaFromPlane(Image* image, const unsigned char* plane);
