// YUV 4:2:0 to ARGB conversion (stub until the kernels land).
#include "images/yuv.h"

YuvToArgbFn g_yuvToArgbKernel = yuvToArgb;
void buildYuvTables() {}
void yuvToArgb(const uint8_t*, const uint8_t*, const uint8_t*, uint32_t*, int, int, int, int, int) {}
void yuvToArgbMmx(const uint8_t*, const uint8_t*, const uint8_t*, uint32_t*, int, int, int, int, int) {}
void yuvToArgbSse(const uint8_t*, const uint8_t*, const uint8_t*, uint32_t*, int, int, int, int, int) {}
void yuvToArgbSse2(const uint8_t*, const uint8_t*, const uint8_t*, uint32_t*, int, int, int, int, int) {}
