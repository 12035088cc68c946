// BMP reader and writer (uncompressed, 1/4/8/24/32 bits; core and information headers).
#pragma once

struct Image;

void readBmpHeader(const void* data, int size, int* width, int* height, int* bits);
Image* loadBmpImage(const void* data, int size);
// 0 done; 30 not "BM"; 31 compressed; 32 truncated or inconsistent data.
int decodeBmpData(Image* image, const void* data, int size);
int saveBmpImage(const char* path, Image* image, int depth, int level, int option);
