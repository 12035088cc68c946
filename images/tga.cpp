// TGA reader and writer (stub until the codec lands).
#include "images/tga.h"

void readTgaHeader(const void*, int, int*, int*, int*) {}
Image* loadTgaImage(const void*, int) { return nullptr; }
int decodeTgaData(Image*, const void*, int, void*, int) { return 56; }
int saveTgaImage(const char*, Image*, int, int) { return 0; }
const char* describeTgaError(int) { return "Error"; }
