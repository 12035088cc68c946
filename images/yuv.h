// Planar YUV 4:2:0 (BT.601, video range) to ARGB pixels for movie frames.
#pragma once
#include <cstdint>

// Y, U, V planes, output pixels, width, height, Y row skip, chroma row skip, Y stride.
// Converts width/2 x height/2 blocks of 2x2 pixels; an odd last row or column is not written.
using YuvToArgbFn = void (*)(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out,
                             int width, int height, int ySkip, int uvSkip, int yStride);
extern YuvToArgbFn g_yuvToArgbKernel;

void buildYuvTables();  // once, before any movie thread; also run by selectYuvKernel
// The CPU kernel selector of the conversion (registered by initImageTables): builds the
// tables and installs the variant the enabled features allow.
void selectYuvKernel(uint32_t features);
void yuvToArgb(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width,
               int height, int ySkip, int uvSkip, int yStride);
// 6-bit fixed point variants; all give the same pixels. The Sse2 one needs a width that is a
// multiple of 4 and a 16-byte-aligned output (it falls back to the Sse one otherwise).
void yuvToArgbMmx(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width,
                  int height, int ySkip, int uvSkip, int yStride);
void yuvToArgbSse(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width,
                  int height, int ySkip, int uvSkip, int yStride);
void yuvToArgbSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t* out, int width,
                   int height, int ySkip, int uvSkip, int yStride);
