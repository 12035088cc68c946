// The image record every picture in memory lives in, and the image file front:
// recognising a file held in memory by its first bytes and handing it to its codec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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
// 1 when written; 0 otherwise, also for a format outside 0-4. The file is written whole or not
// at all: a failed write leaves no cut file and keeps an earlier file of the name.
int saveImage(const char* path, Image* image, int format, int depth, int level, int option);
// The system's error of the latest saveImage on this thread whose file could not be made or
// written whole; 0 after one that wrote its file or refused the picture itself (a writer
// says why on the console then).
int imageFileError();
// saveImage of a file a script names (a command's, or a plug-in's inside its command): a file
// that cannot be made or written whole is reported once, by the name as given, with the
// system's error and the script's line.
int saveNamedImage(const char* path, Image* image, int format, int depth, int level, int option);

// Header of a TLG file (raw or in its container); outputs written only when recognised.
void readTlgHeader(const void* data, int size, int* width, int* height, int* bits);

// The writers' way to the disk, through a temporary file in the target's folder that
// replaces the target only once all of it is there (runtime/safe_write.h); a failure's
// system error is kept for imageFileError. An encoded image held in memory, 1 when written:
int writeImageFile(const char* path, const void* data, size_t size);
// ... or one written as a stream: the temporary file's stream (null when it cannot be made),
// and its end, where complete says the writer put all of it into the stream.
FILE* beginImageFile(const char* path, std::string& temporary);
int endImageFile(FILE* stream, const std::string& temporary, const char* path, bool complete);

using ImageSaver = int (*)(const char* path, Image* image, int depth, int level, int option);
// Indexed by the format of saveImage; entries of codecs not built in are null.
extern ImageSaver g_imageSavers[5];
