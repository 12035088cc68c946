// Geometry and pixel access shared by the rotate kernels.
#pragma once
#include <cstdint>

#include "images/rotate.h"

struct RotateGeometry {
  int width, height;          // result size
  int64_t sinStep, cosStep;   // S and C in the kernel's fixed point
  int64_t x0, y0;             // start of the first row
};

// Result size, steps and start for `bits` fraction bits (18 portable, 16 vector) with the
// centring offsets of the bilinear kernels.
bool rotateGeometry(const Image* source, double degrees, double scale, int bits,
                    RotateGeometry* g);
// A source pixel, 0 outside the image.
uint32_t rotatePixelAt(const Image* source, int64_t sx, int64_t sy);
// Rows of a 16-bit band job, pixel by pixel.
void rotateBandRows16(const RotateBandJob* job, bool portableMix);
