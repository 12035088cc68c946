// The image record every picture in memory lives in, and the image file front:
// recognising a file held in memory by its first bytes and handing it to its codec.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixels are 32-bit words 0xAARRGGBB (bytes blue, green, red, alpha), rows top first,
// no gaps. The buffer holds one spare zeroed row after the pixels (row kernels may read
// one row past the last) and `height` further bytes.
struct Image {
  char name[256];      // base image this one is a difference of; empty for a whole picture
  int32_t left;        // placement on the base image
  int32_t top;
  int32_t mode;        // composite kind used to lay it on its base
  int32_t width;       // at least 1
  int32_t height;      // at least 1
  int32_t bits;        // 24 (alpha held at 255) or 32 (alpha meaningful)
  int32_t pixelCount;  // width * height
  uint32_t* pixels;    // 16-byte aligned
};
// The integer fields keep their offsets; on 64-bit the pointer sits naturally aligned
// at 288 (the record is 296 bytes there, 288 on 32-bit targets).
static_assert(offsetof(Image, left) == 256 && offsetof(Image, pixelCount) == 280);
static_assert(sizeof(void*) != 8 || (offsetof(Image, pixels) == 288 && sizeof(Image) == 296));

// Null when width or height is below 1 or memory runs out.
Image* createImage(int width, int height, int bits);
// Releases record and buffer and nulls the caller's pointer; null is left alone.
void freeImage(Image** image);
// Buffer helpers shared by the codecs that size the record themselves (TLG):
// allocates (pixelCount + width) * 4 + height bytes, 16-byte aligned, spare row zeroed,
// the rest undefined. Only freeImagePixels releases it (screen-sized buffers are mappings
// of their own, marked for huge pages, and a few freed ones are kept for reuse).
uint32_t* allocImagePixels(int width, int height);
void freeImagePixels(uint32_t* pixels);

// Decodes a whole image file in memory; null when not recognised or the codec fails.
Image* loadImage(const void* data, int size);
// Writes width, height and bits only when the header is recognised.
void loadHeader(const void* data, int size, int* width, int* height, int* bits);
// Decodes BMP/PNG/JPEG/TGA data into an existing record of the file's size; 0 on success
// (also for TLG and unrecognised data, which leave the record alone), else the codec's code.
int loadImageData(Image* image, const void* data, int size, void* buffer, int bufferSize);
// Left, Top and Mode of a TLG container's tags chunk; 1 when found, else 0.
int loadTags(const void* data, int size, int* left, int* top, int* mode);
// Writes the image by format (0 BMP, 1 PNG, 2 JPEG, 3 TLG, 4 TGA); depth 0 = image's bits.
// 1 when written; 0 otherwise, also for a format outside 0-4.
int saveImage(const char* path, Image* image, int format, int depth, int level, int option);

// Header of a TLG file (raw or in its container); outputs written only when recognised.
void readTlgHeader(const void* data, int size, int* width, int* height, int* bits);

// Writes an encoded image (a malloc'd buffer, freed here) to path; 1 when all of it
// reached the file. A file that cannot be made is reported after tag ("PNG: " ...).
int writeImageFile(const char* path, const char* tag, unsigned char* buffer, size_t size);

using ImageSaver = int (*)(const char* path, Image* image, int depth, int level, int option);
// Indexed by the format of saveImage; entries of codecs not built in are null.
extern ImageSaver g_imageSavers[5];
